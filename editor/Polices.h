#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's three fonts, built at each use (a font is a handle to shared typeface data).
// An empty typeface name with the bold style does not reach the default face here, so the
// fonts name the framework's default faces explicitly.

/** Plain or bold (juce::Font::plain, juce::Font::bold) in the default sans-serif face. */
inline juce::Font police (float hauteur, int style)
{
    return juce::Font (hauteur, style);
}

/** Panel and section titles, captions and labels: bold, spaced out by 0.16. */
inline juce::Font policeEtiquette (float hauteur)
{
    juce::Font f (hauteur, juce::Font::bold);
    f.setExtraKerningFactor (0.16f);
    return f;
}

/** Value texts, in the default monospaced face. */
inline juce::Font policeMono (float hauteur, int style)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), hauteur, style);
}

/** The width of a one-line text in a font, in pixels: the sum of its advances, trailing
    spaces included. */
inline float largeurTexte (const juce::Font& f, const juce::String& texte)
{
    return f.getStringWidthFloat (texte);
}
