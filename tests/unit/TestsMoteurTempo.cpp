#include "OutilsMoteur.h"

#include "core/engine/Rythme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace outilsMoteur;

namespace
{
constexpr double fs = 48000.0;

// A synced engine with its host: positions advance exactly with the samples rendered.
struct Hote
{
    MoteurModulation moteur;
    InstantaneParametres s;
    PositionTransport transport { true, true, 0.0, 4.0 };
    double tempoHote = 120.0;
    float echantillon[2] = { 0.0f, 0.0f };

    Hote (int note, double position)
    {
        moteur.preparer (fs);
        s.sync = true;
        s.note = note;
        s.tempo = 120.0;
        transport.positionPpq = position;
    }

    double cycle() const { return tempsParCycle (s.note, transport.tempsParMesure); }

    // Phase the host position asks for at the start of the next block.
    double phaseHote() const
    {
        const double c = transport.positionPpq / cycle();
        return c - std::floor (c);
    }

    void bloc (int n)
    {
        std::vector<float> g ((size_t) n, 0.0f), d ((size_t) n, 0.0f);
        float* canaux[2] = { g.data(), d.data() };
        moteur.traiterBloc (canaux, 2, n, s, &transport);
        transport.positionPpq += n * tempoHote / 60.0 / fs;
    }
};

double ecartEnroule (double a, double b)
{
    double e = a - b;
    return e - std::floor (e + 0.5);
}
} // namespace

TEST (MoteurTempo, PremierBlocPrendLaPhaseDeLHote)
{
    struct Cas { double position, phase, phaseDouble; };
    const Cas cas[] = { { 10.3, 0.3, 0.3 }, { 11.3, 0.3, 1.3 }, { -0.7, 0.3, 1.3 }, { 0.0, 0.0, 0.0 } };
    for (const auto& c : cas)
    {
        Hote hote (5, c.position);   // "1/4" at 120 BPM: 2 Hz, one quarter note per cycle
        hote.bloc (1);
        const double pas = 2.0 / fs;
        EXPECT_NEAR (hote.moteur.horloge().phase(), c.phase + pas, 1.0e-12) << c.position;
        EXPECT_NEAR (hote.moteur.horloge().phaseDouble(), c.phaseDouble + pas, 1.0e-12) << c.position;
        EXPECT_NEAR (hote.moteur.affichagePhaseDouble.load(), c.phaseDouble + pas, 1.0e-12);
    }
}

TEST (MoteurTempo, PetitEcartRepartiSurLeBloc)
{
    Hote hote (5, 10.3);
    hote.bloc (512);
    const double phase = hote.moteur.horloge().phase();
    hote.transport.positionPpq += 0.005;   // the host is now 0.005 cycle ahead
    hote.bloc (512);
    EXPECT_FALSE (hote.moteur.horloge().recalageActif());
    EXPECT_NEAR (hote.moteur.horloge().correctionParEchantillon(), 0.005 / 512, 1.0e-12);
    EXPECT_NEAR (hote.moteur.horloge().phase(), phase + 512 * 2.0 / fs + 0.005, 1.0e-12);
    EXPECT_NEAR (ecartEnroule (hote.phaseHote(), hote.moteur.horloge().phase()), 0.0, 1.0e-12);
}

TEST (MoteurTempo, GrandEcartRecaleEnDemiCosinus)
{
    for (const double saut : { 0.4, -0.6 })   // -0.6 cycle wraps to +0.4
    {
        Hote hote (5, 10.3);
        hote.bloc (512);
        hote.transport.positionPpq += saut;
        const double depart = hote.moteur.horloge().phase();

        // One sample per block, so every step of the correction is seen.
        double pireExces = 0.0, phase = depart, cumul = 0.0;
        for (int i = 0; i < 7200; ++i)
        {
            hote.bloc (1);
            if (i == 0)
            {
                EXPECT_TRUE (hote.moteur.horloge().recalageActif());
                EXPECT_NEAR (hote.moteur.horloge().recalageEcart(), 0.4, 1.0e-9) << saut;
                EXPECT_EQ (hote.moteur.horloge().recalageDuree(), 7200);
            }
            if (i == 100)
                hote.transport.positionPpq += 0.25;   // not measured while the correction runs
            const double increment = ecartEnroule (hote.moteur.horloge().phase(), phase);
            phase = hote.moteur.horloge().phase();
            cumul += increment;
            pireExces = std::max (pireExces, increment - 2.0 / fs);
            ASSERT_GE (increment, 2.0 / fs - 1.0e-15);   // slow, fast, slow: never backwards
        }
        EXPECT_FALSE (hote.moteur.horloge().recalageActif());
        EXPECT_NEAR (cumul, 7200 * 2.0 / fs + 0.4, 1.0e-9) << saut;
        // The half-cosine's steepest step is pi / 2 x 0.4 / 7200.
        EXPECT_NEAR (pireExces, 3.141592653589793 / 2.0 * 0.4 / 7200.0, 1.0e-7);

        // After it, the 0.25 quarter-note jump made on the way is measured and corrected.
        hote.bloc (1);
        EXPECT_TRUE (hote.moteur.horloge().recalageActif());
        EXPECT_NEAR (hote.moteur.horloge().recalageEcart(), 0.25, 1.0e-9);
    }
}

