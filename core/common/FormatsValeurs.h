#pragma once

#include "core/common/Utf8.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <ios>
#include <locale>
#include <sstream>

/** Numbers in French typography: a decimal comma, the minus sign U+2212 on signed values,
    a unit after an ordinary space. Pure; any thread (the editor, the auto-adjust's worker).
    Not noexcept: they allocate, and the auto-adjust must see a failed allocation. */

/** The value rounded half to even (as juce::roundToInt rounds) as a whole number, without
    roundToInt's overflow beyond 2^31: a host may report any finite tempo (3e9 BPM reads as
    3000000000). Bounded at +-9e18; NaN reads as 0. */
[[nodiscard]] inline juce::String texteEntierLarge (double valeur)
{
    if (std::isnan (valeur))
        return "0";
    return juce::String ((juce::int64) std::nearbyint (juce::jlimit (-9.0e18, 9.0e18, valeur)));
}

/** The value with that many decimals (fixed notation), or with zero or fewer the general
    notation with six significant digits; "," in place of ".". Always the classic locale,
    so a host that sets a decimal-comma or grouping locale changes nothing. */
[[nodiscard]] inline juce::String texteDecimal (double valeur, int decimales)
{
    std::ostringstream flux;
    flux.imbue (std::locale::classic());
    if (decimales > 0)
    {
        flux.setf (std::ios_base::fixed, std::ios_base::floatfield);
        flux.precision ((std::streamsize) decimales);
    }
    flux << valeur;
    return juce::String (flux.str()).replaceCharacter ('.', ',');
}

/** "+" or "−" (U+2212) from the value itself, then the magnitude: −0,00 stays signed. */
[[nodiscard]] inline juce::String texteSigne (double valeur, int decimales)
{
    const auto chiffres = texteDecimal (std::abs (valeur), decimales);
    if (valeur > 0.0)
        return "+" + chiffres;
    if (valeur < 0.0)
        return utf8 ("−") + chiffres;
    return chiffres;
}

/** Milliseconds: one decimal below 10, whole (halves to even) from 10 up. */
[[nodiscard]] inline juce::String texteMs (double valeur)
{
    if (valeur < 10.0)
        return texteDecimal (valeur, 1) + " ms";
    return juce::String (juce::roundToInt (valeur)) + " ms";
}

/** Hertz below 1000, kilohertz from 1000 up. */
[[nodiscard]] inline juce::String texteFrequence (double valeur)
{
    if (valeur >= 10000.0)
        return juce::String (juce::roundToInt (valeur / 1000.0)) + " kHz";
    if (valeur >= 1000.0)
        return texteDecimal (valeur / 1000.0, 1) + " kHz";
    if (valeur < 10.0)
        return texteDecimal (valeur, valeur < 1.0 ? 2 : 1) + " Hz";
    return juce::String (juce::roundToInt (valeur)) + " Hz";
}

// Knob formatters: the knob's plain value to its value text.

/** MIX, DEPTH, WIDTH. */
[[nodiscard]] inline juce::String formatPourcent (double valeur)
{
    return juce::String (juce::roundToInt (valeur)) + " %";
}

/** FEEDBACK: signed by the raw value, so 0 has no sign. */
[[nodiscard]] inline juce::String formatPourcentSigne (double valeur)
{
    return texteSigne (valeur, 0) + " %";
}

/** VOICES. */
[[nodiscard]] inline juce::String formatVoix (double valeur)
{
    return juce::String (juce::roundToInt (valeur));
}

/** DETUNE: one decimal below 10, the general notation from 10 up (12 and 12,3). */
[[nodiscard]] inline juce::String formatCents (double valeur)
{
    return texteDecimal (valeur, valeur < 10.0 ? 1 : 0) + " cents";
}

/** HIGH CUT: "Off" at the top of its range. */
[[nodiscard]] inline juce::String formatCoupeHaut (double valeur)
{
    return valeur >= 19999.5 ? juce::String ("Off") : texteFrequence (valeur);
}

/** OUTPUT. */
[[nodiscard]] inline juce::String formatDecibels (double valeur)
{
    return texteSigne (valeur, 1) + " dB";
}
