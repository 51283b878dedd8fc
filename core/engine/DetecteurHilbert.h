#pragma once

#include "core/engine/Denormaux.h"

/** State of one analytic-signal power detector: two chains of four second-order all-pass
    sections in z^2 whose outputs stay 90 degrees apart over the audio band. Each section
    keeps its last two inputs and outputs { x1, x2, y1, y2 }; chain A first, then chain B,
    then chain B's previous output. */
struct EtatHilbert
{
    double chaineA[16] {};
    double chaineB[16] {};
    double precedentB = 0.0;
};

namespace hilbert
{
inline constexpr double coefficientsA[4] = { 0.47940086558884, 0.8762184935393101, 0.9765975895081993,
                                             0.9974992559355491 };
inline constexpr double coefficientsB[4] = { 0.16175849836770106, 0.7330289323414905, 0.9453497003291133,
                                             0.9905991566845292 };

// y[n] = c (x[n] + y[n-2]) - x[n-2], section after section.
[[nodiscard]] inline double filtrerChaine (double* sections, const double* c, double x) noexcept
{
    double u = x;
    for (int s = 0; s < 4; ++s)
    {
        double* e = sections + 4 * s;
        const double y = ecraserDenormal (c[s] * (u + e[3]) - e[1]);
        e[1] = e[0];
        e[0] = u;
        e[3] = e[2];
        e[2] = y;
        u = y;
    }
    return u;
}
} // namespace hilbert

/** Instantaneous power of the analytic signal of x: chain B's previous output squared plus
    chain A's current output squared (chain B lags by one sample to line the pair up). */
[[nodiscard]] inline double hilbertPuissance (EtatHilbert& etat, double x) noexcept
{
    const double a = hilbert::filtrerChaine (etat.chaineA, hilbert::coefficientsA, x);
    const double b = hilbert::filtrerChaine (etat.chaineB, hilbert::coefficientsB, x);
    const double p = etat.precedentB * etat.precedentB + a * a;
    etat.precedentB = b;
    return p;
}
