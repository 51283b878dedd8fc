/*
 * Runs the metering publisher thread. On each wake-up it drains the peak maxima left by the audio
 * thread; while the member is linked and input is live, it converts them to dB and sends them with
 * the mode, stereo readings, LFO rate and tempo.
 */
#include "core/FilMesures.h"

#include "core/Decibels.h"
#include "core/common/Parametres.h"
#include "network/Messages.h"

ModulationProcessor::FilMesures::FilMesures (ModulationProcessor& proprietaire)
    : juce::Thread ("Sirvane mesures"),
      processeur (proprietaire)
{
}

void ModulationProcessor::FilMesures::run()
{
    auto& mesures = processeur.mesures;
    auto& membre = processeur.membreReseau;

    while (! threadShouldExit())
    {
        wait (300);
        // Checking for exit again after the wait keeps a stopping thread from sending one last
        // message.
        if (threadShouldExit())
            break;

        const auto t = juce::Time::getMillisecondCounterHiRes();

        // Taken in every period, so each message covers exactly the time since the last take.
        const auto e = mesures.creteEntree.exchange (0.0f);
        const auto s = mesures.creteSortie.exchange (0.0f);

        // The peaks were drained before this check, so anything gathered while unlinked or silent
        // is discarded rather than reported later.
        if (! membre.estRelie() || t - mesures.dernierSignalMs.load() >= 1000.0)
            continue;

        // The mode is rounded and clamped to 0..3 so that it stays a valid index into nomsModes.
        const auto m = juce::jlimit (0, 3, juce::roundToInt (processeur.valeursBrutes[(size_t) pMode]->load()));
        membre.envoyer (vantrel::reseau::objet ({ { "type", "mesures" },
                                                  { "entree", (double) gainVersDb (e) },
                                                  { "sortie", (double) gainVersDb (s) },
                                                  { "mode", nomsModes[m] },
                                                  { "correlation", (double) mesures.correlation.load() },
                                                  { "mono", (double) mesures.perteMonoDb.load() },
                                                  { "rate", processeur.moteurModulation.affichageFrequence.load() },
                                                  { "tempo", mesures.tempo.load() } }));
    }
}