TEST (MoteurTempo, SuitLaPositionDeLHote)
{
    struct Cas { int note; double tempoHote, tolerance; };
    // Exact tempo: the lock holds to rounding; the host 1 BPM faster than the snapshot:
    // each block's drift (480 x 1/60 x 2 / 48000 cycle) is taken back at the next.
    const Cas cas[] = { { 5, 120.0, 1.0e-9 }, { 1, 120.0, 1.0e-9 }, { 9, 120.0, 1.0e-9 }, { 5, 121.0, 2.0e-4 } };
    for (const auto& c : cas)
    {
        Hote hote (c.note, 3.77);
        hote.tempoHote = c.tempoHote;
        for (int i = 0; i < 600; ++i)
        {
            hote.bloc (480);
            ASSERT_LT (std::abs (ecartEnroule (hote.phaseHote(), hote.moteur.horloge().phase())), c.tolerance)
                << "note " << c.note << ", block " << i;
        }
        EXPECT_FALSE (hote.moteur.horloge().recalageActif());
    }
}

TEST (MoteurTempo, DemarrageEtBoucleSansSaut)
{
    Hote hote (7, 0.0);   // "1/2" at 120 BPM: 1 Hz
    hote.transport.enLecture = false;
    for (int i = 0; i < 50; ++i)
        hote.bloc (512);   // free run, phase from 0

    // Play from 13.37, then loop back from 17.0 to 13.37: each time the phase bends over
    // 150 ms and never steps by more than the half-cosine allows.
    hote.transport.enLecture = true;
    hote.transport.positionPpq = 13.37;
    double phase = hote.moteur.horloge().phase(), pire = 0.0;
    bool boucle = false;
    for (int i = 0; i < 4 * 48000; ++i)
    {
        if (! boucle && hote.transport.positionPpq >= 17.0)
        {
            hote.transport.positionPpq = 13.37;
            boucle = true;
        }
        hote.bloc (1);
        pire = std::max (pire, std::abs (ecartEnroule (hote.moteur.horloge().phase(), phase) - 1.0 / fs));
        phase = hote.moteur.horloge().phase();
    }
    EXPECT_TRUE (boucle);
    EXPECT_LE (pire, 3.141592653589793 / 2.0 * 0.5 / 7200.0 + 1.0e-12);
    EXPECT_LT (std::abs (ecartEnroule (hote.phaseHote(), hote.moteur.horloge().phase())), 1.0e-9);
}

TEST (MoteurTempo, TempoTropRapidePourLePlafondResteBorne)
{
    // 999 BPM in "1/16" asks for 66.6 Hz; the rate stops at 40 Hz while the lock aims at
    // the uncapped cycle, so corrections follow one another. Kept as is: bounded and finite.
    Hote hote (0, 0.0);
    hote.s.tempo = 999.0;
    hote.tempoHote = 999.0;
    hote.s.mode = Mode::flanger;
    hote.s.feedback = 90.0f;
    int corrections = 0;
    bool enCours = false;
    auto signal = sinus (512, 1000.0, fs);
    for (int i = 0; i < 200; ++i)
    {
        auto bloc = signal;
        float* canaux[2] = { bloc.gauche.data(), bloc.droite.data() };
        hote.moteur.traiterBloc (canaux, 2, 512, hote.s, &hote.transport);
        hote.transport.positionPpq += 512 * 999.0 / 60.0 / fs;
        if (hote.moteur.horloge().recalageActif() && ! enCours)
            ++corrections;
        enCours = hote.moteur.horloge().recalageActif();
        EXPECT_LE (std::abs (hote.moteur.horloge().recalageEcart()), 0.5);
        for (float y : bloc.gauche)
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 2.0f);
    }
    EXPECT_EQ (hote.moteur.courantes().frequence, 40.0);
    EXPECT_GT (corrections, 5);
}

TEST (MoteurTempo, SansLectureNiPositionLeLfoTourneLibre)
{
    struct Cas { bool ppqConnu, enLecture; double position; bool transport; };
    const Cas cas[] = { { true, false, 3.3, true }, { false, true, 3.3, true }, { true, true, std::nan (""), true },
                        { true, true, 3.3, false } };
    for (const auto& c : cas)
    {
        MoteurModulation m;
        m.preparer (fs);
        auto s = reglages (0);
        s.sync = true;
        s.note = 5;
        PositionTransport t { c.ppqConnu, c.enLecture, c.position, 4.0 };
        float g[512] = {}, d[512] = {};
        float* canaux[2] = { g, d };
        m.traiterBloc (canaux, 2, 512, s, c.transport ? &t : nullptr);
        EXPECT_NEAR (m.horloge().phase(), 512 * 2.0 / fs, 1.0e-12);
    }

    // A bar length the host cannot give counts as 4 quarter notes.
    MoteurModulation m;
    m.preparer (fs);
    auto s = reglages (0);
    s.sync = true;
    s.note = 8;
    PositionTransport t { true, true, 0.0, 0.1 };
    float g[16] = {}, d[16] = {};
    float* canaux[2] = { g, d };
    m.traiterBloc (canaux, 2, 16, s, &t);
    EXPECT_NEAR (m.courantes().frequence, 0.5, 1.0e-12);
}
