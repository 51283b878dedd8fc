/*
 * Pins down the engine's stateless numeric helpers with tables of inputs that include NaN,
 * infinities and out-of-range indices, so each table records a function's clamps, fallbacks and
 * caps. The tempo-synced LFO rate rests on the cycle length in beats, and the nearest-division
 * search runs that mapping backwards, so the three tables must agree with one another. Only the
 * xorshift test carries state between calls, through the value it passes by reference.
 */
#include "core/engine/Balayages.h"
#include "core/engine/Borner.h"
#include "core/engine/CourbeDouce.h"
#include "core/engine/EcretageDoux.h"
#include "core/engine/FormesLfo.h"
#include "core/engine/PanoramiqueVoix.h"
#include "core/engine/Rythme.h"
#include "core/engine/Xorshift32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Non-finite inputs used throughout to check that each helper either falls back to a default or
// lets NaN through.
constexpr double pasUnNombre = std::numeric_limits<double>::quiet_NaN();
constexpr double infini = std::numeric_limits<double>::infinity();

// Builds a tempo-synced snapshot; `note` is a division index whose length in beats is listed in
// the TempsParCycle table.
InstantaneParametres synchro (double tempo, int note)
{
    InstantaneParametres s;
    s.sync = true;
    s.tempo = tempo;
    s.note = note;
    return s;
}

// Builds a snapshot with only the free rate set, leaving every other field at its default.
InstantaneParametres libre (float rate)
{
    InstantaneParametres s;
    s.rate = rate;
    return s;
}
} // namespace

TEST (FonctionsModulation, BornerRemplaceLeNonFiniParLeDefaut)
{
    struct Cas { double x, attendu; };
    // Non-finite inputs take the default 7 rather than a bound; finite ones are clamped to [0,
    // 10], with both bounds reachable exactly.
    const Cas cas[] = { { pasUnNombre, 7.0 }, { infini, 7.0 }, { -infini, 7.0 }, { 11.0, 10.0 }, { -1.0, 0.0 }, { 3.5, 3.5 },
                        { 10.0, 10.0 }, { 0.0, 0.0 } };
    for (const auto& c : cas)
        EXPECT_EQ (borner (c.x, 0.0, 10.0, 7.0), c.attendu) << c.x;
}

TEST (FonctionsModulation, FrequenceLfo)
{
    struct Cas { InstantaneParametres s; double tempsParMesure, attendu; const char* quoi; };
    // Example for the first row: note 7 lasts 2 beats and 120 BPM is 2 beats per second, so one
    // cycle per second gives 1 Hz.
    const Cas cas[] = {
        { synchro (120.0, 7), 4.0, 1.0, "1/2 at 120 BPM" },
        { synchro (120.0, 10), 4.0, 0.125, "4 bars" },
        { synchro (999.0, 0), 4.0, 40.0, "1/16 at 999 BPM is 66.6 Hz, capped" },
        { synchro (pasUnNombre, 7), 4.0, 1.0, "NaN tempo counts as 120" },
        { synchro (5.0, 7), 4.0, 20.0 / 60.0 / 2.0, "tempo clamped to 20" },
        { synchro (20.0, 10), 32.0, 20.0 / 60.0 / 128.0, "slowest: 4 bars of 32 at 20 BPM" },
        { synchro (120.0, 8), 3.0, 2.0 / 3.0, "1 bar of 3/4" },
        { libre (0.01f), 4.0, 0.02, "free rate floor" },
        { libre (std::numeric_limits<float>::infinity()), 4.0, 0.8, "infinite rate" },
        { libre (12.0f), 4.0, 10.0, "free rate ceiling" },
        { libre (0.8f), 4.0, (double) 0.8f, "the float rate, widened" },
    };
    for (const auto& c : cas)
        EXPECT_NEAR (frequenceLfo (c.s, c.tempsParMesure), c.attendu, 1.0e-12) << c.quoi;
}

TEST (FonctionsModulation, TempsParCycle)
{
    struct Cas { int note; double tempsParMesure, attendu; };
    // Notes 0 to 10 map to cycle lengths in beats, from 0.25 up to 16; note 8 is one bar and notes
    // 9 and 10 are multiples of it.
    const Cas cas[] = {
        { 0, 4.0, 0.25 }, { 1, 4.0, 1.0 / 3.0 }, { 2, 4.0, 0.5 }, { 3, 4.0, 0.75 }, { 4, 4.0, 2.0 / 3.0 },
        { 5, 4.0, 1.0 }, { 6, 4.0, 1.5 }, { 7, 4.0, 2.0 }, { 8, 4.0, 4.0 }, { 9, 4.0, 8.0 }, { 10, 4.0, 16.0 },
        { 8, 0.25, 4.0 },   // not above 0.25: a bar of 4
        { 9, 40.0, 64.0 },  // capped at 32
        { -3, 4.0, 0.25 }, { 12, 3.0, 12.0 }, { 8, pasUnNombre, 4.0 }, { 8, infini, 4.0 }, { 7, 7.0, 2.0 }, { 8, 3.5, 3.5 },
    };
    for (const auto& c : cas)
        EXPECT_EQ (tempsParCycle (c.note, c.tempsParMesure), c.attendu) << c.note << " / " << c.tempsParMesure;
}

