// The engine's fast forms against the standard functions, and its vector paths against the
// forms they stand for: same bits where the operations are the same, ulps where they differ.

#include "core/engine/Avx2.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/DetecteurHilbert.h"
#include "core/engine/FiltreSvf.h"
#include "core/engine/InterpolationSinc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793238462643383280;

struct Alea
{
    uint32_t x = 2463534242u;
    double suivant (double lo, double hi)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return lo + (hi - lo) * (x / 4294967296.0);
    }
};
} // namespace

TEST (CalculRapide, SinusCosinusEtPlancher)
{
    Alea alea;
    double pire = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double tours = alea.suivant (-3.0, 3.0);
        double s, c;
        sinCosTour (tours, s, c);
        pire = std::max ({ pire, std::abs (s - std::sin (2.0 * pi * tours)), std::abs (c - std::cos (2.0 * pi * tours)) });
        ASSERT_EQ (plancher (tours), std::floor (tours)) << tours;
    }
    EXPECT_LT (pire, 4.0e-15);   // the argument 2 pi x itself rounds at about 1e-15 for |x| near 3
    for (double x : { 0.0, -0.0, 1.0, -1.0, 4503599627370497.0, -1.0e300, 0.9999999999999999 })
        EXPECT_EQ (plancher (x), std::floor (x)) << x;
    EXPECT_TRUE (std::isnan (plancher (std::nan (""))));
    EXPECT_EQ (sinTour (0.25), 1.0);
    EXPECT_EQ (cosTour (0.0), 1.0);
}

// Phases and delays that no finite rate gives (NaN, infinities, beyond 2^31) still read inside
// the sine and sinc tables: the non-finite give NaN, the huge finite a point on the circle.
TEST (CalculRapide, PhasesNonFiniesLisentDansLesTables)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), infini = std::numeric_limits<double>::infinity();
    for (const double tours : { nan, infini, -infini })
    {
        double s, c;
        sinCosTour (tours, s, c);
        EXPECT_TRUE (std::isnan (s) && std::isnan (c)) << tours;
    }
    for (const double tours : { 1.0e300, -1.0e300, std::numeric_limits<double>::max(), 3.0e9, -2147483648.5 })
    {
        double s, c;
        sinCosTour (tours, s, c);
        EXPECT_NEAR (s * s + c * c, 1.0, 1.0e-12) << tours;
    }
#if SIRVANE_CALCUL_SSE2
    for (const double tours : { nan, infini, -infini, 1.0e300, 3.0e9, -3.0e9 })
    {
        __m128d s, c;
        sinCosTourPaire (_mm_set_pd (0.25, tours), s, c);
        EXPECT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (s, s)), 1.0) << tours;
        EXPECT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (c, c)), cosTour (0.25)) << tours;
        if (! std::isfinite (tours))
        {
            EXPECT_TRUE (std::isnan (_mm_cvtsd_f64 (s)) && std::isnan (_mm_cvtsd_f64 (c))) << tours;
        }
    }
#endif

    std::vector<double> table (lignesTableSinc * tapsSinc), ecarts ((lignesTableSinc - 1) * tapsSinc);
    remplirTableSinc (table.data());
    remplirEcartsSinc (table.data(), ecarts.data());
    const std::vector<float> ligne (1024, 0.5f);
    for (const double retard : { nan, infini, -infini, -20.5, 1.0e300, 4.0e9 })
    {
        const auto l = sinc::situer (100, retard);
        EXPECT_TRUE (l.ligne >= 0 && l.ligne < lignesTableSinc - 1) << retard;
        EXPECT_TRUE (std::isfinite (lireSincMono (ligne.data(), 1023, 100, retard, table.data(), ecarts.data()))) << retard;
    }
}

TEST (CalculRapide, ArcSinusEtPuissanceDeDeux)
{
    Alea alea;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = alea.suivant (-0.97, 0.97);
        const double a = std::asin (x);
        ASSERT_NEAR (asinRapide (x), a, 2.5e-16 * std::abs (a) + 1e-300) << x;
        const double y = alea.suivant (-10.0, 10.0);
        const double p = std::exp2 (y);
        ASSERT_NEAR (exp2Rapide (y), p, 4.5e-16 * p) << y;
    }
    EXPECT_EQ (asinRapide (0.5), std::asin (0.5));
    EXPECT_EQ (exp2Rapide (0.0), 1.0);
    EXPECT_EQ (exp2Rapide (-3.0), 0.125);
    EXPECT_EQ (exp2Rapide (2000.0), std::exp2 (2000.0));
}

#if SIRVANE_CALCUL_SSE2
TEST (CalculRapide, FormesAPaireEgalesAuxFormesSimples)
{
    Alea alea;
    for (int i = 0; i < 50000; ++i)
    {
        const double t0 = alea.suivant (-2.0, 2.0), t1 = alea.suivant (-2.0, 2.0);
        __m128d s, c;
        sinCosTourPaire (_mm_set_pd (t1, t0), s, c);
        double s0, c0, s1, c1;
        sinCosTour (t0, s0, c0);
        sinCosTour (t1, s1, c1);
        ASSERT_EQ (_mm_cvtsd_f64 (s), s0);
        ASSERT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (s, s)), s1);
        ASSERT_EQ (_mm_cvtsd_f64 (c), c0);
        ASSERT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (c, c)), c1);

        const double a0 = alea.suivant (-0.97, 0.97), a1 = alea.suivant (-0.97, 0.97);
        const __m128d a = asinPaire (_mm_set_pd (a1, a0));
        ASSERT_EQ (_mm_cvtsd_f64 (a), asinRapide (a0)) << a0;
        ASSERT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (a, a)), asinRapide (a1)) << a1;

        const double e0 = alea.suivant (-5.0, 5.0), e1 = alea.suivant (-5.0, 5.0);
        const __m128d e = exp2Paire (_mm_set_pd (e1, e0));
        ASSERT_EQ (_mm_cvtsd_f64 (e), exp2Rapide (e0)) << e0;
        ASSERT_EQ (_mm_cvtsd_f64 (_mm_unpackhi_pd (e, e)), exp2Rapide (e1)) << e1;
    }
}
#endif

