#pragma once

#include <algorithm>
#include <cmath>

/** Amplitude to dB, single precision, floored at -150 (NaN and non-positive give -150). */
[[nodiscard]] inline float gainVersDb (float x) noexcept
{
    if (! (x > 0.0f))
        return -150.0f;
    return std::max (-150.0f, 20.0f * std::log10 (x));
}

/** Energy to dB, double precision; NaN stays NaN. */
[[nodiscard]] inline double puissanceVersDb (double x) noexcept
{
    if (std::isnan (x))
        return x;
    return 10.0 * std::log10 (std::max (1.0e-20, x));
}
