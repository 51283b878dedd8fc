#pragma once

#include "core/engine/Avx2.h"
#include "core/engine/Denormaux.h"

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define SIRVANE_HILBERT_SSE2 1
#endif

/** The analytic-signal power detector of the level guard: two chains (A and B) of four
    second-order all-pass sections in z^2, y[n] = c (x[n] + y[n-2]) - x[n-2], one section
    feeding the next, whose outputs stay 90 degrees apart over the audio band. Both chains
    take the same input; stored section outputs below 1e-30 are stored as 0. */

namespace hilbert
{
inline constexpr double coefficientsA[4] = { 0.47940086558884, 0.8762184935393101, 0.9765975895081993,
                                             0.9974992559355491 };
inline constexpr double coefficientsB[4] = { 0.16175849836770106, 0.7330289323414905, 0.9453497003291133,
                                             0.9905991566845292 };
} // namespace hilbert

/** One detector: per chain (A first) four sections of { x[n-1], x[n-2], y[n-1], y[n-2] },
    then chain A's previous output. */
struct EtatHilbert
{
    double chaineA[16] {};
    double chaineB[16] {};
    double precedentA = 0.0;
};

namespace hilbert
{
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

/** Instantaneous power of the analytic signal of x: chain A's previous output squared plus
    chain B's current output squared. It is chain A that must lag by one sample for the pair
    to stay in quadrature: lagging chain B instead leaves a ripple at twice the input
    frequency (a 5 kHz sine would read between 0.04 and 2 times its power). */
[[nodiscard]] inline double hilbertPuissance (EtatHilbert& etat, double x) noexcept
{
    const double a = hilbert::filtrerChaine (etat.chaineA, hilbert::coefficientsA, x);
    const double b = hilbert::filtrerChaine (etat.chaineB, hilbert::coefficientsB, x);
    const double p = etat.precedentA * etat.precedentA + b * b;
    etat.precedentA = a;
    return p;
}

/** A left and a right detector in the layout the engine's vector loops read. A section's
    input is the previous section's output, so the history is the input's last two samples
    and each section's last two outputs, with the chains and channels side by side. The same
    operations as hilbertPuissance, lane by lane, so the results are the same bits. */
struct PaireHilbert
{
    double entree[2][2] {};        // { x[n-1], x[n-2] } x { left, right }
    double sorties[4][2][4] {};    // section, { y[n-1], y[n-2] }, { left A, left B, right A, right B }
    double precedentA[2] {};       // chain A's previous output, left and right
};

namespace hilbert
{
#if SIRVANE_HILBERT_SSE2
// Chains A and B of the detector in lanes `voie` and `voie` + 1.
SIRVANE_EN_LIGNE __m128d sectionsSse2 (PaireHilbert& e, int voie, double x, double x2) noexcept
{
    const __m128d seuil = _mm_set1_pd (1.0e-30);
    const __m128d signe = _mm_set1_pd (-0.0);
    __m128d u = _mm_set1_pd (x);
    __m128d entreeAvant = _mm_set1_pd (x2);
    for (int s = 0; s < 4; ++s)
    {
        const __m128d c = _mm_set_pd (coefficientsB[s], coefficientsA[s]);
        const __m128d y1 = _mm_loadu_pd (&e.sorties[s][0][voie]);
        const __m128d y2 = _mm_loadu_pd (&e.sorties[s][1][voie]);
        __m128d y = _mm_sub_pd (_mm_mul_pd (c, _mm_add_pd (u, y2)), entreeAvant);
        // |y| < 1e-30 -> 0; a NaN compares false and is kept, as ecraserDenormal does.
        y = _mm_and_pd (y, _mm_cmpnlt_pd (_mm_andnot_pd (signe, y), seuil));
        _mm_storeu_pd (&e.sorties[s][0][voie], y);
        _mm_storeu_pd (&e.sorties[s][1][voie], y1);
        entreeAvant = y2;
        u = y;
    }
    return u;
}
#endif

// The same with scalars, for processors without SSE2.
SIRVANE_EN_LIGNE void sectionsScalaire (PaireHilbert& e, int voie, double x, double x2, double& a, double& b) noexcept
{
    double u[2] = { x, x };
    double entreeAvant[2] = { x2, x2 };
    for (int s = 0; s < 4; ++s)
    {
        const double c[2] = { coefficientsA[s], coefficientsB[s] };
        for (int k = 0; k < 2; ++k)
        {
            const double y1 = e.sorties[s][0][voie + k], y2 = e.sorties[s][1][voie + k];
            const double y = ecraserDenormal (c[k] * (u[k] + y2) - entreeAvant[k]);
            e.sorties[s][0][voie + k] = y;
            e.sorties[s][1][voie + k] = y1;
            entreeAvant[k] = y2;
            u[k] = y;
        }
    }
    a = u[0];
    b = u[1];
}

SIRVANE_EN_LIGNE double terminer (PaireHilbert& e, int canal, double x, double a, double b) noexcept
{
    e.entree[1][canal] = e.entree[0][canal];
    e.entree[0][canal] = x;
    const double p = e.precedentA[canal] * e.precedentA[canal] + b * b;
    e.precedentA[canal] = a;
    return p;
}

#if SIRVANE_AVX2
// Both detectors four lanes wide: { left A, left B, right A, right B }.
__attribute__ ((target ("avx2"))) inline void pairesAvx2 (PaireHilbert& e, double xG, double xD, double& aG,
                                                          double& bG, double& aD, double& bD) noexcept
{
    const __m256d seuil = _mm256_set1_pd (1.0e-30);
    const __m256d signe = _mm256_set1_pd (-0.0);
    __m256d u = _mm256_set_pd (xD, xD, xG, xG);
    __m256d entreeAvant = _mm256_set_pd (e.entree[1][1], e.entree[1][1], e.entree[1][0], e.entree[1][0]);
    for (int s = 0; s < 4; ++s)
    {
        const __m256d c = _mm256_set_pd (coefficientsB[s], coefficientsA[s], coefficientsB[s], coefficientsA[s]);
        const __m256d y1 = _mm256_loadu_pd (e.sorties[s][0]);
        const __m256d y2 = _mm256_loadu_pd (e.sorties[s][1]);
        __m256d y = _mm256_sub_pd (_mm256_mul_pd (c, _mm256_add_pd (u, y2)), entreeAvant);
        y = _mm256_and_pd (y, _mm256_cmp_pd (_mm256_andnot_pd (signe, y), seuil, _CMP_NLT_UQ));
        _mm256_storeu_pd (e.sorties[s][0], y);
        _mm256_storeu_pd (e.sorties[s][1], y1);
        entreeAvant = y2;
        u = y;
    }
    alignas (32) double r[4];
    _mm256_store_pd (r, u);
    aG = r[0];
    bG = r[1];
    aD = r[2];
    bD = r[3];
}
#endif
} // namespace hilbert

/** Power of the left detector alone (mono blocks); the right one is left as it is. */
[[nodiscard]] SIRVANE_EN_LIGNE double hilbertGauche (PaireHilbert& e, double x) noexcept
{
    double a, b;
#if SIRVANE_HILBERT_SSE2
    const __m128d u = hilbert::sectionsSse2 (e, 0, x, e.entree[1][0]);
    a = _mm_cvtsd_f64 (u);
    b = _mm_cvtsd_f64 (_mm_unpackhi_pd (u, u));
#else
    hilbert::sectionsScalaire (e, 0, x, e.entree[1][0], a, b);
#endif
    return hilbert::terminer (e, 0, x, a, b);
}

/** Powers of both detectors for a left and a right input. */
SIRVANE_EN_LIGNE void hilbertPaire (PaireHilbert& e, double xG, double xD, double& pG, double& pD,
                                    const CheminVecteurs& chemin = {}) noexcept
{
    double aG, bG, aD, bD;
#if SIRVANE_AVX2
    if (chemin.avx2)
        hilbert::pairesAvx2 (e, xG, xD, aG, bG, aD, bD);
    else
#endif
    {
#if SIRVANE_HILBERT_SSE2
        const __m128d uG = hilbert::sectionsSse2 (e, 0, xG, e.entree[1][0]);
        const __m128d uD = hilbert::sectionsSse2 (e, 2, xD, e.entree[1][1]);
        aG = _mm_cvtsd_f64 (uG);
        bG = _mm_cvtsd_f64 (_mm_unpackhi_pd (uG, uG));
        aD = _mm_cvtsd_f64 (uD);
        bD = _mm_cvtsd_f64 (_mm_unpackhi_pd (uD, uD));
#else
        hilbert::sectionsScalaire (e, 0, xG, e.entree[1][0], aG, bG);
        hilbert::sectionsScalaire (e, 2, xD, e.entree[1][1], aD, bD);
#endif
    }
    pG = hilbert::terminer (e, 0, xG, aG, bG);
    pD = hilbert::terminer (e, 1, xD, aD, bD);
}
