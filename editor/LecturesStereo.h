#pragma once

#include "core/common/FormatsValeurs.h"
#include "core/common/Utf8.h"
#include "editor/PaletteTheme.h"

#include <cmath>

/** The stereo panel's laws: the goniometer's automatic scale and the three readouts. */

/** The scale after one paint: up to the peak at once, else 8 % of the way down to it. */
[[nodiscard]] inline float suivreEchelleGonio (float echelle, float crete) noexcept
{
    return crete > echelle ? crete : echelle + (crete - echelle) * 0.08f;
}

/** Pixels per unit of mid or side for a half-side of `demi` pixels: the scale's peak at
    0.92 of it; 0 (no dots) once the scale has fallen to 1e-5 or below. */
[[nodiscard]] inline float facteurGonio (float demi, float echelle) noexcept
{
    return echelle > 1.0e-5f ? demi * 0.92f / echelle : 0.0f;
}

/** Below -90 dB the readouts show a dash. */
[[nodiscard]] inline bool silenceStereo (float niveauDb) noexcept
{
    return niveauDb < -90.0f;
}

/** One readout's value text and colour. */
struct Lecture
{
    juce::String texte;
    juce::Colour couleur;
};

[[nodiscard]] inline juce::String tiretLecture()
{
    return utf8 ("—");
}

/** Correlation: red below 0, amber below 0.3, green from 0.3 up. */
[[nodiscard]] inline Lecture lectureCorrelation (const PaletteTheme& p, float correlation, bool silence)
{
    if (silence)
        return { tiretLecture(), p.texteSecondaire };
    const auto couleur = correlation < 0.0f ? p.valeurMauvaise : (correlation < 0.3f ? p.valeurLimite : p.valeurBonne);
    return { texteSigne (correlation, 2), couleur };
}

/** Level lost in the mono sum: green above -1.5 dB, amber above -3.5 dB, red below. */
[[nodiscard]] inline Lecture lecturePerteMono (const PaletteTheme& p, float perteDb, bool silence)
{
    if (silence)
        return { tiretLecture(), p.texteSecondaire };
    const auto couleur = perteDb > -1.5f ? p.valeurBonne : (perteDb > -3.5f ? p.valeurLimite : p.valeurMauvaise);
    return { texteSigne (perteDb, 1) + " dB", couleur };
}

/** Stereo width as a whole percentage (halves to even). */
[[nodiscard]] inline Lecture lectureLargeur (const PaletteTheme& p, float largeur, bool silence)
{
    if (silence)
        return { tiretLecture(), p.texteSecondaire };
    return { juce::String (juce::roundToInt (largeur * 100.0f)) + " %", p.texteValeur };
}
