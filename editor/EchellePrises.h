#pragma once

#include "core/common/FormatsValeurs.h"
#include "core/common/InstantaneParametres.h"
#include "core/common/Utf8.h"
#include "core/engine/TablesVoix.h"

#include <algorithm>
#include <cmath>

/** The takes panel's laws: each take's target delay and drift limit in ms, the range they
    span and the millisecond scale drawn around it. */

/** Take i's target delay in ms: the doubler delay times the engine's ratio for that take. */
[[nodiscard]] inline double retardPrise (const InstantaneParametres& s, int i) noexcept
{
    return (double) s.delaiDoubler * rapportsDoubler[(size_t) std::clamp (i, 0, 3)];
}

/** How far take i drifts from its target, in ms: the engine's limit, 0.12 ms a cent plus
    2 ms, at most 35 % of the target. */
[[nodiscard]] inline double limitePrise (const InstantaneParametres& s, int i) noexcept
{
    return std::min (0.12 * (double) s.detune + 2.0, 0.35 * retardPrise (s, i));
}

/** Over the first n takes: the lowest and highest delay a drift reaches and the widest drift. */
struct PlagePrises
{
    double plusBas = 1.0e9, plusHaut = 0.0, plusLarge = 0.0;
};

[[nodiscard]] inline PlagePrises plagePrises (const InstantaneParametres& s, int n) noexcept
{
    PlagePrises p;
    for (int i = 0; i < n; ++i)
    {
        const double d = retardPrise (s, i), e = limitePrise (s, i);
        p.plusBas = std::min (p.plusBas, d - e);
        p.plusHaut = std::max (p.plusHaut, d + e);
        p.plusLarge = std::max (p.plusLarge, e);
    }
    return p;
}

/** The scale: 2 ms beyond the range, out to multiples of 5 ms, never below 0 and at least
    5 ms wide. */
struct EchellePrises
{
    double bas = 0.0, haut = 5.0;

    [[nodiscard]] double etendue() const noexcept { return std::max (haut - bas, 5.0); }

    /** 10 ms lines on a scale wider than 30 ms, else 5 ms. */
    [[nodiscard]] double pas() const noexcept { return etendue() > 30.0 ? 10.0 : 5.0; }

    /** Where v lies, 0 at the bottom to 1 at the top, clamped. */
    [[nodiscard]] float position (double v) const noexcept
    {
        const double t = (v - bas) / etendue();
        return (float) (t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t));
    }
};

[[nodiscard]] inline EchellePrises echellePrises (const PlagePrises& p) noexcept
{
    return { std::max (std::floor ((p.plusBas - 2.0) / 5.0) * 5.0, 0.0), std::ceil ((p.plusHaut + 2.0) / 5.0) * 5.0 };
}

/** "± 3,4 ms et ± 12 cents, au hasard": the widest drift and the detune (one decimal below
    10 cents, else the general notation, which keeps 12,3). */
[[nodiscard]] inline juce::String texteInfoPrises (double plusLarge, double detune)
{
    const auto plusMoins = utf8 ("± ");
    return plusMoins + texteDecimal (plusLarge, 1) + " ms et " + plusMoins
           + texteDecimal (detune, detune < 10.0 ? 1 : 0) + " cents, au hasard";
}
