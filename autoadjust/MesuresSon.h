#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace vantrel::autoreglage
{
/** What a recording sounds like, in nine numbers, for the instrument recognition. */
struct MesuresSon
{
    double picsParSeconde = 0.0;      // peaks of the smoothed 300 Hz - 3 kHz level per sounding second
    double fractionActive = 0.0;      // active 10 ms frames / all frames, 0..1
    double fractionGrave = 0.0;       // energy below 150 Hz / all energy, 0..1
    double fractionMedium = 0.0;      // max (0, 1 - grave - aigu)
    double fractionAigu = 0.0;        // energy above 5 kHz / all energy, 0..1
    double chuteMediane = 0.0;        // median level drop 120 ms after a peak, dB
    double fluxParSeconde = 0.0;      // spectral flux peaks per active second
    double attaquesParSeconde = 0.0;  // onsets per active second
    double secondesActives = 0.0;     // active frames x 0.01 s
};

/** The element at index count / 2 of the sorted list (the upper middle for an even count);
    0 for an empty list. */
[[nodiscard]] inline double mediane (std::vector<double> valeurs)
{
    if (valeurs.empty())
        return 0.0;
    std::sort (valeurs.begin(), valeurs.end());
    return valeurs[valeurs.size() / 2];
}

/** Measures a recording at a sample rate in Hz. Pure and deterministic; runs on the
    auto-adjust's worker. Fewer than ten 10 ms frames, or no rate, give nine zeros. */
[[nodiscard]] MesuresSon mesurerSon (const juce::AudioBuffer<float>& enregistrement, double frequence);
} // namespace vantrel::autoreglage
