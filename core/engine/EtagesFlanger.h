#pragma once

#include "core/engine/Avx2.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/LignesRetard.h"

#include <algorithm>
#include <cmath>

/** The Flanger's two stages: the swept delay of each channel (a rounded triangle, one
    exponential octave span) and the feedback through the flanger lines.
    Threads: its engine's. */
class EtagesFlanger
{
public:
    EtagesFlanger() noexcept : echelleTriangle (1.0 / (2.0 * std::asin (0.97))) {}

    void preparer (double frequence) noexcept { frequenceEchantillonnage = frequence; }

    //==============================================================================
    // Per sample

    /** The delay in samples at an LFO phase for a depth 0..1, between 17 samples and
        `maximum`: retardFlanger (lfoTriangleDoux (phase), depth) with the fast sine, arcsine
        and power of two. */
    [[nodiscard]] SIRVANE_EN_LIGNE double retard (double phase, double profondeur, double maximum) const noexcept
    {
        const double x = asinRapide (0.97 * sinTour (phase)) * echelleTriangle + 0.5;
        const double p = std::clamp (profondeur, 0.0, 1.0);
        const double v = std::clamp (x, 0.0, 1.0);
        const double r = 1.9027 * exp2Rapide (4.5 * p * (v - 0.5)) * frequenceEchantillonnage / 1000.0;
        return ! (r >= 17.0) ? 17.0 : (r > maximum ? maximum : r);
    }

    /** Both channels' delays, the right `largeur` / 2 of a cycle ahead. */
    SIRVANE_EN_LIGNE void retards (double phase, double largeur, double profondeur, double maximum,
                                   double* retards) const noexcept
    {
#if SIRVANE_CALCUL_SSE2
        // Side by side, as retard computes each.
        const __m128d phases = _mm_set_pd (phase + largeur * 0.5, phase);
        __m128d sinus, cosinus;
        sinCosTourPaire (phases, sinus, cosinus);
        const __m128d x = _mm_add_pd (
            _mm_mul_pd (asinPaire (_mm_mul_pd (_mm_set1_pd (0.97), sinus)), _mm_set1_pd (echelleTriangle)),
            _mm_set1_pd (0.5));
        const double p = std::clamp (profondeur, 0.0, 1.0);
        const __m128d v = _mm_min_pd (_mm_max_pd (x, _mm_setzero_pd()), _mm_set1_pd (1.0));
        const __m128d puissance = exp2Paire (_mm_mul_pd (_mm_set1_pd (4.5 * p), _mm_sub_pd (v, _mm_set1_pd (0.5))));
        __m128d r = _mm_div_pd (
            _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (1.9027), puissance), _mm_set1_pd (frequenceEchantillonnage)),
            _mm_set1_pd (1000.0));
        r = _mm_min_pd (_mm_max_pd (r, _mm_set1_pd (17.0)), _mm_set1_pd (maximum));
        _mm_storeu_pd (retards, r);
#else
        retards[0] = retard (phase, profondeur, maximum);
        retards[1] = retard (phase + largeur * 0.5, profondeur, maximum);
#endif
    }

    /** One channel's stage: reads its line `retard` samples back and writes the input plus
        `reinjection` times that read. Returns the read; `boucle` is what was written (a
        runaway value is written as silence). */
    [[nodiscard]] SIRVANE_EN_LIGNE static double etage (LignesRetard& lignes, int canal, double entree, double retard,
                                                        double reinjection, double& boucle) noexcept
    {
        const double y = lignes.lireFlanger (canal, retard);
        double u = y * reinjection + entree;
        if (! std::isfinite (u) || std::abs (u) > 1.0e6)
            u = 0.0;
        lignes.ecrireFlanger (canal, std::abs (u) < 1.0e-20 ? 0.0f : (float) u);
        boucle = u;
        return y;
    }

private:
    double frequenceEchantillonnage = 48000.0;
    double echelleTriangle;   // 1 / (2 asin 0.97), the rounded triangle's scale
};
