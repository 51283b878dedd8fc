#pragma once

#include "core/engine/Denormaux.h"

#include <cmath>

/** Zero-delay-feedback (topology-preserving) state-variable filter, Butterworth damping. */
struct CoefficientsSvf
{
    double g = 0.0;                     // prewarped gain tan (pi f / fs); +inf is transparent
    double k = 1.4142135623730951;      // damping, sqrt 2
    double a1 = 1.0, a2 = 0.0, a3 = 0.0;
};

struct EtatSvf
{
    double s1 = 0.0, s2 = 0.0;
};

/** Fills the coefficients for a gain g; a non-finite g gives a low-pass that equals its input. */
inline void svfCoefficients (CoefficientsSvf& c, double g) noexcept
{
    c.g = g;
    c.k = 1.4142135623730951;
    if (! std::isfinite (g))
    {
        c.a1 = 0.0;
        c.a2 = 0.0;
        c.a3 = 1.0;
        return;
    }
    c.a1 = 1.0 / (1.0 + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
}

/** The high cut's gain g for a cut-off in Hz: the prewarped tangent up to
    d = min (0.45 fs, 16 kHz), then growing without bound on a log scale up to 20 kHz,
    where it becomes +inf (the "Off" end). Relies on IEEE division by zero: no fast-math. */
[[nodiscard]] inline double coupureVersG (double frequence, double frequenceEchantillonnage) noexcept
{
    constexpr double pi = 3.141592653589793238462643383280;
    const double nyquistUtile = 0.45 * frequenceEchantillonnage;
    const double d = nyquistUtile < 16000.0 ? nyquistUtile : 16000.0;

    if (frequence <= d)
    {
        const double f = frequence < 1.0 ? 1.0 : (frequence > nyquistUtile ? nyquistUtile : frequence);
        return std::tan (pi * f / frequenceEchantillonnage);
    }
    if (frequence >= 20000.0)
        return HUGE_VAL;

    double t = (std::log2 (frequence) - std::log2 (d)) / (std::log2 (20000.0) - std::log2 (d));
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double reste = 1.0 - t;
    return std::tan (pi * d / frequenceEchantillonnage) / (reste * reste);
}

namespace svf
{
// One step; w1 and w2 are the band-pass and low-pass outputs.
inline void avancer (EtatSvf& e, const CoefficientsSvf& c, double x, double& w1, double& w2) noexcept
{
    const double w3 = x - e.s2;
    w1 = c.a1 * e.s1 + c.a2 * w3;
    w2 = e.s2 + c.a2 * e.s1 + c.a3 * w3;
    e.s1 = ecraserDenormal (2.0 * w1 - e.s1);
    e.s2 = ecraserDenormal (2.0 * w2 - e.s2);
}
} // namespace svf

[[nodiscard]] inline double svfPasseBas (EtatSvf& e, const CoefficientsSvf& c, double x) noexcept
{
    double w1, w2;
    svf::avancer (e, c, x, w1, w2);
    return w2;
}

[[nodiscard]] inline double svfPasseHaut (EtatSvf& e, const CoefficientsSvf& c, double x) noexcept
{
    double w1, w2;
    svf::avancer (e, c, x, w1, w2);
    return x - c.k * w1 - w2;
}