TEST (FonctionsModulation, DivisionProche)
{
    // 1 Hz at 120 BPM is a 2-beat cycle, which the table above lists as note 7.
    EXPECT_EQ (divisionProche (1.0, 120.0, 4.0), 7);
    EXPECT_EQ (divisionProche (2.0, 120.0, 4.0), 5);
    EXPECT_EQ (divisionProche (0.5, 120.0, 4.0), 8);
    // An infinite frequency is searched as if it were 0.8 Hz, the same fallback frequencyLfo uses
    // for a free rate.
    EXPECT_EQ (divisionProche (infini, 120.0, 4.0), divisionProche (0.8, 120.0, 4.0));
    EXPECT_EQ (divisionProche (6.0, 120.0, 4.0), 1);   // "1/8T" is exact, beats the penalty
    EXPECT_EQ (divisionProche (5.0, 120.0, 4.0), 2);   // nearer "1/8T" in log, but the penalty sends it to "1/8"
    // A bar of 2 makes "1 bar" equal to "1/2": the lower index wins the tie.
    EXPECT_EQ (divisionProche (1.0, 120.0, 2.0), 7);
    EXPECT_EQ (divisionProche (1.0, pasUnNombre, 4.0), 7);
}

TEST (FonctionsModulation, Balayages)
{
    // At a sweep value of 0.5 the phaser sits at 700 Hz whatever the depth, including depth 0.
    EXPECT_DOUBLE_EQ (frequencePhaser (0.5, 1.0), 700.0);
    EXPECT_DOUBLE_EQ (frequencePhaser (0.5, 0.3), 700.0);
    EXPECT_DOUBLE_EQ (frequencePhaser (0.0, 0.0), 700.0);
    // Full depth reaches three octaves either side of 700 Hz (5600 = 700 x 8, 87.5 = 700 / 8); a
    // depth of 7 gives the same result as 1, so depth is capped at 1.
    EXPECT_DOUBLE_EQ (frequencePhaser (2.0, 1.0), 5600.0);
    EXPECT_DOUBLE_EQ (frequencePhaser (0.0, 1.0), 87.5);
    EXPECT_DOUBLE_EQ (frequencePhaser (1.0, 7.0), 5600.0);
    EXPECT_TRUE (std::isnan (frequencePhaser (pasUnNombre, 1.0)));
    EXPECT_TRUE (std::isnan (frequencePhaser (0.2, pasUnNombre)));

    // The flanger's delay centre is 1.9027 ms and depth 0 holds it there; full depth spans about
    // 0.4 to 9.05 ms.
    EXPECT_DOUBLE_EQ (retardFlanger (0.5, 1.0), 1.9027);
    EXPECT_DOUBLE_EQ (retardFlanger (0.9, 0.0), 1.9027);
    EXPECT_NEAR (retardFlanger (0.0, 1.0), 0.39999, 1.0e-5);
    EXPECT_NEAR (retardFlanger (1.0, 1.0), 9.0508, 1.0e-4);
    // Sweep values below 0 are clamped to 0, while NaN still comes back as NaN.
    EXPECT_DOUBLE_EQ (retardFlanger (-3.0, 1.0), retardFlanger (0.0, 1.0));
    EXPECT_TRUE (std::isnan (retardFlanger (pasUnNombre, 0.5)));
}

