/*
 * Unit tests that drive a ModulationProcessor one block at a time and check what it publishes for
 * display. They cover progress through the measurement period, host tempo and time signature, mono
 * input, silence and non-finite samples, bypass, extra channels, and that processing never
 * allocates or locks. TeteFixe is a play head that returns whatever position a test stored, and
 * tests swap it between blocks. Processeur owns a processor and that play head, and prepares it at
 * the given rate with 512-sample blocks. It also generates a sine whose phase carries over from
 * call to call, so successive blocks join into one continuous wave.
 */
#include "CompteurAllocations.h"
#include "OutilsProcesseur.h"
#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
// Play head whose answer is just the stored Optional: an empty one reports no position at all, and
// assigning a new one between blocks changes what the next block sees.
struct TeteFixe : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // Builds a host position from tempo and time signature; ppq defaults to 0 and the transport to
    // playing, which is what most cases need.
    static PositionInfo info (double bpm, int num, int den, double ppq = 0.0, bool lecture = true)
    {
        PositionInfo i;
        i.setBpm (bpm);
        i.setTimeSignature (TimeSignature { num, den });
        i.setPpqPosition (ppq);
        i.setIsPlaying (lecture);
        return i;
    }
};

struct Processeur
{
    // Stereo unless canaux is 1. The mono layout is set before prepareToPlay so preparation sees
    // one input and one output, and the play head is attached last, once the processor is
    // prepared.
    explicit Processeur (int canaux = 2, double frequence = 48000.0)
    {
        if (canaux == 1)
        {
            juce::AudioProcessor::BusesLayout d;
            d.inputBuses.add (juce::AudioChannelSet::mono());
            d.outputBuses.add (juce::AudioChannelSet::mono());
            p.setBusesLayout (d);
        }
        p.setRateAndBufferSizeDetails (frequence, 512);
        p.prepareToPlay (frequence, 512);
        p.setPlayHead (&tete);
    }

    // A fresh empty MIDI buffer per call; contourne sends the block through processBlockBypassed
    // instead of processBlock.
    void bloc (juce::AudioBuffer<float>& t, bool contourne = false)
    {
        juce::MidiBuffer midi;
        if (contourne)
            p.processBlockBypassed (t, midi);
        else
            p.processBlock (t, midi);
    }

    // Sized to the processor's input channel count, with the same sample written on every channel.
    // The sine's period is computed against a fixed 48000, whatever rate the constructor used.
    juce::AudioBuffer<float> sinus (int n, float amplitude = 0.5f, double frequence = 440.0)
    {
        juce::AudioBuffer<float> t (p.getMainBusNumInputChannels(), n);
        for (int i = 0; i < n; ++i, ++phase)
            for (int c = 0; c < t.getNumChannels(); ++c)
                t.setSample (c, i, amplitude * (float) std::sin (phase * 2.0 * juce::MathConstants<double>::pi * frequence / 48000.0));
        return t;
    }

    ModulationProcessor p;
    TeteFixe tete;
    // Samples generated so far across every sinus call, so each new buffer continues the wave
    // where the last one stopped.
    int64_t phase = 0;
};
} // namespace

// One 1000-sample block leaves the period position at 40 and the history index at 2, which fits a
// 480-sample period: 1000 = 2 × 480 + 40. With 128-sample blocks the index reads appel / 4: after
// 3 calls 384 < 480 gives 0, after 4 calls 512 gives 1, after 7 calls 896 < 960 still gives 1, and
// after 8 calls 1024 gives 2.
TEST (Bloc, PeriodesDeMesureEnMorceaux)
{
    Processeur pr;
    auto t = pr.sinus (1000);
    pr.bloc (t);
    EXPECT_EQ (pr.p.positionDansLaPeriode(), 40);
    EXPECT_EQ (pr.p.affichage().indexHistorique.load(), 2);

    Processeur petit;
    for (int appel = 1; appel <= 8; ++appel)
    {
        auto b = petit.sinus (128);
        petit.bloc (b);
        EXPECT_EQ (petit.p.affichage().indexHistorique.load(), appel / 4)
            << appel;
    }
}

