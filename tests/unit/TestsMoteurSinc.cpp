#include "core/engine/InterpolationSinc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793238462643383280;

std::vector<double> table()
{
    std::vector<double> t ((size_t) (lignesTableSinc * tapsSinc));
    remplirTableSinc (t.data());
    return t;
}

std::vector<double> ecarts (const std::vector<double>& t)
{
    std::vector<double> e ((size_t) ((lignesTableSinc - 1) * tapsSinc));
    remplirEcartsSinc (t.data(), e.data());
    return e;
}

// The read in its plain form: taps j = 0..31 around the delay, rows interpolated linearly.
double lectureDirecte (const std::vector<float>& ligne, int32_t masque, int32_t ecriture, double retard,
                       const std::vector<double>& t)
{
    const int b = (int) retard;
    const double fraction = retard - b;
    if (fraction == 0.0)
        return ligne[(size_t) ((ecriture - b) & masque)];
    const int r = std::min ((int) (fraction * 512.0), 511);
    const double poids = fraction * 512.0 - r;
    double somme = 0.0;
    for (int j = 0; j < 32; ++j)
    {
        const double a = t[(size_t) (r * 32 + j)], c = t[(size_t) ((r + 1) * 32 + j)];
        somme += ligne[(size_t) ((ecriture - b - 16 + j) & masque)] * (a + (c - a) * poids);
    }
    return somme;
}
} // namespace

TEST (InterpolationSinc, BesselI0)
{
    // Against the integral (1/pi) * integral of exp (x cos t) over 0..pi.
    for (double x : { 0.0, 0.5, 3.0, 11.0, 20.0 })
    {
        const int n = 2000;
        double somme = 0.0;
        for (int i = 0; i < n; ++i)
            somme += std::exp (x * std::cos (pi * (i + 0.5) / n));
        const double attendu = somme / n;
        EXPECT_NEAR (besselI0 (x), attendu, 1.0e-13 * attendu) << x;
    }
}

TEST (InterpolationSinc, TableNormaliseeEtSymetrique)
{
    const auto t = table();
    for (int r = 0; r < lignesTableSinc; ++r)
    {
        double somme = 0.0;
        for (int j = 0; j < tapsSinc; ++j)
            somme += t[(size_t) (r * 32 + j)];
        EXPECT_NEAR (somme, 1.0, 1.0e-14) << "row " << r;
    }

    for (int j = 0; j < tapsSinc; ++j)
        EXPECT_NEAR (t[(size_t) j], j == 16 ? 1.0 : 0.0, 1.0e-15) << "row 0, column " << j;

    // Row 512 (a whole sample) is row 0 moved by one column.
    for (int j = 0; j < tapsSinc; ++j)
        EXPECT_NEAR (t[(size_t) (512 * 32 + j)], j == 15 ? 1.0 : 0.0, 1.0e-15) << "row 512, column " << j;

    // Fractions f and 1 - f mirror each other.
    for (int r = 1; r < 512; ++r)
        for (int j = 0; j < tapsSinc; ++j)
            EXPECT_NEAR (t[(size_t) (r * 32 + j)], t[(size_t) ((512 - r) * 32 + 31 - j)], 1.0e-15);
}

TEST (InterpolationSinc, LectureEgaleLaFormuleDirecte)
{
    const auto t = table();
    const auto e = ecarts (t);
    const int32_t masque = 1023;
    std::vector<float> ligne (1024);
    std::vector<float> stereo (2048);
    uint32_t x = 99;
    for (size_t i = 0; i < ligne.size(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        ligne[i] = (float) ((x >> 8) / 16777216.0 - 0.5);
        stereo[2 * i] = ligne[i];
        stereo[2 * i + 1] = -0.5f * ligne[i];
    }

    // Write positions that put the 32 taps inside the ring and across its end.
    for (int32_t ecriture : { 600, 40, 3, 1000, 0 })
        for (double retard : { 17.0, 17.25, 18.999, 100.5, 333.0001, 512.75, 959.3 })
        {
            const double attendu = lectureDirecte (ligne, masque, ecriture, retard, t);
            const double lue = lireSincMono (ligne.data(), masque, ecriture, retard, t.data(), e.data());
            EXPECT_NEAR (lue, attendu, 1.0e-15) << ecriture << ", " << retard;

            double g, d;
            lireSincStereo (stereo.data(), masque, ecriture, retard, t.data(), e.data(), g, d);
            EXPECT_EQ (g, lue) << "the left of a stereo read is the mono read";
            EXPECT_NEAR (d, -0.5 * lue, 1.0e-15);
        }

    // A whole delay reads the sample itself.
    EXPECT_EQ (lireSincMono (ligne.data(), masque, 600, 20.0, t.data(), e.data()), ligne[580]);
}

TEST (InterpolationSinc, RetardFractionnaireDUnSinus)
{
    // A sine read at a fractional delay must be the sine at that earlier time. The window's
    // ripple (beta 11) bounds the error near -110 dB through the audio band; it grows only
    // in the transition band near Nyquist.
    const auto t = table();
    const auto e = ecarts (t);
    const double fs = 48000.0;
    const int32_t masque = 4095;

    struct Cas { double frequence, tolerance; };
    for (const Cas c : { Cas { 100.0, 3.0e-6 }, Cas { 1000.0, 3.0e-6 }, Cas { 10000.0, 3.0e-6 },
                         Cas { 18000.0, 2.0e-5 } })
    {
        std::vector<float> ligne (4096);
        const int32_t ecriture = 3000;   // slot not yet written: sample n sits at ecriture - (ecriture - n)
        for (int32_t n = 0; n < 4096; ++n)
            ligne[(size_t) n] = (float) std::sin (2.0 * pi * c.frequence * n / fs);

        double pire = 0.0;
        for (double retard = 17.0; retard < 1500.0; retard += 7.3131)
        {
            const double lue = lireSincMono (ligne.data(), masque, ecriture, retard, t.data(), e.data());
            const double attendue = std::sin (2.0 * pi * c.frequence * (ecriture - retard) / fs);
            pire = std::max (pire, std::abs (lue - attendue));
        }
        EXPECT_LT (pire, c.tolerance) << c.frequence << " Hz";
    }
}
