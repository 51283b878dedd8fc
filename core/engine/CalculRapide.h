#pragma once

#include "core/engine/Avx2.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define SIRVANE_CALCUL_SSE2 1
#endif

/** Fast forms of the transcendentals the sample loops need per sample, each within a few
    units in the last place of the standard functions (well inside 1e-12), so the engine
    computes the same laws at a fraction of the cost. The two-lane forms (left and right
    channel, or two voices) do per lane exactly what the scalar forms do. Pure; any thread. */

namespace calculRapide
{
inline constexpr int tailleTableTrig = 1024;
inline constexpr int tailleTableExp2 = 64;
inline constexpr double pasTrig = 6.283185307179586476925286766559 / tailleTableTrig;

// sin and cos of 2 pi i / 1024 for i = 0..1024 (the last row repeats the first), and
// 2^(i / 64) for i = 0..63.
struct Tables
{
    double sinus[tailleTableTrig + 1];
    double cosinus[tailleTableTrig + 1];
    double puissances[tailleTableExp2];

    Tables() noexcept
    {
        for (int i = 0; i <= tailleTableTrig; ++i)
        {
            const double a = 6.283185307179586476925286766559 * i / tailleTableTrig;
            sinus[i] = std::sin (a);
            cosinus[i] = std::cos (a);
        }
        for (int i = 0; i < tailleTableExp2; ++i)
            puissances[i] = std::exp2 (i / (double) tailleTableExp2);
    }
};

/** Built when the library loads (a constant of the process), so no call ever builds it. */
inline const Tables tables;

// The Taylor series of the remainder d (|d| < 2 pi / 1024) and of 2^(r / ln 2) (|r| < ln 2 / 128).
SIRVANE_EN_LIGNE double cosinusReste (double d2) noexcept
{
    return 1.0 - d2 * (0.5 - d2 * (1.0 / 24.0 - d2 * (1.0 / 720.0)));
}

SIRVANE_EN_LIGNE double sinusReste (double d, double d2) noexcept
{
    return d * (1.0 - d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0 - d2 * (1.0 / 5040.0))));
}

SIRVANE_EN_LIGNE double expReste (double r) noexcept
{
    return 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));
}

// fdlibm's rational approximation of (asin x - x) / x^3 in t = x^2 (Sun Microsystems,
// freely distributable), also used at t = (1 - |x|) / 2 by its half-angle form.
inline constexpr double pS0 = 1.66666666666666657415e-01, pS1 = -3.25565818622400915405e-01,
                        pS2 = 2.01212532134862925881e-01, pS3 = -4.00555345006794114027e-02,
                        pS4 = 7.91534994289814532176e-04, pS5 = 3.47933107596021167570e-05,
                        qS1 = -2.40339491173441421878e+00, qS2 = 2.02094576023350569471e+00,
                        qS3 = -6.88283971605453293030e-01, qS4 = 7.70381505559019352791e-02;
inline constexpr double pio2Lo = 6.12323399573676603587e-17, pio4Hi = 7.85398163397448278999e-01;

SIRVANE_EN_LIGNE double numerateurAsin (double t) noexcept
{
    return t * (pS0 + t * (pS1 + t * (pS2 + t * (pS3 + t * (pS4 + t * pS5)))));
}

SIRVANE_EN_LIGNE double denominateurAsin (double t) noexcept
{
    return 1.0 + t * (qS1 + t * (qS2 + t * (qS3 + t * qS4)));
}

SIRVANE_EN_LIGNE double tete (double s) noexcept   // s with the low 32 bits of its mantissa cleared
{
    uint64_t bits;
    std::memcpy (&bits, &s, sizeof bits);
    bits &= 0xFFFFFFFF00000000ull;
    double w;
    std::memcpy (&w, &bits, sizeof w);
    return w;
}
} // namespace calculRapide

/** floor (x), exact, in a few instructions where the processor has no rounding instruction
    (the x86-64 baseline); beyond 2^52, where every double is whole, and for NaN, x itself. */
[[nodiscard]] SIRVANE_EN_LIGNE double plancher (double x) noexcept
{
    if (! (std::abs (x) < 4503599627370496.0))
        return x;
    const double t = (double) (int64_t) x;
    return t > x ? t - 1.0 : t;
}

/** sin and cos of 2 pi x (x in cycles): the table entry below x rotated by the remainder,
    whose sine and cosine come from their Taylor series. */
SIRVANE_EN_LIGNE void sinCosTour (double tours, double& sinus, double& cosinus) noexcept
{
    using namespace calculRapide;
    const double x = (tours - plancher (tours)) * tailleTableTrig;
    // x is within 0..1024 for every finite phase; a phase that is not finite makes it NaN, whose
    // conversion to int is undefined (INT_MIN here), so the row is held inside the table at both ends
    const int i = x >= 0.0 ? (x < tailleTableTrig ? (int) x : tailleTableTrig) : 0;
    const double d = (x - i) * pasTrig;
    const double d2 = d * d;
    const double cd = cosinusReste (d2);
    const double sd = sinusReste (d, d2);
    sinus = tables.sinus[i] * cd + tables.cosinus[i] * sd;
    cosinus = tables.cosinus[i] * cd - tables.sinus[i] * sd;
}

