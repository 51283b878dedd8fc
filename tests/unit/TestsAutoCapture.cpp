#include "CompteurAllocations.h"
#include "core/ModulationProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantrel::autoreglage;

namespace
{
juce::AudioBuffer<float> constant (int canaux, int n, float valeur)
{
    juce::AudioBuffer<float> b (canaux, n);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, valeur * (float) (c + 1) * (i % 2 == 0 ? 1.0f : -1.0f));
    return b;
}
} // namespace

class CaptureProcesseur : public ::testing::Test
{
protected:
    ModulationProcessor processeur;
    Auto& reglage = processeur.reglageAuto();
};

TEST_F (CaptureProcesseur, TailleSelonLaPreparation)
{
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 0);   // never prepared: not ready
    struct Cas { double fs; int capacite; };
    const Cas cas[] = { { 44100.0, 264600 }, { 48000.0, 288000 }, { 22050.0, 132300 }, { 96000.0, 576000 } };
    for (const auto& c : cas)
    {
        processeur.prepareToPlay (c.fs, 512);
        EXPECT_EQ (reglage.enregistrement().getNumSamples(), c.capacite) << c.fs;
        EXPECT_EQ (reglage.enregistrement().getNumChannels(), 2);
        EXPECT_EQ (reglage.frequence(), c.fs);
    }
}

TEST_F (CaptureProcesseur, FrequenceQuiNEnEstPasCommeZero)
{
    // A host's rate that is no rate sizes the capture as 0 Hz does: empty, so the auto-adjust
    // is not ready; each is given after a real rate, so that the emptying shows.
    constexpr auto nonNombre = std::numeric_limits<double>::quiet_NaN(), infini = std::numeric_limits<double>::infinity();
    for (const double fs : { 0.0, -0.67, -96000.0, nonNombre, infini, -infini })
    {
        processeur.prepareToPlay (48000.0, 512);
        processeur.prepareToPlay (fs, 512);
        EXPECT_EQ (reglage.enregistrement().getNumSamples(), 0) << fs;
        EXPECT_EQ (reglage.frequence(), 0.0) << fs;
        reglage.demarrer();
        EXPECT_EQ (reglage.etat(), EtatAuto::echec) << fs;
    }

    // Six seconds that no int counts: empty too (the capture alone, without the engine's lines).
    reglage.preparer (2, 4.0e8);
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 0);
    EXPECT_EQ (reglage.frequence(), 0.0);

    // A real rate after them sizes it again.
    processeur.prepareToPlay (44100.0, 512);
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 264600);
    EXPECT_EQ (reglage.frequence(), 44100.0);
}

TEST_F (CaptureProcesseur, PreparerAnouveauGardeOuReprend)
{
    processeur.prepareToPlay (48000.0, 512);
    reglage.demarrer();
    reglage.capturerBloc (constant (2, 1000, 0.5f));
    ASSERT_EQ (reglage.ecrits(), 1000);

    // same rate, or 0.1 Hz lower (same capacity, within 0.5 Hz): nothing touched
    for (const double fs : { 48000.0, 47999.9 })
    {
        processeur.prepareToPlay (fs, 256);
        EXPECT_EQ (reglage.ecrits(), 1000) << fs;
        EXPECT_TRUE (reglage.enEcoute()) << fs;
        EXPECT_EQ (reglage.frequence(), 48000.0) << fs;
        EXPECT_EQ (reglage.enregistrement().getSample (1, 0), 1.0f) << fs;
    }

    // 0.1 Hz higher: one more sample of capacity, so re-sized, disarmed and zeroed
    processeur.prepareToPlay (48000.1, 512);
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 288001);
    EXPECT_EQ (reglage.ecrits(), 0);
    EXPECT_FALSE (reglage.enEcoute());
    EXPECT_EQ (reglage.frequence(), 48000.1);
    EXPECT_EQ (reglage.etat(), EtatAuto::ecoute);   // the state is never touched here

}