TEST (FonctionsModulation, FormesLfo)
{
    struct Cas { double phase, triangle, cosinus, sinus; };
    // Phases are in cycles: the triangle and cosine run from 0 to 1 and the sine from -1 to 1;
    // rows at 1.25 and -0.25 check that whole cycles wrap.
    const Cas cas[] = { { 0.0, 0.5, 0.0, 0.0 }, { 0.25, 1.0, 0.5, 1.0 }, { 0.5, 0.5, 1.0, 0.0 },
                        { 0.75, 0.0, 0.5, -1.0 }, { 1.25, 1.0, 0.5, 1.0 }, { -0.25, 0.0, 0.5, -1.0 } };
    for (const auto& c : cas)
    {
        EXPECT_NEAR (lfoTriangleDoux (c.phase), c.triangle, 1.0e-12) << c.phase;
        EXPECT_NEAR (lfoCosinus (c.phase), c.cosinus, 1.0e-12) << c.phase;
        EXPECT_NEAR (lfoSinus (c.phase), c.sinus, 1.0e-12) << c.phase;
    }

    // The rounded triangle: close to a triangle in the middle, rounded at the turns.
    EXPECT_NEAR (lfoTriangleDoux (0.125), 0.5 + std::asin (0.97 * std::sin (2.0 * 3.141592653589793 * 0.125)) / (2.0 * std::asin (0.97)), 1e-15);
    // Scans one cycle in steps of 0.001 to check that the rounded triangle never leaves [0, 1]
    // beyond rounding.
    double maximum = 0.0, minimum = 1.0;
    for (int i = 0; i <= 1000; ++i)
    {
        maximum = std::max (maximum, lfoTriangleDoux (i / 1000.0));
        minimum = std::min (minimum, lfoTriangleDoux (i / 1000.0));
    }
    EXPECT_LE (maximum, 1.0 + 1.0e-15);
    EXPECT_GE (minimum, -1.0e-15);
}

TEST (FonctionsModulation, PanoramiqueVoix)
{
    struct Cas { int voix, nombre; double pan; };
    // Voice v of n sits at -1 + 2v / (n - 1), e.g. voice 3 of 4 at 1/3; a single voice, a zero
    // count and a voice index outside 0..n-1 all give the centre.
    const Cas cas[] = { { 0, 1, 0.0 }, { 1, 2, 1.0 }, { 0, 2, -1.0 }, { 2, 3, 0.0 }, { 3, 4, 1.0 / 3.0 },
                        { 2, 4, -1.0 / 3.0 }, { 4, 4, 0.0 }, { 0, 9, -1.0 }, { 3, 9, 1.0 / 3.0 }, { -1, 4, 0.0 },
                        { 1, 0, 0.0 }, { 2, 2, 0.0 } };
    for (const auto& c : cas)
        EXPECT_EQ (panoramiqueVoix (c.voix, c.nombre), c.pan) << c.voix << " of " << c.nombre;
}

TEST (FonctionsModulation, EcretageDouxContinuEtBorne)
{
    // Below the 0.9 knee the clip returns its input exactly, in both signs.
    EXPECT_EQ (ecretageDoux (0.9), 0.9);
    EXPECT_EQ (ecretageDoux (-0.9), -0.9);
    EXPECT_EQ (ecretageDoux (0.3), 0.3);
    EXPECT_NEAR (ecretageDoux (-5.0), -0.988553, 1.0e-6);
    EXPECT_TRUE (std::isnan (ecretageDoux (pasUnNombre)));
    // Infinity maps to the 0.988553 ceiling, while NaN is passed through unchanged.
    EXPECT_NEAR (ecretageDoux (infini), 0.988553, 1.0e-12);

    // Slope 1 at the knee on both sides, monotonic, never beyond the ceiling.
    const double h = 1.0e-7;
    // A forward difference just above the knee checks that the slope stays 1, so the curve has no
    // corner there.
    EXPECT_NEAR ((ecretageDoux (0.9 + h) - ecretageDoux (0.9)) / h, 1.0, 1.0e-5);
    double precedent = ecretageDoux (0.0);
    // Walks from 0 to 20 in steps of 0.005, checking that the curve never decreases, stays under
    // the ceiling and is exactly odd.
    for (int i = 1; i <= 4000; ++i)
    {
        const double y = ecretageDoux (i * 0.005);
        EXPECT_GE (y, precedent);
        EXPECT_LE (std::abs (y), 0.988553);
        EXPECT_EQ (ecretageDoux (-i * 0.005), -y);
        precedent = y;
    }
}

TEST (FonctionsModulation, CourbeDouce)
{
    EXPECT_EQ (courbeDouce (0.0), 0.0);
    EXPECT_EQ (courbeDouce (0.5), 0.5);
    EXPECT_EQ (courbeDouce (1.0), 1.0);
    EXPECT_NEAR (courbeDouce (0.25) + courbeDouce (0.75), 1.0, 1.0e-15);
}

TEST (FonctionsModulation, Xorshift32)
{
    // The state is updated in place and the new state is also returned, so the second call
    // continues from the first.
    uint32_t etat = 1;
    EXPECT_EQ (xorshift32 (etat), 270369u);
    EXPECT_EQ (etat, 270369u);
    EXPECT_EQ (xorshift32 (etat), 67634689u);
    uint32_t zero = 0;
    // Zero is a fixed point, so a zero seed would keep producing zero.
    EXPECT_EQ (xorshift32 (zero), 0u);
}
