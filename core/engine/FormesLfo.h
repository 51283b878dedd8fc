#pragma once

#include <cmath>

/** The LFO wave shapes, as functions of a phase in cycles. Any thread. */

inline constexpr double deuxPiLfo = 6.283185307179586476925286766559;

/** The flanger's rounded triangle, 0..1: 0.5 at phase 0, 1 at 0.25, 0 at 0.75. */
[[nodiscard]] inline double lfoTriangleDoux (double phase) noexcept
{
    // Computed once per process; function-local statics are initialised thread-safely.
    static const double echelle = 1.0 / (2.0 * std::asin (0.97));
    return std::asin (0.97 * std::sin (deuxPiLfo * phase)) * echelle + 0.5;
}

/** The phaser's raised cosine, 0..1: 0 at phase 0, 1 at 0.5. */
[[nodiscard]] inline double lfoCosinus (double phase) noexcept
{
    return 0.5 - 0.5 * std::cos (deuxPiLfo * phase);
}

/** The chorus sine, -1..1. */
[[nodiscard]] inline double lfoSinus (double phase) noexcept
{
    return std::sin (deuxPiLfo * phase);
}
