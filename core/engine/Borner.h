#pragma once

#include <cmath>

/** The guarded clamp every setting goes through on its way into the engine:
    a NaN or infinite x gives the default, otherwise x clamped to lo..hi. Any thread. */
[[nodiscard]] inline double borner (double x, double lo, double hi, double defaut) noexcept
{
    if (! std::isfinite (x))
        return defaut;
    if (x > hi)
        return hi;
    if (x < lo)
        return lo;
    return x;
}
