/*
 * Exercises the whole MoteurModulation in each of its four modes: preparation and delay-line
 * sizing, blocks that must be ignored, peak bounds under extreme settings, non-finite samples,
 * silence, tails, dry pass-through, determinism after a reset and the absence of allocation while
 * processing. Most tests build an engine with moteurPret, render a generated signal through rendre
 * in fixed-size blocks, then read the engine's smoothed values, voice values, level guard or delay
 * lines. The voice tests step one sample per block so that each voice value can be compared with
 * its law at a known LFO phase. Mode indices follow nomsDesModes: 0 Chorus, 1 Flanger, 2 Phaser, 3
 * Doubler.
 */
#include "CompteurAllocations.h"
#include "OutilsMoteur.h"

#include "core/engine/Balayages.h"
#include "core/engine/FormesLfo.h"
#include "core/engine/TablesVoix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>

using namespace outilsMoteur;

namespace
{
// Indexed by mode number to name the parameterised test cases and failure messages; the order must
// match modeDIndice.
const char* const nomsDesModes[] = { "Chorus", "Flanger", "Phaser", "Doubler" };

std::unique_ptr<MoteurModulation> moteurPret (double fs)
{
    auto m = std::make_unique<MoteurModulation>();
    m->preparer (fs);
    return m;
}

// Everything turned up: the settings most likely to blow up or clip.
InstantaneParametres extremes (int mode, float reinjection, float mix)
{
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    s.depth = 100.0f;
    s.feedback = reinjection;
    s.voix = 4;
    s.detune = 50.0f;
    // A 3 ms chorus delay together with full depth and the highest rate gives the sweep the least
    // room.
    s.delaiChorus = 3.0f;
    s.delaiDoubler = 40.0f;
    s.largeur = 100.0f;
    // 20000 Hz is the high cut's Off end and 20 Hz is the low cut's, so neither filter limits the
    // peaks being measured.
    s.coupeHaut = 20000.0f;
    s.coupeBas = 20.0f;
    s.mix = mix;
    s.sortie = 12.0f;
    s.rate = 10.0f;
    return s;
}

// The mix law's ceiling for a full-scale input: the dry gain plus the wet gain times the
// soft clip's limit, times the output gain.
double plafond (int mode, double melange, double gainSortie)
{
    // Chorus and Doubler mix with an equal-power law and the other two modes with a linear one.
    // Example: Chorus at mix 0.5 and +12 dB gives 3.981 x (0.7071 + 0.7071 x 0.988553) = 5.598.
    const bool puissance = mode == 0 || mode == 3;
    const double sec = puissance ? std::cos (melange * pi / 2.0) : 1.0 - melange;
    const double effet = puissance ? std::sin (melange * pi / 2.0) : melange;
    return gainSortie * (sec + effet * 0.988553);
}

bool memesBits (float a, float b)
{
    // Compares bit patterns, so identical NaNs count as equal and +0 differs from -0, which ==
    // would not give.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (MoteurPreparation, FrequenceInvalideEtTaillesDeLigne)
{
    struct Cas { double fs, attendue; int taille; };
    // Zero, NaN, negative and infinite rates all fall back to 48 kHz. Line lengths are powers of
    // two that grow with the rate: 1024 at 8 kHz, 4096 at 44.1 and 48 kHz, 8192 at 96 kHz.
    const Cas cas[] = { { 0.0, 48000.0, 4096 }, { std::nan (""), 48000.0, 4096 }, { -44100.0, 48000.0, 4096 },
                        { std::numeric_limits<double>::infinity(), 48000.0, 4096 }, { 8000.0, 8000.0, 1024 },
                        { 22050.0, 22050.0, 2048 }, { 44100.0, 44100.0, 4096 }, { 96000.0, 96000.0, 8192 },
                        { 192000.0, 192000.0, 16384 } };
    for (const auto& c : cas)
    {
        MoteurModulation m;
        m.preparer (c.fs);
        EXPECT_EQ (m.frequenceEchantillonnage(), c.attendue) << c.fs;
        EXPECT_EQ (m.lignes().taille(), c.taille) << c.fs;
        // The stereo line holds two samples per frame, interleaved; MonoCentreLesVoix reads the
        // right channel at its odd indices.
        EXPECT_EQ (m.lignes().ligneStereo().size(), (size_t) (2 * c.taille));
        EXPECT_EQ (m.lignes().ligneFlanger (1).size(), (size_t) c.taille);
    }
}

// The sizing alone, at rates whose lines no machine could hold: bounded at 2^30 frames.
TEST (MoteurPreparation, TailleDeLigneBornee)
{
    // The size is only computed, never allocated: 768 kHz needs 2^16 frames, 4 GHz needs 2^29, and
    // anything from 7 GHz up stops at the 2^30 cap.
    for (const auto& [fs, taille] : { std::pair { 768000.0, 1 << 16 }, { 4.0e9, 1 << 29 }, { 7.0e9, 1 << 30 },
                                      { 1.0e12, 1 << 30 }, { 1.0e300, 1 << 30 } })
    {
        EXPECT_EQ (LignesRetard::tailleLigne (fs), taille) << fs;
    }
}

TEST (MoteurPreparation, BlocsIgnores)
{
    auto signal = sinus (64, 1000.0, 48000.0);
    const auto original = signal.gauche;
    float* canaux[2] = { signal.gauche.data(), signal.droite.data() };
    const InstantaneParametres s;

    // An engine that was never prepared must leave the buffer alone.
    MoteurModulation nonPrepare;
    nonPrepare.traiterBloc (canaux, 2, 64, s, nullptr);
    EXPECT_EQ (signal.gauche, original);

    auto m = moteurPret (48000.0);
    // A zero or negative sample count, a null channel array and a null left channel are each
    // ignored without touching the data.
    m->traiterBloc (canaux, 2, 0, s, nullptr);
    m->traiterBloc (canaux, 2, -5, s, nullptr);
    m->traiterBloc (nullptr, 2, 64, s, nullptr);
    float* sansGauche[2] = { nullptr, signal.droite.data() };
    m->traiterBloc (sansGauche, 2, 64, s, nullptr);
    EXPECT_EQ (signal.gauche, original);
}

//==============================================================================
class MoteurParModeEtFrequence : public ::testing::TestWithParam<std::tuple<int, double>>
{
};

TEST_P (MoteurParModeEtFrequence, SinusPleineEchelleFiniEtBorne)
{
    const auto [mode, fs] = GetParam();
    struct Variante { float reinjection, mix; bool stereo; };
    // Feedback at both extremes, full and half mix, stereo and mono: four runs per mode and rate.
    for (const auto v : { Variante { 95.0f, 100.0f, true }, Variante { -95.0f, 50.0f, true },
                          Variante { 95.0f, 100.0f, false }, Variante { -95.0f, 50.0f, false } })
    {
        auto m = moteurPret (fs);
        const auto s = extremes (mode, v.reinjection, v.mix);
        auto signal = sinus ((size_t) (0.25 * fs), 1000.0, fs, 1.0);
        rendre (*m, signal, s, 512, v.stereo);

        // The +1e-6 allows for float rounding above the mix law's ceiling at +12 dB.
        const double limite = plafond (mode, v.mix / 100.0, std::pow (10.0, 12.0 / 20.0)) + 1.0e-6;
        for (const auto* canal : { &signal.gauche, &signal.droite })
        {
            // In mono only the left channel is processed, so the right channel is left out of the
            // checks.
            if (canal == &signal.droite && ! v.stereo)
                continue;
            for (float y : *canal)
                ASSERT_TRUE (std::isfinite (y));
            EXPECT_LE (crete (*canal), limite) << "feedback " << v.reinjection << ", mix " << v.mix;
            // The second half must still carry signal, so the bound cannot be met by muting the
            // output.
            EXPECT_GT (crete (*canal, signal.taille() / 2), 0.1f) << "the effect must still sound";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, MoteurParModeEtFrequence,
                          ::testing::Combine (::testing::Values (0, 1, 2, 3),
                                              ::testing::Values (44100.0, 48000.0, 96000.0)),
                          [] (const auto& cas)
                          {
                              // Names the cases by mode and rate, such as Chorus_44100.
                              return std::string (nomsDesModes[std::get<0> (cas.param)]) + "_"
                                     + std::to_string ((int) std::get<1> (cas.param));
                          });

//==============================================================================
class MoteurParMode : public ::testing::TestWithParam<int>
{
};

TEST_P (MoteurParMode, EchantillonsNonFinisPassentAuSecSansSalirLEtat)
{
    const int mode = GetParam();
    const double fs = 48000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Defaut { size_t position; float gauche, droite; };
    // NaN and infinities on one or both channels, including two faulty frames in a row.
    const Defaut defauts[] = { { 700, nan, 0.25f }, { 701, nan, nan }, { 3000, inf, -inf }, { 3001, 0.1f, inf },
                               { 9000, -inf, nan } };

    for (bool stereo : { true, false })
    {
        auto s = extremes (mode, 90.0f, 50.0f);
        s.sortie = 0.0f;
        auto propre = sinus (24000, 440.0, fs);
        auto sale = propre;
        for (const auto& d : defauts)
        {
            sale.gauche[d.position] = d.gauche;
            sale.droite[d.position] = d.droite;
            // The clean run gets zeros where the faulty one has non-finite values, so both engines
            // should process the same finite input.
            propre.gauche[d.position] = std::isfinite (d.gauche) ? d.gauche : 0.0f;
            propre.droite[d.position] = std::isfinite (d.droite) ? d.droite : 0.0f;
        }

        auto a = moteurPret (fs);
        auto b = moteurPret (fs);
        rendre (*a, sale, s, 480, stereo);
        rendre (*b, propre, s, 480, stereo);

        // The engine saw zeros in both runs: everything but the dry term at the faulty
        // samples is the same to the bit, and the faulty samples come out non-finite.
        for (size_t i = 0; i < sale.taille(); ++i)
        {
            const Defaut* d = nullptr;
            for (const auto& x : defauts)
                if (x.position == i)
                    d = &x;

            const bool gaucheSale = d != nullptr && ! std::isfinite (d->gauche);
            if (gaucheSale)
            {
                EXPECT_FALSE (std::isfinite (sale.gauche[i])) << i;
            }
            else
            {
                ASSERT_TRUE (memesBits (sale.gauche[i], propre.gauche[i])) << "left " << i << " stereo " << stereo;
            }

            if (! stereo)
                continue;
            const bool droiteSale = d != nullptr && ! std::isfinite (d->droite);
            if (droiteSale)
            {
                EXPECT_FALSE (std::isfinite (sale.droite[i])) << i;
            }
            else
            {
                ASSERT_TRUE (memesBits (sale.droite[i], propre.droite[i])) << "right " << i;
            }
        }
        // A NaN sample comes back as NaN, not as another non-finite value.
        EXPECT_TRUE (std::isnan (sale.gauche[700]));   // a NaN repeats as NaN

        // No state variable and no delay-line sample may have picked up the non-finite input.
        a->pourChaqueEtat ([] (double x) { ASSERT_TRUE (std::isfinite (x)); });
        for (float v : a->lignes().ligneStereo())
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST_P (MoteurParMode, SilenceResteSilencieux)
{
    const int mode = GetParam();
    auto m = moteurPret (48000.0);
    Stereo silence (48000);
    // Full depth with 95 % feedback must still give exact zeros on a silent input, with no
    // self-oscillation or offset.
    rendre (*m, silence, extremes (mode, 95.0f, 50.0f), 512);
    EXPECT_EQ (crete (silence.gauche), 0.0f);
    EXPECT_EQ (crete (silence.droite), 0.0f);
}

TEST_P (MoteurParMode, ApresUnPassageFortLaQueueRetombeAZeroExact)
{
    const int mode = GetParam();
    const double fs = 48000.0;
    auto m = moteurPret (fs);
    const auto s = extremes (mode, 95.0f, 100.0f);

    // 0.3 s of loud noise, then 4 s of silence; only the last 0.5 s must be exactly zero.
    auto fort = bruit (14400, 0.9);
    rendre (*m, fort, s, 512);
    Stereo silence ((size_t) (4.0 * fs));
    rendre (*m, silence, s, 512);

    const size_t fin = silence.taille() - (size_t) (0.5 * fs);
    EXPECT_EQ (crete (silence.gauche, fin), 0.0f);
    EXPECT_EQ (crete (silence.droite, fin), 0.0f);

    // No state left in the denormal range: the flush below 1e-30 keeps them clear without
    // the FPU's flush-to-zero mode (these tests run without it).
    m->pourChaqueEtat ([] (double x) { ASSERT_TRUE (x == 0.0 || std::abs (x) >= 1.0e-30) << x; });
}

TEST_P (MoteurParMode, MelangeNulRendLeSecExactement)
{
    const int mode = GetParam();
    for (bool stereo : { true, false })
    {
        auto m = moteurPret (44100.0);
        auto s = extremes (mode, 95.0f, 0.0f);
        s.sortie = 0.0f;
        auto signal = bruit (20000, 0.8);
        const auto entree = signal;
        // At mix 0 the output must equal the input bit for bit, including in mono.
        rendre (*m, signal, s, 300, stereo);
        EXPECT_EQ (signal.gauche, entree.gauche);
        if (stereo)
        {
            EXPECT_EQ (signal.droite, entree.droite);
        }

        // An output gain then scales the dry signal and nothing else.
        auto attenue = moteurPret (44100.0);
        // -12 dB is a gain of 10^(-12/20) = 0.251189.
        s.sortie = -12.0f;
        auto signal2 = entree;
        rendre (*attenue, signal2, s, 300, stereo);
        const double g = std::pow (10.0, -12.0 / 20.0);
        EXPECT_NEAR (attenue->courantes().gainSortie, 0.251189, 1.0e-6);
        for (size_t i = 0; i < entree.taille(); ++i)
            ASSERT_EQ (signal2.gauche[i], (float) (entree.gauche[i] * g)) << i;
    }
}

TEST_P (MoteurParMode, MemesSortiesApresReinitialisation)
{
    const int mode = GetParam();
    auto m = moteurPret (48000.0);
    auto s = extremes (mode, 70.0f, 60.0f);
    s.sortie = 0.0f;
    s.rate = 3.0f;
    auto autre = s;
    // The second settings switch to the next mode and drop to 2 voices, so the sequence covers a
    // mode ramp and a voice fade-out.
    autre.mode = modeDIndice ((mode + 1) % 4);
    autre.voix = 2;

    const auto entree = bruit (24000, 0.5);
    auto rendreSequence = [&] (MoteurModulation& moteur)
    {
        auto premier = entree, second = entree;
        rendre (moteur, premier, s, 512);
        rendre (moteur, second, autre, 512);   // a mode change and a voice fade on the way
        return std::make_pair (premier, second);
    };

    const auto a = rendreSequence (*m);
    m->reinitialiser();
    const auto b = rendreSequence (*m);
    auto neuf = moteurPret (48000.0);
    const auto c = rendreSequence (*neuf);

    // A reset engine must match its own first run and an engine that was never used.
    EXPECT_EQ (a.first.gauche, b.first.gauche);
    EXPECT_EQ (a.second.droite, b.second.droite);
    EXPECT_EQ (a.second.gauche, c.second.gauche);
}

TEST_P (MoteurParMode, AucuneAllocationDansTraiterBloc)
{
    const int mode = GetParam();
    auto m = moteurPret (48000.0);
    auto s = extremes (mode, 80.0f, 50.0f);
    s.sync = true;
    s.note = 4;
    auto signal = bruit (4096, 0.5);
    // positionPpq starts at 3.3, advances 0.5 per block and jumps back to 0 at block 5, so a jump
    // in transport position is covered too.
    PositionTransport transport { true, true, 3.3, 3.0 };
    float* canaux[2] = { signal.gauche.data(), signal.droite.data() };

    // Counts allocations, frees and locks made while the object is in scope, which covers every
    // call below.
    CompteAllocations compte;
    for (int bloc = 0; bloc < 8; ++bloc)
    {
        // Each block changes mode, voice count and mix, and a one-channel call follows every
        // stereo one.
        s.mode = modeDIndice (bloc < 4 ? mode : (mode + 2) % 4);   // mode changes, fades of voices, a jump of position
        s.voix = 1 + bloc % 4;
        s.mix = 10.0f * (float) bloc;
        transport.positionPpq = bloc == 5 ? 0.0 : transport.positionPpq + 0.5;
        m->traiterBloc (canaux, 2, 512, s, &transport);
        m->traiterBloc (canaux, 1, 512, s, nullptr);
    }
    m->reinitialiser();
    m->traiterBloc (canaux, 2, 512, s, &transport);
    EXPECT_EQ (compte.allocations(), 0);
    EXPECT_EQ (compte.liberations(), 0);
    EXPECT_EQ (compte.verrous(), 0);
}

INSTANTIATE_TEST_SUITE_P (Modes, MoteurParMode, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& cas) { return std::string (nomsDesModes[cas.param]); });

//==============================================================================
TEST (MoteurVoix, AffichageDesVoix)
{
    const double fs = 48000.0;
    struct Cas { int mode; float attendu[4]; double tolerance; };
    // At depth 0 the display shows each voice's centre: delays in ms for Chorus and Flanger,
    // all-pass frequencies in Hz for the Phaser; the voices these modes do not use read 0.
    const Cas cas[] = {
        { 0, { 10.0f, 10.7f, 8.6f, 11.9f }, 1.0e-4 },           // depth 0: the centre delays, ms
        { 1, { 1.9027f, 1.9027f, 0.0f, 0.0f }, 1.0e-4 },        // depth 0: the flanger's centre, ms
        { 2, { 700.0f, 700.0f, 0.0f, 0.0f }, 1.0e-3 },          // depth 0: all-passes at 700 Hz
    };
    for (const auto& c : cas)
    {
        auto m = moteurPret (fs);
        auto s = reglages (c.mode);
        s.depth = 0.0f;
        s.voix = 4;
        s.rate = 2.5f;
        auto signal = sinus (2048, 300.0, fs);
        rendre (*m, signal, s, 512);
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR (m->affichageVoix[(size_t) v].load(), c.attendu[v], c.tolerance) << c.mode << " voice " << v;
        EXPECT_NEAR (m->affichageFrequence.load(), 2.5, 1.0e-6);
        // The display shows the clock's phase without wrapping it: 2048 x 2.5 / 48000 = 0.1067
        // cycles.
        EXPECT_EQ (m->affichagePhaseDouble.load(), m->horloge().phaseDouble());
        EXPECT_NEAR (m->affichagePhaseDouble.load(), 2048 * 2.5 / fs, 1.0e-6);
    }
}

TEST (MoteurVoix, RetardsEtFrequencesSuiventLesLois)
{
    // One sample per block: before it the phase is known, after it the engine's voice values
    // must be the pure laws at that phase.
    const double fs = 48000.0;
    for (int mode : { 0, 1, 2 })
    {
        auto m = moteurPret (fs);
        auto s = reglages (mode);
        s.depth = 100.0f;
        s.voix = 4;
        s.rate = 7.0f;
        s.largeur = 60.0f;
        s.delaiChorus = 10.0f;
        auto signal = sinus (7000, 500.0, fs);

        const double p = 1.0;
        // At depth 1 the chorus sweep is capped at 5 ms, which is 240 samples at 48 kHz.
        const double g = p * 5.0 * fs / 1000.0;
        double pireEcart = 0.0, maximumVoix0 = 0.0;
        for (size_t i = 0; i < signal.taille(); ++i)
        {
            const double phase = m->horloge().phase();
            float* canaux[2] = { signal.gauche.data() + i, signal.droite.data() + i };
            m->traiterBloc (canaux, 2, 1, s, nullptr);

            for (int v = 0; v < (mode == 0 ? 4 : 2); ++v)
            {
                double attendu = 0.0;
                if (mode == 0)
                {
                    // A 10 ms delay is 480 samples at 48 kHz; each voice offsets it by its
                    // variation.
                    const double base = (1.0 + variationsChorus[(size_t) v]) * 480.0;
                    const double d = 0.85 * std::max (base - 17.0, 0.0);
                    // A smooth minimum of d and g using an exponent of 8. Example for voice 0 with
                    // base 480: d = 0.85 x 463 = 393.55 and (240 / 393.55)^8 = 0.0191, so the
                    // sweep is 240 / 1.0191^(1/8) = 239.43.
                    const double balayage = d * g / std::pow (std::pow (d, 8.0) + std::pow (g, 8.0), 0.125);
                    attendu = base + balayage * lfoSinus (phasesChorus[(size_t) v] + phase);
                }
                else if (mode == 1)
                    attendu = retardFlanger (lfoTriangleDoux (phase + v * 0.6 * 0.5), p) * fs / 1000.0;
                else
                    attendu = frequencePhaser (lfoCosinus (phase + v * 0.6 * 0.5), p);
                // Relative error, so delays in samples and frequencies in Hz are judged on the
                // same scale.
                pireEcart = std::max (pireEcart, std::abs (m->valeurVoix (v) - attendu) / attendu);
            }
            maximumVoix0 = std::max (maximumVoix0, m->valeurVoix (0));
        }
        EXPECT_LT (pireEcart, 1.0e-12) << nomsDesModes[mode];
        if (mode == 0)
        {
            EXPECT_NEAR (maximumVoix0 - 480.0, 239.4, 0.05);   // a smooth minimum, slightly below G = 240
        }
    }
}

TEST (MoteurVoix, ChorusCourtLimiteLaProfondeur)
{
    // 3 ms at 44.1 kHz: 132.3 samples; the sweep is held to 0.85 x 115.3 = 98 samples and
    // never touches the 17-sample floor, however deep.
    const double fs = 44100.0;
    auto m = moteurPret (fs);
    auto s = reglages (0);
    s.depth = 100.0f;
    s.delaiChorus = 3.0f;
    s.rate = 10.0f;
    double minimum = 1e9, maximum = 0.0;
    // The same one-sample buffer is processed in place 5000 times; only the voice value is read.
    auto signal = sinus (1, 100.0, fs);
    for (int i = 0; i < 5000; ++i)
    {
        float* canaux[2] = { signal.gauche.data(), signal.droite.data() };
        m->traiterBloc (canaux, 2, 1, s, nullptr);
        minimum = std::min (minimum, m->valeurVoix (0));
        maximum = std::max (maximum, m->valeurVoix (0));
    }
    // The lowest delay is 132.3 - 98 = 34.3 samples, well above the 17-sample floor.
    EXPECT_GT (minimum, 17.0 + 15.0);
    EXPECT_NEAR (maximum - 132.3, 0.85 * 115.3, 0.5);
}

TEST (MoteurVoix, DoublerDeriveAutourDesRapports)
{
    const double fs = 48000.0;
    auto m = moteurPret (fs);
    auto s = reglages (3);
    s.voix = 4;
    s.delaiDoubler = 22.0f;
    s.detune = 12.0f;
    auto signal = bruit ((size_t) (2.0 * fs), 0.3);
    rendre (*m, signal, s, 1);

    // The drift limit is 0.12 ms per cent of detune plus 2 ms: 3.44 ms, which is 165.12 samples at
    // 48 kHz.
    const double limite = (0.12 * 12.0 + 2.0) * fs / 1000.0;   // 3.44 ms, 165.1 samples
    EXPECT_NEAR (limite, 165.12, 1.0e-9);
    // 22 ms is 1056 samples; each centre is a fraction of it, e.g. 654.72 = 0.62 x 1056.
    const double centres[4] = { 654.72, 1056.0, 855.36, 749.76 };
    for (int v = 0; v < 4; ++v)
    {
        // Each voice's drift limit is the smaller of 165.12 and 0.35 of its centre; for voice 0,
        // 0.35 x 654.72 = 229.15, so 165.12 applies.
        EXPECT_NEAR (m->voix().limiteDerive (v), std::min (limite, 0.35 * rapportsDoubler[(size_t) v] * 1056.0), 1e-9);
        EXPECT_LE (std::abs (m->valeurVoix (v) - centres[v]), m->voix().limiteDerive (v) + 1.0e-9) << v;
    }

    // Without detune the drifts stand still.
    auto fige = moteurPret (fs);
    s.detune = 0.0f;
    auto debut = bruit (4800, 0.3);
    rendre (*fige, debut, s, 512);
    // With detune 0, both the delay and the drift's progress must stay the same across a second
    // render.
    const double arret[2] = { fige->valeurVoix (0), fige->voix().derive (0).avancement };
    rendre (*fige, debut, s, 512);
    EXPECT_EQ (fige->valeurVoix (0), arret[0]);
    EXPECT_EQ (fige->voix().derive (0).avancement, arret[1]);
}

TEST (MoteurVoix, MonoCentreLesVoix)
{
    auto m = moteurPret (48000.0);
    auto s = reglages (0);
    s.voix = 4;
    auto signal = bruit (4096, 0.5);
    rendre (*m, signal, s, 512, false);

    for (int v = 0; v < 4; ++v)
    {
        // In mono every voice sits at the centre, with equal-power gains of cos(pi/4) on each side
        // and its input taken half from each channel.
        EXPECT_DOUBLE_EQ (m->voix().gainGauche (v), std::cos (pi / 4.0));
        EXPECT_DOUBLE_EQ (m->voix().gainDroite (v), std::sin (pi / 4.0));
        EXPECT_EQ (m->voix().poidsEntreeGauche (v), 0.5);
        EXPECT_EQ (m->voix().poidsEntreeDroite (v), 0.5);
    }
    // Odd indices are the stereo line's right channel, which must stay silent in mono.
    for (size_t i = 1; i < m->lignes().ligneStereo().size(); i += 2)
        ASSERT_EQ (m->lignes().ligneStereo()[i], 0.0f);
    EXPECT_GT (crete (signal.gauche), 0.1f);
}

//==============================================================================
TEST (MoteurGardeNiveau, ReinjectionForteTenueAuNiveauDuSec)
{
    // 95 % feedback builds resonances far above the dry level; the guard holds the wet
    // envelope near +1 dB of the dry one.
    const double fs = 48000.0;
    for (int mode : { 1, 2 })
    {
        auto m = moteurPret (fs);
        auto s = reglages (mode);
        s.feedback = 95.0f;
        s.depth = 30.0f;
        s.mix = 100.0f;
        auto signal = sinus ((size_t) fs, 2000.0, fs, 0.25);
        const auto entree = signal;
        rendre (*m, signal, s, 512);

        double energieSec = 0.0, energieEffet = 0.0;
        // Compares the RMS of output and input over the second half, after the guard has settled;
        // a ratio of 1.25 is about +1.9 dB.
        for (size_t i = signal.taille() / 2; i < signal.taille(); ++i)
        {
            energieSec += (double) entree.gauche[i] * entree.gauche[i];
            energieEffet += (double) signal.gauche[i] * signal.gauche[i];
        }
        EXPECT_LT (std::sqrt (energieEffet / energieSec), 1.25) << nomsDesModes[mode];
        // A gain below 1 shows that the guard actually cut the level, rather than the bound being
        // met without it.
        EXPECT_LT (m->garde().gain (mode), 1.0) << nomsDesModes[mode];
    }
}

TEST (MoteurGardeNiveau, EntreeDemesureeNEntrePasDansLaBoucle)
{
    const double fs = 48000.0;
    for (int mode : { 1, 2 })
    {
        auto m = moteurPret (fs);
        auto s = reglages (mode);
        s.feedback = 95.0f;
        auto signal = sinus (9600, 300.0, fs, 0.2);
        // One sample of 3e7 on each channel, with opposite signs.
        signal.gauche[1000] = 3.0e7f;
        signal.droite[1000] = -3.0e7f;
        rendre (*m, signal, s, 512);

        for (size_t i = 0; i < signal.taille(); ++i)
            ASSERT_TRUE (std::isfinite (signal.gauche[i]));
        // Only the Flanger uses these lines; none of their samples may exceed 1e6 after the huge
        // input.
        for (int c = 0; c < 2 && mode == 1; ++c)
            for (float v : m->lignes().ligneFlanger (c))
                ASSERT_LE (std::abs (v), 1.0e6f);
        // From sample 2000 on, the output must be back under 2, so the spike has not stuck in the
        // feedback loop.
        EXPECT_LT (crete (signal.gauche, 2000), 2.0f) << nomsDesModes[mode];
    }
}
