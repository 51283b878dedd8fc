#pragma once

#include <cmath>

/** The sweeps of the phaser and the flanger as functions of an LFO value x (0..1) and a
    depth (0..1), both clamped; a NaN passes the clamps, as there is no default. Any thread. */

/** The phaser's all-pass frequency in Hz: 700 Hz at the centre, 87.5..5600 Hz at full depth. */
[[nodiscard]] inline double frequencePhaser (double x, double profondeur) noexcept
{
    const double p = profondeur < 0.0 ? 0.0 : (profondeur > 1.0 ? 1.0 : profondeur);
    const double v = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    return 700.0 * std::exp2 (6.0 * p * (v - 0.5));
}

/** The flanger's delay in ms: 1.9027 ms at the centre, 0.39999..9.0508 ms at full depth. */
[[nodiscard]] inline double retardFlanger (double x, double profondeur) noexcept
{
    const double p = profondeur < 0.0 ? 0.0 : (profondeur > 1.0 ? 1.0 : profondeur);
    const double v = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    return 1.9027 * std::exp2 (4.5 * p * (v - 0.5));
}
