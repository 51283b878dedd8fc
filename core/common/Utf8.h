#pragma once

#include <juce_core/juce_core.h>

/** Text written in the source, which is UTF-8, as a string; null gives the empty string.
    A bare const char* would be read as ASCII. */
[[nodiscard]] inline juce::String utf8 (const char* texte)
{
    return texte == nullptr ? juce::String() : juce::String::fromUTF8 (texte);
}
