#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define SIRVANE_SINC_SSE2 1
#endif
#include "core/engine/Avx2.h"

/** The fractional-delay read shared by the engine's lines: 32 taps of a Kaiser-windowed sinc
    (beta 11, +-16 taps), tabulated for 512 fractions plus the whole-sample end (513 rows),
    with linear interpolation between adjacent rows. Pure functions; any thread. */

inline constexpr int lignesTableSinc = 513;
inline constexpr int tapsSinc = 32;

/** Modified Bessel function of the first kind, order 0, by its power series. */
[[nodiscard]] inline double besselI0 (double x) noexcept
{
    double somme = 1.0;
    double terme = 1.0;
    for (int k = 1; k <= 63; ++k)
    {
        const double q = x / (2.0 * k);
        terme *= q * q;
        somme += terme;
        if (terme < somme * 1.0e-17)
            break;
    }
    return somme;
}

/** Fills 513 x 32 values: row r for the fraction r / 512, column j for tap j, each row
    normalised to sum 1. */
inline void remplirTableSinc (double* table) noexcept
{
    constexpr double pi = 3.141592653589793238462643383280;
    const double i0Beta = besselI0 (11.0);

    for (int r = 0; r < lignesTableSinc; ++r)
    {
        double* ligne = table + r * tapsSinc;
        double somme = 0.0;
        for (int j = 0; j < tapsSinc; ++j)
        {
            const double x = (j - 16) + r / 512.0;
            const double sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double u = x / 16.0;
            const double fenetre = std::abs (u) >= 1.0 ? 0.0 : besselI0 (11.0 * std::sqrt (1.0 - u * u)) / i0Beta;
            ligne[j] = fenetre * sinc;
            somme += ligne[j];
        }
        for (int j = 0; j < tapsSinc; ++j)
            ligne[j] /= somme;
    }
}

/** Row differences T[r + 1] - T[r] (512 x 32), taken once so a read does one multiply-add
    per tap for the interpolated coefficient, with the same value as forming it per read. */
inline void remplirEcartsSinc (const double* table, double* ecarts) noexcept
{
    for (int i = 0; i < (lignesTableSinc - 1) * tapsSinc; ++i)
        ecarts[i] = table[i + tapsSinc] - table[i];
}

namespace sinc
{
// Where the 32 taps of a delay start, the table row and the weight between rows.
struct Lecture
{
    int32_t depart;     // index of tap 0, not yet masked
    int32_t retardEntier;
    int ligne;
    double t;
    bool entier;        // fraction exactly 0: no interpolation
};

[[nodiscard]] SIRVANE_EN_LIGNE Lecture situer (int32_t ecriture, double retard) noexcept
{
    // A delay that is no number, negative or beyond int32 (never, within the engine's bounds)
    // reads as 0: its conversions to int would be undefined and its row outside the table.
    if (! (retard >= 0.0 && retard < 2147483648.0))
        retard = 0.0;

    Lecture l {};
    l.retardEntier = (int32_t) retard;
    const double fraction = retard - l.retardEntier;
    l.entier = fraction == 0.0;
    const double position = fraction * 512.0;
    l.ligne = (int) position < 511 ? (int) position : 511;
    l.t = position - l.ligne;
    l.depart = ecriture - l.retardEntier - 16;
    return l;
}

// Dot products with four partial sums over the taps j mod 4, added as (0 + 1) + (2 + 3):
// the vector and the scalar forms give the same bits.
[[nodiscard]] inline double produitMono (const float* x, const double* t0, const double* e, double t) noexcept
{
#if SIRVANE_SINC_SSE2
    const __m128d poids = _mm_set1_pd (t);
    __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd();
    for (int j = 0; j < tapsSinc; j += 4)
    {
        const __m128d c01 = _mm_add_pd (_mm_loadu_pd (t0 + j), _mm_mul_pd (_mm_loadu_pd (e + j), poids));
        const __m128d c23 = _mm_add_pd (_mm_loadu_pd (t0 + j + 2), _mm_mul_pd (_mm_loadu_pd (e + j + 2), poids));
        const __m128 v = _mm_loadu_ps (x + j);
        s01 = _mm_add_pd (s01, _mm_mul_pd (_mm_cvtps_pd (v), c01));
        s23 = _mm_add_pd (s23, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (v, v)), c23));
    }
    const __m128d h01 = _mm_add_sd (s01, _mm_unpackhi_pd (s01, s01));
    const __m128d h23 = _mm_add_sd (s23, _mm_unpackhi_pd (s23, s23));
    return _mm_cvtsd_f64 (_mm_add_sd (h01, h23));
