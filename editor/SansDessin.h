#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A look-and-feel that draws no rotary slider: the knobs paint themselves around an
    invisible slider that only takes the mouse drags. */
struct SansDessin : juce::LookAndFeel_V4
{
    SansDessin() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()) {}

    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

/** The one instance, built at library load and shared by every knob of every editor. */
extern SansDessin sansDessin;
