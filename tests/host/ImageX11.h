#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/** A picture read from the X server as an opaque image, then freed; null for any depth but
    32 bits. XGetPixel and XDestroyImage go through the image's own functions, so this links
    no X library. */
inline juce::Image prendreImageX (XImage* xi)
{
    juce::Image photo;
    if (xi == nullptr)
        return photo;
    if (xi->bits_per_pixel == 32)
    {
        photo = juce::Image (juce::Image::RGB, xi->width, xi->height, false);
        for (int y = 0; y < xi->height; ++y)
            for (int x = 0; x < xi->width; ++x)
                photo.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (xi, x, y) | 0xff000000u));
    }
    XDestroyImage (xi);
    return photo;
}