#else
    double s[4] = {};
    for (int j = 0; j < tapsSinc; ++j)
        s[j & 3] += (double) x[j] * (t0[j] + e[j] * t);
    return (s[0] + s[1]) + (s[2] + s[3]);
#endif
}

// Interleaved left/right frames.
inline void produitStereo (const float* x, const double* t0, const double* e, double t, double& gauche,
                           double& droite) noexcept
{
#if SIRVANE_SINC_SSE2
    const __m128d poids = _mm_set1_pd (t);
    __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd();
    for (int j = 0; j < tapsSinc; j += 4)
    {
        const __m128d c01 = _mm_add_pd (_mm_loadu_pd (t0 + j), _mm_mul_pd (_mm_loadu_pd (e + j), poids));
        const __m128d c23 = _mm_add_pd (_mm_loadu_pd (t0 + j + 2), _mm_mul_pd (_mm_loadu_pd (e + j + 2), poids));
        const __m128 v01 = _mm_loadu_ps (x + 2 * j);
        const __m128 v23 = _mm_loadu_ps (x + 2 * j + 4);
        s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_cvtps_pd (v01), _mm_unpacklo_pd (c01, c01)));
        s1 = _mm_add_pd (s1, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (v01, v01)), _mm_unpackhi_pd (c01, c01)));
        s2 = _mm_add_pd (s2, _mm_mul_pd (_mm_cvtps_pd (v23), _mm_unpacklo_pd (c23, c23)));
        s3 = _mm_add_pd (s3, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (v23, v23)), _mm_unpackhi_pd (c23, c23)));
    }
    const __m128d somme = _mm_add_pd (_mm_add_pd (s0, s1), _mm_add_pd (s2, s3));
    gauche = _mm_cvtsd_f64 (somme);
    droite = _mm_cvtsd_f64 (_mm_unpackhi_pd (somme, somme));
#else
    double g[4] = {}, d[4] = {};
    for (int j = 0; j < tapsSinc; ++j)
    {
        const double c = t0[j] + e[j] * t;
        g[j & 3] += (double) x[2 * j] * c;
        d[j & 3] += (double) x[2 * j + 1] * c;
    }
    gauche = (g[0] + g[1]) + (g[2] + g[3]);
    droite = (d[0] + d[1]) + (d[2] + d[3]);
#endif
}

#if SIRVANE_AVX2
// The same sums four lanes wide (no FMA, so every product and sum rounds as above and the
// two paths give the same bits). Chosen at run time where the processor has AVX2.
__attribute__ ((target ("avx2"))) inline double produitMonoAvx2 (const float* x, const double* t0,
                                                                 const double* e, double t) noexcept
{
    const __m256d poids = _mm256_set1_pd (t);
    __m256d s = _mm256_setzero_pd();
    for (int j = 0; j < tapsSinc; j += 4)
    {
        const __m256d c = _mm256_add_pd (_mm256_loadu_pd (t0 + j), _mm256_mul_pd (_mm256_loadu_pd (e + j), poids));
        s = _mm256_add_pd (s, _mm256_mul_pd (_mm256_cvtps_pd (_mm_loadu_ps (x + j)), c));
    }
    const __m128d s01 = _mm256_castpd256_pd128 (s);
    const __m128d s23 = _mm256_extractf128_pd (s, 1);
    const __m128d h01 = _mm_add_sd (s01, _mm_unpackhi_pd (s01, s01));
    const __m128d h23 = _mm_add_sd (s23, _mm_unpackhi_pd (s23, s23));
    return _mm_cvtsd_f64 (_mm_add_sd (h01, h23));
}

