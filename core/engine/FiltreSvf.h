#pragma once

#include "core/engine/Avx2.h"

#include "core/engine/Denormaux.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define SIRVANE_SVF_SSE2 1
#endif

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

/** The low cut (high-pass) then the high cut (low-pass) of a left and a right signal, each
    channel with its own states and the same coefficients: svfPasseBas (haut, svfPasseHaut
    (bas, x)) for both, computed side by side with the same operations. */
SIRVANE_EN_LIGNE void svfCoupesStereo (EtatSvf* bas, EtatSvf* haut, const CoefficientsSvf& coefsBas,
                             const CoefficientsSvf& coefsHaut, double& gauche, double& droite) noexcept
{
#if SIRVANE_SVF_SSE2
    const __m128d seuil = _mm_set1_pd (1.0e-30), signe = _mm_set1_pd (-0.0), deux = _mm_set1_pd (2.0);
    auto ecraser = [&] (__m128d v) { return _mm_and_pd (v, _mm_cmpnlt_pd (_mm_andnot_pd (signe, v), seuil)); };
    auto pas = [&] (EtatSvf* e, const CoefficientsSvf& c, __m128d x, __m128d& w1, __m128d& w2)
    {
        const __m128d g = _mm_loadu_pd (&e[0].s1), d = _mm_loadu_pd (&e[1].s1);
        const __m128d s1 = _mm_unpacklo_pd (g, d), s2 = _mm_unpackhi_pd (g, d);
        const __m128d a1 = _mm_set1_pd (c.a1), a2 = _mm_set1_pd (c.a2), a3 = _mm_set1_pd (c.a3);
        const __m128d w3 = _mm_sub_pd (x, s2);
        w1 = _mm_add_pd (_mm_mul_pd (a1, s1), _mm_mul_pd (a2, w3));
        w2 = _mm_add_pd (_mm_add_pd (s2, _mm_mul_pd (a2, s1)), _mm_mul_pd (a3, w3));
        const __m128d n1 = ecraser (_mm_sub_pd (_mm_mul_pd (deux, w1), s1));
        const __m128d n2 = ecraser (_mm_sub_pd (_mm_mul_pd (deux, w2), s2));
        _mm_storeu_pd (&e[0].s1, _mm_unpacklo_pd (n1, n2));
        _mm_storeu_pd (&e[1].s1, _mm_unpackhi_pd (n1, n2));
    };

    __m128d w1, w2;
    const __m128d x = _mm_set_pd (droite, gauche);
    pas (bas, coefsBas, x, w1, w2);
    const __m128d passeHaut = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_set1_pd (coefsBas.k), w1)), w2);
    pas (haut, coefsHaut, passeHaut, w1, w2);
    gauche = _mm_cvtsd_f64 (w2);
    droite = _mm_cvtsd_f64 (_mm_unpackhi_pd (w2, w2));
#else
    gauche = svfPasseBas (haut[0], coefsHaut, svfPasseHaut (bas[0], coefsBas, gauche));
    droite = svfPasseBas (haut[1], coefsHaut, svfPasseHaut (bas[1], coefsBas, droite));
#endif
}
