#pragma once

#include "core/common/Utf8.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** A French sentence spoken by espeak-ng (a Debian package the test scripts install),
    made once per test run into a temporary WAV file and read back. */
namespace paroleEspeak
{
struct Parole
{
    juce::AudioBuffer<float> echantillons;
    double frequence = 0.0;
    juce::String erreur;
};

inline Parole fabriquer()
{
    Parole parole;
    const auto fichier = juce::File::createTempFile ("wav");
    juce::ChildProcess espeak;
    const juce::StringArray commande { "espeak-ng", "-v", "fr", "-w", fichier.getFullPathName(),
                                       utf8 ("Bonjour, je chante une petite chanson pour tester le réglage "
                                             "automatique de ma voix ce soir.") };
    if (! espeak.start (commande) || ! espeak.waitForProcessToFinish (30000) || espeak.getExitCode() != 0)
    {
        parole.erreur = "espeak-ng is missing or failed (scripts/installer-dependances installs it)";
        fichier.deleteFile();
        return parole;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> lecteur (wav.createReaderFor (fichier.createInputStream().release(), true));
    if (lecteur != nullptr)
    {
        parole.frequence = lecteur->sampleRate;
        parole.echantillons.setSize ((int) lecteur->numChannels, (int) lecteur->lengthInSamples);
        lecteur->read (&parole.echantillons, 0, parole.echantillons.getNumSamples(), 0, true, true);
    }
    else
    {
        parole.erreur = "unreadable espeak-ng output";
    }
    lecteur.reset();
    fichier.deleteFile();
    return parole;
}

inline const Parole& enregistrer()
{
    static const Parole parole = fabriquer();
    return parole;
}
} // namespace paroleEspeak