TEST_F (CaptureProcesseur, BusMonoUnCanal)
{
    processeur.prepareToPlay (48000.0, 512);
    auto disposition = processeur.getBusesLayout();
    disposition.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    disposition.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processeur.setBusesLayout (disposition));
    processeur.prepareToPlay (48000.0, 512);
    EXPECT_EQ (reglage.enregistrement().getNumChannels(), 1);
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 288000);
}

TEST_F (CaptureProcesseur, SeuilEtCanaux)
{
    processeur.prepareToPlay (48000.0, 512);

    // not armed: nothing
    reglage.capturerBloc (constant (2, 100, 0.5f));
    EXPECT_EQ (reglage.ecrits(), 0);

    reglage.demarrer();
    reglage.capturerBloc (constant (1, 100, 0.000999f));   // below -60 dBFS: skipped
    EXPECT_EQ (reglage.ecrits(), 0);
    reglage.capturerBloc (constant (1, 100, 0.001f));      // exactly the threshold: recorded
    EXPECT_EQ (reglage.ecrits(), 100);

    // a mono block fills both channels of the stereo capture
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (reglage.enregistrement().getSample (0, i), reglage.enregistrement().getSample (1, i));

    juce::AudioBuffer<float> efface (2, 64);
    efface.clear();   // flagged clear: peak 0
    reglage.capturerBloc (efface);
    reglage.capturerBloc (juce::AudioBuffer<float> (2, 0));
    reglage.capturerBloc (juce::AudioBuffer<float> (0, 64));
    EXPECT_EQ (reglage.ecrits(), 100);

    // a stereo block keeps its channels apart
    reglage.capturerBloc (constant (3, 10, 0.25f));
    EXPECT_EQ (reglage.enregistrement().getSample (0, 100), 0.25f);
    EXPECT_EQ (reglage.enregistrement().getSample (1, 100), 0.5f);
    EXPECT_EQ (reglage.ecrits(), 110);
}

TEST_F (CaptureProcesseur, PleinDesarme)
{
    processeur.prepareToPlay (1000.0, 512);   // a 6000-sample capture
    ASSERT_EQ (reglage.enregistrement().getNumSamples(), 6000);
    reglage.demarrer();
    const auto bloc = constant (2, 4096, 0.5f);
    reglage.capturerBloc (bloc);
    EXPECT_TRUE (reglage.enEcoute());
    reglage.capturerBloc (bloc);   // only 1904 fit; the rest is dropped
    EXPECT_EQ (reglage.ecrits(), 6000);
    EXPECT_FALSE (reglage.enEcoute());
    EXPECT_EQ (reglage.enregistrement().getSample (0, 5999), bloc.getSample (0, 1903));
    reglage.capturerBloc (bloc);   // disarmed: nothing
    EXPECT_EQ (reglage.ecrits(), 6000);
}

TEST_F (CaptureProcesseur, SansAllocation)
{
    processeur.prepareToPlay (48000.0, 4096);
    juce::Random hasard (7);
    std::vector<juce::AudioBuffer<float>> blocs;
    for (const int n : { 1, 7, 32, 128, 480, 1000, 4096 })
        for (const int canaux : { 1, 2 })
        {
            blocs.emplace_back (canaux, n);
            for (int c = 0; c < canaux; ++c)
                for (int i = 0; i < n; ++i)
                    blocs.back().setSample (c, i, hasard.nextFloat() - 0.5f);
        }

    {
        CompteAllocations preuve;
        juce::String ("preuve que le compteur voit les allocations").toStdString();
        ASSERT_GT (preuve.allocations(), 0);
    }
    int64_t allocations = 0, verrous = 0;
    for (int tour = 0; tour < 40; ++tour)
    {
        if (! reglage.enEcoute())
            reglage.demarrer();   // full: listen again from the start (message thread, not counted)
        CompteAllocations compte;
        for (const auto& b : blocs)
            reglage.capturerBloc (b);
        allocations += compte.allocations();
        verrous += compte.verrous();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (verrous, 0);
    EXPECT_GT (reglage.ecrits(), 0);
}