TEST (CalculRapide, DetecteursEnPaireEgauxAuDetecteurSimple)
{
    // The engine's paired layout against the plain single detector, left and right, mono
    // samples on the way (left only), over a signal that decays into the flush range.
    Alea alea;
    EtatHilbert gauche, droite;
    PaireHilbert paire;
    for (int i = 0; i < 20000; ++i)
    {
        const double amplitude = i < 10000 ? 1.0 : std::pow (10.0, -(i - 10000) * 0.01);
        const double xG = amplitude * alea.suivant (-1.0, 1.0), xD = amplitude * alea.suivant (-1.0, 1.0);
        if (i % 7 == 3)
        {
            ASSERT_EQ (hilbertGauche (paire, xG), hilbertPuissance (gauche, xG)) << i;
            continue;
        }
        double pG, pD;
        hilbertPaire (paire, xG, xD, pG, pD);
        ASSERT_EQ (pG, hilbertPuissance (gauche, xG)) << i;
        ASSERT_EQ (pD, hilbertPuissance (droite, xD)) << i;
    }
    EXPECT_EQ (paire.sorties[3][0][0], gauche.chaineA[14]);
}

TEST (CalculRapide, DetecteurMesureLaPuissanceDUnSinus)
{
    // The two chains are 90 degrees apart over the band: the power of a sine of amplitude A
    // is A^2 with little ripple, which is what the level guard needs.
    const double fs = 48000.0;
    for (double f : { 50.0, 200.0, 1000.0, 5000.0, 15000.0, 20000.0 })
    {
        EtatHilbert etat;
        double minimum = 1e9, maximum = 0.0;
        for (int n = 0; n < 48000; ++n)
        {
            const double p = hilbertPuissance (etat, 0.5 * std::sin (2.0 * pi * f * n / fs));
            if (n > 24000)
            {
                minimum = std::min (minimum, p);
                maximum = std::max (maximum, p);
            }
        }
        EXPECT_NEAR (std::sqrt (minimum), 0.5, 0.5 * 0.01) << f << " Hz";
        EXPECT_NEAR (std::sqrt (maximum), 0.5, 0.5 * 0.01) << f << " Hz";
    }
}

TEST (CalculRapide, CoupesStereoEgalesAuxFiltresSimples)
{
    Alea alea;
    CoefficientsSvf bas, haut;
    svfCoefficients (bas, std::tan (pi * 80.0 / 48000.0));
    svfCoefficients (haut, std::tan (pi * 9000.0 / 48000.0));
    EtatSvf etatsBas[2], etatsHaut[2], basG, basD, hautG, hautD;
    for (int i = 0; i < 20000; ++i)
    {
        double g = alea.suivant (-1.0, 1.0), d = alea.suivant (-1.0, 1.0);
        const double attenduG = svfPasseBas (hautG, haut, svfPasseHaut (basG, bas, g));
        const double attenduD = svfPasseBas (hautD, haut, svfPasseHaut (basD, bas, d));
        svfCoupesStereo (etatsBas, etatsHaut, bas, haut, g, d);
        ASSERT_EQ (g, attenduG) << i;
        ASSERT_EQ (d, attenduD) << i;
    }
}

TEST (CalculRapide, LecturesSincIdentiquesSurChaqueChemin)
{
    // SSE2, AVX2 and AVX-512 sum the same products in the same order.
    std::vector<double> table ((size_t) (lignesTableSinc * tapsSinc)), ecarts ((size_t) (512 * tapsSinc));
    remplirTableSinc (table.data());
    remplirEcartsSinc (table.data(), ecarts.data());
    Alea alea;
    std::vector<float> x (64);
    for (int essai = 0; essai < 2000; ++essai)
    {
        for (auto& v : x)
            v = (float) alea.suivant (-1.0, 1.0);
        const int ligne = (int) alea.suivant (0.0, 511.99);
        const double t = alea.suivant (0.0, 1.0);
        const double* t0 = table.data() + ligne * tapsSinc;
        const double* e = ecarts.data() + ligne * tapsSinc;

        double g, d;
        sinc::produitStereo (x.data(), t0, e, t, g, d);
        const double mono = sinc::produitMono (x.data(), t0, e, t);
#if SIRVANE_AVX2
        if (avx2Disponible)
        {
            double g2, d2;
            sinc::produitStereoAvx2 (x.data(), t0, e, t, g2, d2);
            ASSERT_EQ (g2, g);
            ASSERT_EQ (d2, d);
            ASSERT_EQ (sinc::produitMonoAvx2 (x.data(), t0, e, t), mono);
        }
        if (avx512Disponible)
        {
            double g3, d3;
            sinc::produitStereoAvx512 (x.data(), t0, e, t, g3, d3);
            ASSERT_EQ (g3, g);
            ASSERT_EQ (d3, d);
        }
#endif
    }
}
