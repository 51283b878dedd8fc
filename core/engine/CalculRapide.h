#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Fast forms of the transcendentals the sample loops need per sample, each within a few
    units in the last place of the standard functions (well inside 1e-12), so the engine
    computes the same laws at a fraction of the cost. Pure; any thread. */

namespace calculRapide
{
inline constexpr int taillesTableTrig = 1024;

inline constexpr int tailleTableExp2 = 64;

// sin and cos of 2 pi i / 1024 for i = 0..1024 (the last row repeats the first), and
// 2^(i / 64) for i = 0..63.
struct TableTrig
{
    double sinus[taillesTableTrig + 1];
    double cosinus[taillesTableTrig + 1];
    double puissances[tailleTableExp2];

    TableTrig() noexcept
    {
        for (int i = 0; i <= taillesTableTrig; ++i)
        {
            const double a = 6.283185307179586476925286766559 * i / taillesTableTrig;
            sinus[i] = std::sin (a);
            cosinus[i] = std::cos (a);
        }
        for (int i = 0; i < tailleTableExp2; ++i)
            puissances[i] = std::exp2 (i / (double) tailleTableExp2);
    }
};

/** The process-wide table; built on first use (thread-safe), which MoteurModulation::preparer
    forces so that the audio thread never builds it. */
inline const TableTrig& tableTrig() noexcept
{
    static const TableTrig table;
    return table;
}
} // namespace calculRapide

/** floor (x), exact, in a few instructions where the processor has no rounding instruction
    (the x86-64 baseline); beyond 2^52, where every double is whole, and for NaN, x itself. */
[[nodiscard]] inline double plancher (double x) noexcept
{
    if (! (std::abs (x) < 4503599627370496.0))
        return x;
    const double t = (double) (int64_t) x;
    return t > x ? t - 1.0 : t;
}

/** sin and cos of 2 pi x (x in cycles): the table entry below x rotated by the remainder,
    whose sine and cosine come from their Taylor series (remainder below 2 pi / 1024). */
inline void sinCosTour (double tours, double& sinus, double& cosinus) noexcept
{
    constexpr double pas = 6.283185307179586476925286766559 / calculRapide::taillesTableTrig;
    const auto& t = calculRapide::tableTrig();

    const double x = (tours - plancher (tours)) * calculRapide::taillesTableTrig;
    int i = (int) x;
    if (i > calculRapide::taillesTableTrig)   // x may round up to exactly 1024
        i = calculRapide::taillesTableTrig;
    const double d = (x - i) * pas;
    const double d2 = d * d;
    const double cd = 1.0 - d2 * (0.5 - d2 * (1.0 / 24.0 - d2 * (1.0 / 720.0)));
    const double sd = d * (1.0 - d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0 - d2 * (1.0 / 5040.0))));
    sinus = t.sinus[i] * cd + t.cosinus[i] * sd;
    cosinus = t.cosinus[i] * cd - t.sinus[i] * sd;
}

[[nodiscard]] inline double sinTour (double tours) noexcept
{
    double s, c;
    sinCosTour (tours, s, c);
    return s;
}

[[nodiscard]] inline double cosTour (double tours) noexcept
{
    double s, c;
    sinCosTour (tours, s, c);
    return c;
}

/** asin for |x| < 0.975 (the flanger's 0.97 bound), by fdlibm's rational approximation of
    (asin x - x) / x^3 (Sun Microsystems, freely distributable) and, above 0.5, its
    half-angle form; below one ulp of error. */
[[nodiscard]] inline double asinRapide (double x) noexcept
{
    constexpr double pS0 = 1.66666666666666657415e-01, pS1 = -3.25565818622400915405e-01,
                     pS2 = 2.01212532134862925881e-01, pS3 = -4.00555345006794114027e-02,
                     pS4 = 7.91534994289814532176e-04, pS5 = 3.47933107596021167570e-05,
                     qS1 = -2.40339491173441421878e+00, qS2 = 2.02094576023350569471e+00,
                     qS3 = -6.88283971605453293030e-01, qS4 = 7.70381505559019352791e-02;
    constexpr double pio2Lo = 6.12323399573676603587e-17, pio4Hi = 7.85398163397448278999e-01;

    auto rapport = [&] (double t)
    {
        const double p = t * (pS0 + t * (pS1 + t * (pS2 + t * (pS3 + t * (pS4 + t * pS5)))));
        const double q = 1.0 + t * (qS1 + t * (qS2 + t * (qS3 + t * qS4)));
        return p / q;
    };

    const double a = std::abs (x);
    if (! (a < 0.975))
        return std::asin (x);   // not reached by the engine; NaN included
    if (a < 0.5)
        return x + x * rapport (x * x);

    const double t = (1.0 - a) * 0.5;
    const double r = rapport (t);
    const double s = std::sqrt (t);
    // s split into a head with a short mantissa and a correction, as in the classic form.
    uint64_t bits;
    std::memcpy (&bits, &s, sizeof bits);
    bits &= 0xFFFFFFFF00000000ull;
    double w;
    std::memcpy (&w, &bits, sizeof w);
    const double c = (t - w * w) / (s + w);
    const double p = 2.0 * s * r - (pio2Lo - 2.0 * c);
    const double q = pio4Hi - 2.0 * w;
    const double resultat = pio4Hi - (p - q);
    return x < 0.0 ? -resultat : resultat;
}

/** 2^x: the table entry 2^(k / 64) for the nearest k, times the Taylor series of the
    remainder (below 1 / 128), times a power of two; within about 2 ulp. Beyond +-1000 and
    for NaN it defers to std::exp2. */
[[nodiscard]] inline double exp2Rapide (double x) noexcept
{
    if (! (std::abs (x) < 1000.0))
        return std::exp2 (x);

    // Round x * 64 to the nearest integer with the 1.5 x 2^52 trick (exact in this range).
    constexpr double decalage = 6755399441055744.0;
    const double t = x * calculRapide::tailleTableExp2;
    const double k = (t + decalage) - decalage;
    const double r = (t - k) * (0.693147180559945309417232121458 / calculRapide::tailleTableExp2);
    const double p = 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));

    const auto ki = (int64_t) k;
    const int64_t j = ki & (calculRapide::tailleTableExp2 - 1);
    const int64_t exposant = (ki - j) / calculRapide::tailleTableExp2;
    const uint64_t bits = (uint64_t) (exposant + 1023) << 52;
    double echelle;
    std::memcpy (&echelle, &bits, sizeof echelle);
    return echelle * (calculRapide::tableTrig().puissances[j] * p);
}