[[nodiscard]] SIRVANE_EN_LIGNE double sinTour (double tours) noexcept
{
    double s, c;
    sinCosTour (tours, s, c);
    return s;
}

[[nodiscard]] SIRVANE_EN_LIGNE double cosTour (double tours) noexcept
{
    double s, c;
    sinCosTour (tours, s, c);
    return c;
}

/** asin x for |x| < 0.975 (the flanger's bound is 0.97): fdlibm's rational form below 0.5
    and its half-angle form above; below one ulp of error. Other arguments go to std::asin. */
[[nodiscard]] SIRVANE_EN_LIGNE double asinRapide (double x) noexcept
{
    using namespace calculRapide;
    const double a = std::abs (x);
    if (! (a < 0.975))
        return std::asin (x);
    if (a < 0.5)
    {
        const double t = x * x;
        return x + x * (numerateurAsin (t) / denominateurAsin (t));
    }

    const double t = (1.0 - a) * 0.5;
    const double r = numerateurAsin (t) / denominateurAsin (t);
    const double s = std::sqrt (t);
    const double w = tete (s);
    const double c = (t - w * w) / (s + w);
    const double p = 2.0 * s * r - (pio2Lo - 2.0 * c);
    const double q = pio4Hi - 2.0 * w;
    const double resultat = pio4Hi - (p - q);
    return x < 0.0 ? -resultat : resultat;
}

/** 2^x: the table entry 2^(k / 64) for the nearest k, times the Taylor series of the
    remainder, times a power of two; within about 2 ulp. Beyond +-1000 and for NaN it defers
    to std::exp2. */
[[nodiscard]] SIRVANE_EN_LIGNE double exp2Rapide (double x) noexcept
{
    using namespace calculRapide;
    if (! (std::abs (x) < 1000.0))
        return std::exp2 (x);

    // x * 64 rounded to the nearest integer by the 1.5 x 2^52 trick (exact in this range).
    constexpr double decalage = 6755399441055744.0;
    const double t = x * tailleTableExp2;
    const double k = (t + decalage) - decalage;
    const double p = expReste ((t - k) * (0.693147180559945309417232121458 / tailleTableExp2));

    const auto ki = (int64_t) k;
    const int64_t j = ki & (tailleTableExp2 - 1);
    const uint64_t bits = (uint64_t) ((ki - j) / tailleTableExp2 + 1023) << 52;
    double echelle;
    std::memcpy (&echelle, &bits, sizeof echelle);
    return echelle * (tables.puissances[j] * p);
}

#if SIRVANE_CALCUL_SSE2
namespace calculRapide
{
SIRVANE_EN_LIGNE __m128d plancherPaire (__m128d x) noexcept   // |x| < 2^31
{
    const __m128d t = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (x));
    return _mm_sub_pd (t, _mm_and_pd (_mm_cmpgt_pd (t, x), _mm_set1_pd (1.0)));
}

SIRVANE_EN_LIGNE __m128d charger (const double* table, int i0, int i1) noexcept
{
    return _mm_loadh_pd (_mm_load_sd (table + i0), table + i1);
}
} // namespace calculRapide

/** sinCosTour of two phases (|phase| < 2^31 cycles); a phase beyond that or not finite still
    reads inside the table. */
SIRVANE_EN_LIGNE void sinCosTourPaire (__m128d tours, __m128d& sinus, __m128d& cosinus) noexcept
{
    using namespace calculRapide;
    const __m128d x = _mm_mul_pd (_mm_sub_pd (tours, plancherPaire (tours)), _mm_set1_pd (tailleTableTrig));
    // the conversion gives INT_MIN for NaN and beyond 2^31: held at row 0
    const __m128d xi = _mm_max_pd (_mm_min_pd (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (x)), _mm_set1_pd (tailleTableTrig)),
                                   _mm_setzero_pd());
    const __m128i i = _mm_cvttpd_epi32 (xi);
    const int i0 = _mm_cvtsi128_si32 (i), i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1));

    const __m128d d = _mm_mul_pd (_mm_sub_pd (x, xi), _mm_set1_pd (pasTrig));
    const __m128d d2 = _mm_mul_pd (d, d);
    const __m128d un = _mm_set1_pd (1.0);
    const __m128d cd = _mm_sub_pd (
        un, _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (0.5),
                                        _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (1.0 / 24.0),
                                                                    _mm_mul_pd (d2, _mm_set1_pd (1.0 / 720.0)))))));
    const __m128d sd = _mm_mul_pd (
        d, _mm_sub_pd (un, _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (1.0 / 6.0),
                                                      _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (1.0 / 120.0),
                                                                                  _mm_mul_pd (d2, _mm_set1_pd (1.0 / 5040.0))))))));
    const __m128d s = charger (tables.sinus, i0, i1), c = charger (tables.cosinus, i0, i1);
    sinus = _mm_add_pd (_mm_mul_pd (s, cd), _mm_mul_pd (c, sd));
    cosinus = _mm_sub_pd (_mm_mul_pd (c, cd), _mm_mul_pd (s, sd));
}

