#include "autoadjust/Analyse.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** Six seconds of stereo at 48 kHz: plucked notes, two a second, so the Chorus preset and
    its test render run. */
juce::AudioBuffer<float> sixSecondes()
{
    constexpr double fs = 48000.0;
    juce::AudioBuffer<float> b (2, 6 * 48000);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / fs, depuis = std::fmod (t, 0.5);
        double s = 0.0;
        for (int h = 1; h <= 8; ++h)
            s += std::exp (-depuis * h / 0.15) * std::sin (6.283185307179586 * 247.0 * h * depuis) / h;
        b.setSample (0, i, (float) (0.5 * s));
        b.setSample (1, i, (float) (0.45 * s));
    }
    return b;
}
} // namespace

// The whole analysis the worker runs when listening ends, test render included.
static void analyseSixSecondes (benchmark::State& etat)
{
    const auto enregistrement = sixSecondes();
    for (auto _ : etat)
    {
        auto resultat = vantrel::autoreglage::analyser (enregistrement, 48000.0, "Guitare", 120.0, 4.0);
        benchmark::DoNotOptimize (resultat);
    }
    etat.counters["tempsReel"] = benchmark::Counter (double (etat.iterations()) * 6.0, benchmark::Counter::kIsRate);
}
BENCHMARK (analyseSixSecondes)->Unit (benchmark::kMillisecond);

static void mesurerSonSixSecondes (benchmark::State& etat)
{
    const auto enregistrement = sixSecondes();
    for (auto _ : etat)
    {
        auto mesures = vantrel::autoreglage::mesurerSon (enregistrement, 48000.0);
        benchmark::DoNotOptimize (mesures);
    }
}
BENCHMARK (mesurerSonSixSecondes)->Unit (benchmark::kMillisecond);
