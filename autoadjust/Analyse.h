#pragma once

#include "autoadjust/Auto.h"
#include "autoadjust/Reglage.h"

namespace vantrel::autoreglage
{
/** The analysis of a recording: the fourteen values to apply and a one-line French summary,
    or an error text. bpm <= 0 means the host gave no tempo. The auto-adjust's worker. */
[[nodiscard]] Resultat analyser (const juce::AudioBuffer<float>& enregistrement, double frequence,
                                 const juce::String& nomPiste, double bpm, double tempsParMesure);

/** The test render: the recording through a private engine with mix 100 and output 0 dB
    (written into `parametres`), after the first 60 ms; the effect's level against the dry
    recording in dB, 0 when there is no dry energy. */
[[nodiscard]] double mesurerNiveauEffet (const juce::AudioBuffer<float>& enregistrement, double frequence,
                                         InstantaneParametres& parametres);

/** The fourteen settings of a choice, in the order they are applied; the delay sent is the
    one the mode uses. */
[[nodiscard]] std::vector<ValeurParametre> valeursDuReglage (const Reglage& reglage);

/** The summary shown after success, e.g. "Guitare (nom de la piste) à 120 BPM : Chorus léger
    — 2 voix, Rate 1 bar (0,50 Hz), Depth 30 %, Mix 38 %". */
[[nodiscard]] juce::String texteResume (const Reglage& reglage, double bpm, double tempsParMesure);

/** "Rate " and the division with its rate in Hz when synced, else the free rate. */
[[nodiscard]] juce::String texteRate (const InstantaneParametres& parametres, double tempsParMesure);

/** Two decimals below 1 Hz, one from 1 Hz up, then " Hz". */
[[nodiscard]] juce::String texteHz (double hz);
} // namespace vantrel::autoreglage