__attribute__ ((target ("avx2"))) inline void produitStereoAvx2 (const float* x, const double* t0, const double* e,
                                                                 double t, double& gauche, double& droite) noexcept
{
    const __m256d poids = _mm256_set1_pd (t);
    __m256d s01 = _mm256_setzero_pd(), s23 = _mm256_setzero_pd();
    for (int j = 0; j < tapsSinc; j += 4)
    {
        const __m256d c = _mm256_add_pd (_mm256_loadu_pd (t0 + j), _mm256_mul_pd (_mm256_loadu_pd (e + j), poids));
        // { L0 R0 L1 R1 } x { c0 c0 c1 c1 } and { L2 R2 L3 R3 } x { c2 c2 c3 c3 }
        const __m256d v01 = _mm256_cvtps_pd (_mm_loadu_ps (x + 2 * j));
        const __m256d v23 = _mm256_cvtps_pd (_mm_loadu_ps (x + 2 * j + 4));
        s01 = _mm256_add_pd (s01, _mm256_mul_pd (v01, _mm256_permute4x64_pd (c, 0x50)));
        s23 = _mm256_add_pd (s23, _mm256_mul_pd (v23, _mm256_permute4x64_pd (c, 0xFA)));
    }
    const __m128d somme = _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (s01), _mm256_extractf128_pd (s01, 1)),
                                      _mm_add_pd (_mm256_castpd256_pd128 (s23), _mm256_extractf128_pd (s23, 1)));
    gauche = _mm_cvtsd_f64 (somme);
    droite = _mm_cvtsd_f64 (_mm_unpackhi_pd (somme, somme));
}

// Eight lanes: four taps of { left, right } per vector, so the lanes are the same four
// partial sums (taps j mod 4) and the same reduction as above. AVX-512 has fused
// multiply-adds, which would round once instead of twice: contraction stays off here.
// (GCC 12 warns about its own undefined-vector placeholders in these intrinsics.)
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__ ((target ("avx512f,avx2"), optimize ("fp-contract=off"))) inline void produitStereoAvx512 (const float* x, const double* t0,
                                                                          const double* e, double t, double& gauche,
                                                                          double& droite) noexcept
{
    const __m512d poids = _mm512_set1_pd (t);
    const __m512i basse = _mm512_set_epi64 (3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i haute = _mm512_set_epi64 (7, 7, 6, 6, 5, 5, 4, 4);
    __m512d s = _mm512_setzero_pd();
    for (int j = 0; j < tapsSinc; j += 8)
    {
        const __m512d c = _mm512_add_pd (_mm512_loadu_pd (t0 + j), _mm512_mul_pd (_mm512_loadu_pd (e + j), poids));
        const __m512d v0 = _mm512_cvtps_pd (_mm256_loadu_ps (x + 2 * j));
        const __m512d v1 = _mm512_cvtps_pd (_mm256_loadu_ps (x + 2 * j + 8));
        s = _mm512_add_pd (s, _mm512_mul_pd (v0, _mm512_permutexvar_pd (basse, c)));
        s = _mm512_add_pd (s, _mm512_mul_pd (v1, _mm512_permutexvar_pd (haute, c)));
    }
    const __m128d s0 = _mm512_castpd512_pd128 (s);
    const __m128d s1 = _mm256_extractf128_pd (_mm512_castpd512_pd256 (s), 1);
    const __m256d haut = _mm512_extractf64x4_pd (s, 1);
    const __m128d somme = _mm_add_pd (_mm_add_pd (s0, s1),
                                      _mm_add_pd (_mm256_castpd256_pd128 (haut), _mm256_extractf128_pd (haut, 1)));
    gauche = _mm_cvtsd_f64 (somme);
    droite = _mm_cvtsd_f64 (_mm_unpackhi_pd (somme, somme));
}
    #pragma GCC diagnostic pop
#else
inline double produitMonoAvx2 (const float* x, const double* t0, const double* e, double t) noexcept
{
    return produitMono (x, t0, e, t);
}
inline void produitStereoAvx2 (const float* x, const double* t0, const double* e, double t, double& g,
                               double& d) noexcept
{
    produitStereo (x, t0, e, t, g, d);
}
#endif

[[nodiscard]] SIRVANE_EN_LIGNE double produitMonoChoisi (const float* x, const double* t0, const double* e, double t,
                                                      const CheminVecteurs& chemin) noexcept
{
    return chemin.avx2 ? produitMonoAvx2 (x, t0, e, t) : produitMono (x, t0, e, t);
}

SIRVANE_EN_LIGNE void produitStereoChoisi (const float* x, const double* t0, const double* e, double t, double& g,
                                 double& d, const CheminVecteurs& chemin) noexcept
{
#if SIRVANE_AVX2
    if (chemin.avx512)
    {
        produitStereoAvx512 (x, t0, e, t, g, d);
        return;
    }
#endif
    if (chemin.avx2)
        produitStereoAvx2 (x, t0, e, t, g, d);
    else
        produitStereo (x, t0, e, t, g, d);
}
} // namespace sinc

