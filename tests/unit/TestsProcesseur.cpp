#include "core/Decibels.h"
#include "OutilsProcesseur.h"
#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"

#include <gtest/gtest.h>

TEST (Processeur, DureeDeQueue)
{
    struct Cas { float mode, feedback; double secondes; };
    const Cas cas[] = { { 1, 50, 0.151 }, { 2, -95, 3.435 }, { 2, 2, 0.11 }, { 1, 1, 0.1 }, { 2, 0, 0.1 },
                        { 1, -1, 0.1 }, { 0, 95, 0.1 }, { 3, -95, 0.1 }, { 1, 95, 0.0091 * 135 + 0.06 } };
    for (const auto& c : cas)
    {
        ModulationProcessor p;
        valeurBrute (p, pMode).store (c.mode);
        valeurBrute (p, pFeedback).store (c.feedback);
        EXPECT_NEAR (p.getTailLengthSeconds(), c.secondes, 1.0e-9) << c.mode << " " << c.feedback;
    }
}

TEST (Processeur, PeriodeDeMesure)
{
    struct Cas { double frequence; int periode; };
    const Cas cas[] = { { 44100, 441 }, { 48000, 480 }, { 22050, 220 }, { 50, 1 }, { 150, 2 }, { 0, 1 } };
    for (const auto& c : cas)
    {
        ModulationProcessor p;
        p.prepareToPlay (c.frequence, 512);
        EXPECT_EQ (p.periodeDeMesure(), c.periode) << c.frequence;
        EXPECT_NEAR (p.lissageDesMesures(), 0.0327838995, 1.0e-9);
    }
}

TEST (Processeur, DispositionsDeBus)
{
    ModulationProcessor p;
    using CS = juce::AudioChannelSet;
    struct Cas { CS entree, sortie; bool accepte; };
    const Cas cas[] = { { CS::mono(), CS::mono(), true }, { CS::stereo(), CS::stereo(), true },
                        { CS::mono(), CS::stereo(), false }, { CS::stereo(), CS::mono(), false },
                        { CS::disabled(), CS::stereo(), false }, { CS::disabled(), CS::disabled(), false },
                        { CS::create5point1(), CS::create5point1(), false },
                        { CS::createLCR(), CS::createLCR(), false } };
    for (const auto& c : cas)
    {
        juce::AudioProcessor::BusesLayout d;
        d.inputBuses.add (c.entree);
        d.outputBuses.add (c.sortie);
        EXPECT_EQ (p.checkBusesLayoutSupported (d), c.accepte) << c.entree.getDescription() << " / "
                                                               << c.sortie.getDescription();
    }
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Sortie");
}

TEST (Processeur, ProgrammeEtMidi)
{
    ModulationProcessor p;
    EXPECT_EQ (p.getName(), "Sirvane");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
}

TEST (Decibels, Conversions)
{
    EXPECT_EQ (gainVersDb (0.0f), -150.0f);
    EXPECT_EQ (gainVersDb (-1.0f), -150.0f);
    EXPECT_EQ (gainVersDb (std::nanf ("")), -150.0f);
    EXPECT_EQ (gainVersDb (1.0e-9f), -150.0f);
    EXPECT_NEAR (gainVersDb (0.5f), -6.0206f, 1.0e-4f);
    EXPECT_NEAR (puissanceVersDb (0.0), -200.0, 1.0e-9);
    EXPECT_NEAR (puissanceVersDb (0.1), -10.0, 1.0e-9);
    EXPECT_TRUE (std::isnan (puissanceVersDb (std::nan (""))));
}