TEST (Bloc, SignaturesEtTempoDeLHote)
{
    // Each row gives the host tempo and signature, then the expected tempo, quarter notes per bar
    // and whether the tempo counts as known. 6/8 gives 3, 7/16 gives 1.75, but 1/16 gives 0.5
    // rather than 0.25, and 64/2 is held at 32. The two rows with an unusable tempo and signature
    // both fall back to 120 BPM and 4 quarter notes, with the tempo marked unknown.
    struct Cas { double bpm; int num, den; double tempo, noires; bool connu; };
    const Cas cas[] = { { 90, 6, 8, 90, 3, true }, { 140, 7, 16, 140, 1.75, true }, { 100, 1, 16, 100, 0.5, true },
                        { 1.0, 0, 4, 120, 4, false }, { std::numeric_limits<double>::infinity(), 4, 0, 120, 4, false },
                        { 60, 64, 2, 60, 32, true } };
    for (const auto& c : cas)
    {
        Processeur pr;
        pr.tete.position = TeteFixe::info (c.bpm, c.num, c.den);
        auto t = pr.sinus (256);
        pr.bloc (t);
        EXPECT_EQ (pr.p.affichage().tempo.load(), c.tempo) << c.bpm;
        EXPECT_EQ (pr.p.affichage().tempsParMesure.load(), c.noires) << c.num << "/" << c.den;
        EXPECT_EQ (pr.p.affichage().tempoConnu.load(), c.connu);
        // The snapshot read by other threads must carry the same tempo as the display block.
        EXPECT_EQ (pr.p.prendreInstantane().tempo, c.tempo);
    }
}

// 40 blocks of 480 samples, 0.4 s at 48 kHz, through a one-channel layout. The single channel is
// metered as identical left and right, so correlation is exactly 1, mono loss 0 dB, width 0, and
// every entry of the two 2048-sample rings matches.
TEST (Bloc, MonoRepeteLaGauche)
{
    Processeur pr (1);
    for (int i = 0; i < 40; ++i)
    {
        auto t = pr.sinus (480);
        pr.bloc (t);
    }
    EXPECT_EQ (pr.p.affichage().correlation.load(), 1.0f);
    EXPECT_EQ (pr.p.affichage().perteMonoDb.load(), 0.0f);
    EXPECT_EQ (pr.p.affichage().largeurStereo.load(), 0.0f);
    EXPECT_GT (pr.p.affichage().niveauDb.load(), -40.0f);
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ (pr.p.affichage().anneauGauche[i].load(), pr.p.affichage().anneauDroite[i].load());
}

TEST (Bloc, SilenceEtTrameNonFinie)
{
    Processeur pr;
    for (int i = 0; i < 20; ++i)
    {
        auto t = pr.sinus (480);
        pr.bloc (t);
    }
    // 2000 silent blocks, 20 s at 48 kHz, let the level decay below −140 dB; on silence the
    // correlation still reads 1.
    for (int i = 0; i < 2000; ++i)
    {
        juce::AudioBuffer<float> t (2, 480);
        t.clear();
        pr.bloc (t);
    }
    EXPECT_LT (pr.p.affichage().niveauDb.load(), -140.0f);
    EXPECT_EQ (pr.p.affichage().correlation.load(), 1.0f);

    // A NaN frame: the dry part passes it, the meters skip it.
    valeurBrute (pr.p, pMix).store (0.0f);
    // The output peak is zeroed so that any metering of the next frame would show up, since its
    // right sample is 0.9.
    pr.p.affichage().creteSortie.store (0.0f);
    const auto compte = pr.p.echantillonsMesures();
    const auto anneau = pr.p.affichage().indexAnneau.load();
    juce::AudioBuffer<float> t (2, 1);
    t.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    t.setSample (1, 0, 0.9f);
    pr.bloc (t);
    // Neither the measured-sample count nor the ring index moves, and the peak stays 0 despite the
    // 0.9 on the right channel, so the whole frame is skipped, both channels included.
    EXPECT_EQ (pr.p.echantillonsMesures(), compte);
    EXPECT_EQ (pr.p.affichage().indexAnneau.load(), anneau);
    EXPECT_EQ (pr.p.affichage().creteSortie.load(), 0.0f);
}

