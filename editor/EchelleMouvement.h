#pragma once

#include "core/common/FormatsValeurs.h"
#include "core/common/InstantaneParametres.h"
#include "core/common/Parametres.h"
#include "core/common/Utf8.h"
#include "core/engine/Balayages.h"
#include "editor/CourbesEcran.h"

#include <cmath>
#include <vector>

/** The vertical scale of the movement panel, from lo at the bottom to hi at the top. */
struct EchelleMouvement
{
    double lo = 0.0, hi = 1.0;
    bool logarithmique = false;
};

/** The phaser's 50..8000 Hz and the flanger's 0.3..12 ms, both logarithmic; the chorus
    fitted to its curves (64 points a cycle) with a margin of 15 % of the swing, at least
    1 ms, on whole milliseconds and never below 0. */
[[nodiscard]] inline EchelleMouvement echelleMouvement (Mode mode, const std::vector<Courbe>& courbes)
{
    if (mode == Mode::phaser)
        return { 50.0, 8000.0, true };
    if (mode == Mode::flanger)
        return { 0.3, 12.0, true };

    double mn = 1.0e9, mx = -1.0e9;
    for (const auto& c : courbes)
        for (int i = 0; i < 64; ++i)
        {
            const double v = c.fonction (i / 64.0);
            mn = std::min (mn, v);
            mx = std::max (mx, v);
        }
    const double marge = std::max ((mx - mn) * 0.15, 1.0);
    return { std::max (std::floor (mn - marge), 0.0), std::ceil (mx + marge), false };
}

/** Where v lies on the scale, 0 at the bottom to 1 at the top, clamped. */
[[nodiscard]] inline float positionEchelle (const EchelleMouvement& e, double v) noexcept
{
    const double t = e.logarithmique
                         ? (std::log (std::max (v, 1.0e-6)) - std::log (e.lo)) / (std::log (e.hi) - std::log (e.lo))
                         : (v - e.lo) / (e.hi - e.lo);
    return (float) (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t));
}

/** The values of the horizontal grid lines, bottom up. */
[[nodiscard]] inline std::vector<double> graduationsMouvement (Mode mode, const EchelleMouvement& e)
{
    if (mode == Mode::phaser)
        return { 100.0, 300.0, 1000.0, 3000.0 };
    if (mode == Mode::flanger)
        return { 0.5, 1.0, 2.0, 5.0, 10.0 };

    const double ecart = e.hi - e.lo;
    const double pas = ecart > 16.0 ? 5.0 : (ecart > 6.0 ? 2.0 : 1.0);
    std::vector<double> valeurs;
    for (double v = pas * std::ceil (e.lo / pas); v <= e.hi + 1.0e-9; v += pas)
        valeurs.push_back (v);
    return valeurs;
}

/** The name of the snapshot's sync division ("1/16" .. "4 bars"). */
[[nodiscard]] inline juce::String nomDivision (const InstantaneParametres& s)
{
    return utf8 (nomsDivisions[juce::jlimit (0, 10, (int) s.note)]);
}

/** The information line: the rate (with its division when synced) and the range swept. */
[[nodiscard]] inline juce::String texteInfoMouvement (const InstantaneParametres& s, double frequence,
                                                      const std::vector<Courbe>& courbes)
{
    const auto point = utf8 (" · ");
    const auto fleche = utf8 (" → ");
    const auto vitesse = (s.sync ? nomDivision (s) + point : juce::String()) + texteFrequence (frequence);
    const auto debut = "RATE " + vitesse + " " + point + " ";
    const double profondeur = (double) s.depth / 100.0;

    if (s.mode == Mode::flanger)
        return debut + texteMs (retardFlanger (0.0, profondeur)) + fleche + texteMs (retardFlanger (1.0, profondeur));
    if (s.mode == Mode::phaser)
        return debut + texteFrequence (frequencePhaser (0.0, profondeur)) + fleche
               + texteFrequence (frequencePhaser (1.0, profondeur));

    // voice 1 swings around the chorus delay itself
    double ecart = 0.0;
    if (! courbes.empty())
        for (int i = 0; i < 64; ++i)
            ecart = std::max (ecart, std::abs (courbes.front().fonction (i / 64.0) - (double) s.delaiChorus));
    return debut + utf8 ("± ") + texteDecimal (ecart, 1) + " ms autour de "
           + texteMs ((double) s.delaiChorus);
}

/** "1 cycle = " and the period (seconds from 1 s up, else whole milliseconds; "—" for no
    rate), with the division in brackets when synced. */
[[nodiscard]] inline juce::String texteCycle (const InstantaneParametres& s, double frequence)
{
    auto periode = utf8 ("—");
    if (frequence > 0.0)
        periode = 1.0 / frequence >= 1.0 ? texteDecimal (1.0 / frequence, 2) + " s"
                                         : juce::String (juce::roundToInt (1000.0 / frequence)) + " ms";
    return "1 cycle = " + periode + (s.sync ? " (" + nomDivision (s) + ")" : juce::String());
}
