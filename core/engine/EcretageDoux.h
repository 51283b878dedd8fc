#pragma once

#include <cmath>

/** The soft clip on every wet path: identity up to 0.9, then a tanh knee with slope 1 that
    approaches 0.988553 in magnitude. A NaN stays NaN. */
[[nodiscard]] inline double ecretageDoux (double x) noexcept
{
    constexpr double genou = 0.9;
    constexpr double k = 0.988553 - 0.9;

    const double a = std::abs (x);
    if (a <= genou)
        return x;
    return std::copysign (genou + k * std::tanh ((a - genou) / k), x);
}