/** Reads a mono line of `masque` + 1 floats (a power of two) `retard` samples behind the
    write slot `ecriture` (the slot not yet written); retard >= 17 so every tap is in the past. */
[[nodiscard]] SIRVANE_EN_LIGNE double lireSincMono (const float* ligne, int32_t masque, int32_t ecriture, double retard,
                                          const double* table, const double* ecarts,
                                          const CheminVecteurs& chemin = {}) noexcept
{
    const auto l = sinc::situer (ecriture, retard);
    if (l.entier)
        return ligne[(ecriture - l.retardEntier) & masque];

    const double* t0 = table + l.ligne * tapsSinc;
    const double* e = ecarts + l.ligne * tapsSinc;
    const int32_t depart = l.depart & masque;
    if (depart + tapsSinc - 1 <= masque)
        return sinc::produitMonoChoisi (ligne + depart, t0, e, l.t, chemin);

    float taps[tapsSinc];   // the taps straddle the end of the ring
    for (int j = 0; j < tapsSinc; ++j)
        taps[j] = ligne[(depart + j) & masque];
    return sinc::produitMonoChoisi (taps, t0, e, l.t, chemin);
}

/** The same on an interleaved stereo line of 2 x (`masque` + 1) floats. */
SIRVANE_EN_LIGNE void lireSincStereo (const float* ligne, int32_t masque, int32_t ecriture, double retard, const double* table,
                            const double* ecarts, double& gauche, double& droite,
                            const CheminVecteurs& chemin = {}) noexcept
{
    const auto l = sinc::situer (ecriture, retard);
    if (l.entier)
    {
        const int32_t i = (ecriture - l.retardEntier) & masque;
        gauche = ligne[2 * i];
        droite = ligne[2 * i + 1];
        return;
    }

    const double* t0 = table + l.ligne * tapsSinc;
    const double* e = ecarts + l.ligne * tapsSinc;
    const int32_t depart = l.depart & masque;
    if (depart + tapsSinc - 1 <= masque)
    {
        sinc::produitStereoChoisi (ligne + 2 * depart, t0, e, l.t, gauche, droite, chemin);
        return;
    }

    float taps[2 * tapsSinc];
    for (int j = 0; j < tapsSinc; ++j)
    {
        const int32_t i = (depart + j) & masque;
        taps[2 * j] = ligne[2 * i];
        taps[2 * j + 1] = ligne[2 * i + 1];
    }
    sinc::produitStereoChoisi (taps, t0, e, l.t, gauche, droite, chemin);
}