/** asinRapide of two values, both below 0.975 in magnitude (not checked). */
SIRVANE_EN_LIGNE __m128d asinPaire (__m128d x) noexcept
{
    using namespace calculRapide;
    const __m128d signe = _mm_set1_pd (-0.0);
    const __m128d a = _mm_andnot_pd (signe, x);
    const __m128d petit = _mm_cmplt_pd (a, _mm_set1_pd (0.5));

    // One rational evaluation, at x^2 in the lanes below 0.5 and at (1 - |x|) / 2 above.
    const __m128d tGrand = _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), a), _mm_set1_pd (0.5));
    const __m128d t = _mm_or_pd (_mm_and_pd (petit, _mm_mul_pd (x, x)), _mm_andnot_pd (petit, tGrand));
    auto horner = [] (__m128d v, __m128d acc, double c) { return _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (v, acc)); };
    __m128d p = horner (t, _mm_set1_pd (pS5), pS4);
    p = horner (t, p, pS3);
    p = horner (t, p, pS2);
    p = horner (t, p, pS1);
    p = _mm_mul_pd (t, horner (t, p, pS0));
    __m128d q = horner (t, _mm_set1_pd (qS4), qS3);
    q = horner (t, q, qS2);
    q = horner (t, q, qS1);
    q = horner (t, q, 1.0);
    const __m128d r = _mm_div_pd (p, q);

    const __m128d resultatPetit = _mm_add_pd (x, _mm_mul_pd (x, r));

    const __m128d s = _mm_sqrt_pd (t);
    const __m128d w = _mm_and_pd (s, _mm_castsi128_pd (_mm_set1_epi64x ((long long) 0xFFFFFFFF00000000ull)));
    const __m128d c = _mm_div_pd (_mm_sub_pd (t, _mm_mul_pd (w, w)), _mm_add_pd (s, w));
    const __m128d deux = _mm_set1_pd (2.0);
    const __m128d pg = _mm_sub_pd (_mm_mul_pd (_mm_mul_pd (deux, s), r),
                                   _mm_sub_pd (_mm_set1_pd (pio2Lo), _mm_mul_pd (deux, c)));
    const __m128d qg = _mm_sub_pd (_mm_set1_pd (pio4Hi), _mm_mul_pd (deux, w));
    __m128d resultatGrand = _mm_sub_pd (_mm_set1_pd (pio4Hi), _mm_sub_pd (pg, qg));
    resultatGrand = _mm_or_pd (resultatGrand, _mm_and_pd (signe, x));   // the result is positive here

    return _mm_or_pd (_mm_and_pd (petit, resultatPetit), _mm_andnot_pd (petit, resultatGrand));
}

/** exp2Rapide of two values, both below 1000 in magnitude (not checked). */
SIRVANE_EN_LIGNE __m128d exp2Paire (__m128d x) noexcept
{
    using namespace calculRapide;
    const __m128d decalage = _mm_set1_pd (6755399441055744.0);
    const __m128d t = _mm_mul_pd (x, _mm_set1_pd (tailleTableExp2));
    const __m128d k = _mm_sub_pd (_mm_add_pd (t, decalage), decalage);
    const __m128d r = _mm_mul_pd (_mm_sub_pd (t, k), _mm_set1_pd (0.693147180559945309417232121458 / tailleTableExp2));
    auto horner = [] (__m128d v, __m128d acc, double c) { return _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (v, acc)); };
    __m128d p = horner (r, _mm_set1_pd (1.0 / 720.0), 1.0 / 120.0);
    p = horner (r, p, 1.0 / 24.0);
    p = horner (r, p, 1.0 / 6.0);
    p = horner (r, p, 0.5);
    p = horner (r, p, 1.0);
    p = horner (r, p, 1.0);

    const __m128i ki = _mm_cvtpd_epi32 (k);
    const int k0 = _mm_cvtsi128_si32 (ki), k1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ki, 1));
    const int j0 = k0 & (tailleTableExp2 - 1), j1 = k1 & (tailleTableExp2 - 1);
    const __m128i bits = _mm_set_epi64x ((long long) ((uint64_t) ((k1 - j1) / tailleTableExp2 + 1023) << 52),
                                         (long long) ((uint64_t) ((k0 - j0) / tailleTableExp2 + 1023) << 52));
    return _mm_mul_pd (_mm_castsi128_pd (bits), _mm_mul_pd (charger (tables.puissances, j0, j1), p));
}
#endif
