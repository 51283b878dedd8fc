#pragma once

#include "autoadjust/Instrument.h"
#include "core/common/InstantaneParametres.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

namespace vantrel::autoreglage
{
/** What the auto-adjust proposes for a recording. */
struct Reglage
{
    Instrument instrument = Instrument::leadSynthe;
    bool auSon = false;              // true: from the sound; false: the track name decided
    InstantaneParametres parametres; // the proposed settings
    double rateLibre = 0.0;          // the preset's free LFO rate, Hz (0 for the Doubler presets)
    double cibleDb = 0.0;            // target level of the effect against the dry signal, dB
    double niveauEffetDb = 0.0;      // level the test render measured, dB (0 without render)
};

/** One instrument's preset. Doubler presets set delaiDoubler, the others delaiChorus. */
struct Prereglage
{
    Mode mode;
    int voix;
    float detune, depth, feedback;
    double rateLibre;
    float delai, largeur, coupeHaut, coupeBas;
    double cibleDb;   // Chorus and Doubler: the mix comes from the test render
    float mixFixe;    // Flanger and Phaser
};

/** The presets, indexed by Instrument. */
inline constexpr std::array<Prereglage, 9> reglagesParInstrument { {
    { Mode::doubler, 2, 8.0f, 0.0f, 0.0f, 0.0, 20.0f, 80.0f, 9000.0f, 150.0f, -10.0, 0.0f },     // voixLead
    { Mode::doubler, 2, 6.0f, 0.0f, 0.0f, 0.0, 14.0f, 70.0f, 8000.0f, 180.0f, -12.0, 0.0f },     // voixRap
    { Mode::doubler, 4, 15.0f, 0.0f, 0.0f, 0.0, 26.0f, 100.0f, 10000.0f, 150.0f, -4.0, 0.0f },   // choeurs
    { Mode::chorus, 2, 12.0f, 30.0f, 0.0f, 0.7, 8.0f, 80.0f, 20000.0f, 120.0f, -7.0, 0.0f },     // guitare
    { Mode::chorus, 3, 12.0f, 45.0f, 0.0f, 0.35, 14.0f, 100.0f, 20000.0f, 150.0f, -3.0, 0.0f },  // nappePad
    { Mode::chorus, 2, 12.0f, 35.0f, 0.0f, 0.6, 10.0f, 90.0f, 20000.0f, 150.0f, -6.0, 0.0f },    // leadSynthe
    { Mode::chorus, 2, 12.0f, 30.0f, 0.0f, 0.5, 9.0f, 60.0f, 8000.0f, 250.0f, -8.0, 0.0f },      // basse
    { Mode::flanger, 2, 12.0f, 60.0f, 40.0f, 0.2, 10.0f, 100.0f, 20000.0f, 80.0f, 0.0, 25.0f },  // batterie
    { Mode::phaser, 2, 12.0f, 70.0f, 45.0f, 0.25, 10.0f, 100.0f, 20000.0f, 80.0f, 0.0, 50.0f },  // effets
} };

/** The mix (percent) at which the effect sits cibleDb from the dry signal under the
    equal-power law, from the level u the render measured at mix 100; halves away from
    zero; 10..60, 10..40 for the bass; 10 when the level is not a number. */
[[nodiscard]] inline float mixPourNiveau (double niveauEffetDb, double cibleDb, Instrument instrument) noexcept
{
    const double g = std::pow (10.0, (cibleDb - niveauEffetDb) / 20.0);
    const double x = std::round (std::atan (g) * 63.66197723675813);   // 200 / pi
    if (std::isnan (x))
        return 10.0f;   // a recording with non-finite samples renders no level: the least effect
    return (float) juce::jlimit (10.0, instrument == Instrument::basse ? 40.0 : 60.0, x);
}

/** Recognises the instrument from the recording's sound and the track name, takes its
    preset, locks the LFO to the tempo when there is one (bpm <= 0 or NaN: none) and measures
    the mix by a test render for the Chorus and Doubler presets. The worker thread. */
[[nodiscard]] Reglage choisirReglage (const juce::AudioBuffer<float>& enregistrement, double frequence,
                                      const juce::String& nomPiste, double bpm, double tempsParMesure);

/** The same, from features already measured on that recording. */
[[nodiscard]] Reglage choisirReglage (const juce::AudioBuffer<float>& enregistrement, double frequence,
                                      const MesuresSon& mesures, const juce::String& nomPiste, double bpm,
                                      double tempsParMesure);
} // namespace vantrel::autoreglage
