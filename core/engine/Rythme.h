#pragma once

#include "core/common/InstantaneParametres.h"
#include "core/engine/Borner.h"

#include <cmath>

/** Quarter notes in one LFO cycle for a sync division (0 "1/16" .. 10 "4 bars", clamped).
    The bar length counts when finite and above 0.25 quarter notes, capped at 32; else 4. */
[[nodiscard]] inline double tempsParCycle (int note, double tempsParMesure) noexcept
{
    // Divisions 8..10 are bar multiples; the others a fixed count of quarter notes.
    static constexpr int multiplesMesure[11] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4 };
    static constexpr double noires[11] = { 0.25, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0, 0.0, 0.0, 0.0 };

    double mesure = 4.0;
    if (std::isfinite (tempsParMesure) && tempsParMesure > 0.25)
        mesure = tempsParMesure > 32.0 ? 32.0 : tempsParMesure;

    const int i = note < 0 ? 0 : (note > 10 ? 10 : note);
    return multiplesMesure[i] != 0 ? multiplesMesure[i] * mesure : noires[i];
}

/** The LFO rate in Hz: the free rate (0.02..10), or the tempo divided by the synced cycle
    (0.001..40). */
[[nodiscard]] inline double frequenceLfo (const InstantaneParametres& instantane, double tempsParMesure) noexcept
{
    if (! instantane.sync)
        return borner ((double) instantane.rate, 0.02, 10.0, 0.8);

    const double bpm = borner (instantane.tempo, 20.0, 999.0, 120.0);
    const double frequence = (bpm / 60.0) / tempsParCycle (instantane.note, tempsParMesure);
    return frequence < 0.001 ? 0.001 : (frequence > 40.0 ? 40.0 : frequence);
}

/** The sync division (0..10) whose locked rate is nearest a free rate on a log scale;
    triplet and dotted divisions carry a 0.08 penalty and the lower index wins a tie. */
[[nodiscard]] inline int divisionProche (double frequence, double bpm, double tempsParMesure) noexcept
{
    const double b = borner (bpm, 20.0, 999.0, 120.0);
    const double r = borner (frequence, 0.001, 100.0, 0.8);

    double meilleure = 1.0e300;
    int resultat = 7;
    for (int i = 0; i <= 10; ++i)
    {
        double distance = std::abs (std::log ((b / 60.0) / tempsParCycle (i, tempsParMesure) / r));
        if (i == 1 || i == 3 || i == 4 || i == 6)
            distance += 0.08;
        if (distance < meilleure)
        {
            meilleure = distance;
            resultat = i;
        }
    }
    return resultat;
}