// 50 processed blocks at 100 BPM in 4/4. Then the host switches to 150 BPM in 3/4 and two display
// fields are zeroed before 200 bypassed blocks.
TEST (Bloc, ContournementGlisseVersLeSec)
{
    Processeur pr;
    pr.tete.position = TeteFixe::info (100, 4, 4);
    for (int i = 0; i < 50; ++i)
    {
        auto t = pr.sinus (480);
        pr.bloc (t);
    }
    pr.tete.position = TeteFixe::info (150, 3, 4);
    pr.p.affichage().creteEntree.store (0.0f);
    pr.p.affichage().dernierSignalMs.store (0.0);

    bool sec = false;
    for (int i = 0; i < 200; ++i)
    {
        auto t = pr.sinus (480);
        const juce::AudioBuffer<float> entree (t);
        pr.bloc (t, true);
        // sec is recomputed for each block, so only the last bypassed block decides the check: by
        // then the output must equal the input sample for sample.
        sec = true;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 480; ++s)
                sec = sec && t.getSample (c, s) == entree.getSample (c, s);
    }
    EXPECT_TRUE (sec) << "the output ends exactly dry";
    // Bypassed blocks leave the input peak, the last-signal time and the host tempo and signature
    // untouched, yet the output peak still rises above 0.4 on the 0.5-amplitude sine, so output
    // metering goes on.
    EXPECT_EQ (pr.p.affichage().creteEntree.load(), 0.0f);
    EXPECT_EQ (pr.p.affichage().dernierSignalMs.load(), 0.0);
    EXPECT_EQ (pr.p.affichage().tempo.load(), 100.0);
    EXPECT_EQ (pr.p.affichage().tempsParMesure.load(), 4.0);
    EXPECT_GT (pr.p.affichage().creteSortie.load(), 0.4f);
}

// A mono processor given a two-channel buffer: the second channel, filled with 1.0, must come back
// all zero.
TEST (Bloc, CanauxEnTropEffacesBlocVideIgnore)
{
    Processeur pr (1);
    juce::AudioBuffer<float> t (2, 64);
    t.clear();
    for (int s = 0; s < 64; ++s)
        t.setSample (1, s, 1.0f);
    pr.bloc (t);
    EXPECT_EQ (t.getMagnitude (1, 0, 64), 0.0f);

    juce::AudioBuffer<float> vide (2, 0);
    pr.bloc (vide);
    // The earlier 64-sample block set the period position to 64, and the zero-length block leaves
    // it there.
    EXPECT_EQ (pr.p.positionDansLaPeriode(), 64);
}

// What the audio thread does in a host: every mode, stereo and mono, synced to a playing
// transport, bypass in and out, parameter jumps between blocks. Nothing may allocate or lock.
TEST (Bloc, NiAllocationNiVerrou)
{
    {
        // First proves the counter works, so that zero counts later mean something: one std::mutex
        // lock and one CriticalSection enter make 2 locks, and converting a long juce::String to
        // std::string allocates.
        CompteAllocations preuve;
        std::mutex m;
        m.lock();
        m.unlock();
        juce::CriticalSection section;
        section.enter();
        section.exit();
        EXPECT_EQ (preuve.verrous(), 2) << "the counter sees std::mutex and juce::CriticalSection";
        juce::String ("assez long pour ne pas tenir dans la chaine courte").toStdString();
        EXPECT_GT (preuve.allocations(), 0);
    }

    for (const int canaux : { 2, 1 })
    {
        Processeur pr (canaux);
        // Starting the capture puts its writes inside the measured processing as well.
        pr.p.reglageAuto().demarrer();   // the capture writes too
        pr.tete.position = TeteFixe::info (128.0, 7, 8, 3.25);
        std::vector<juce::AudioBuffer<float>> blocs;
        // Buffers of 1 to 1000 samples are built before the counter exists, so their own
        // allocations are not counted.
        for (const int n : { 1, 64, 480, 512, 1000 })
            blocs.push_back (pr.sinus (n, 0.7f));
        valeurBrute (pr.p, pSync).store (1.0f);

        // 4 modes × 6 rounds × 5 buffers make 120 blocks per layout. Feedback swings between +95
        // and −95, voices cycle through 1 to 4, and round 3 is bypassed, so bypass is both entered
        // and left.
        CompteAllocations compte;
        for (int mode = 0; mode < 4; ++mode)
            for (int tour = 0; tour < 6; ++tour)
                for (auto& b : blocs)
                {
                    valeurBrute (pr.p, pMode).store ((float) mode);
                    valeurBrute (pr.p, pFeedback).store (tour % 2 == 0 ? 95.0f : -95.0f);
                    valeurBrute (pr.p, pVoix).store ((float) (1 + tour % 4));
                    pr.bloc (b, tour == 3);
                }
        EXPECT_EQ (compte.allocations(), 0) << canaux << " channel(s)";
        EXPECT_EQ (compte.verrous(), 0) << canaux << " channel(s)";
    }
}
