#include "autoadjust/Analyse.h"
#include "tests/unit/SignauxSynthese.h"

#include <benchmark/benchmark.h>

// The whole analysis the worker runs when listening ends, test render included.
static void analyseSixSecondes (benchmark::State& etat)
{
    const auto enregistrement = signaux::guitare (48000.0, 6.0);   // Chorus preset: the render runs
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
    const auto enregistrement = signaux::guitare (48000.0, 6.0);   // Chorus preset: the render runs
    for (auto _ : etat)
    {
        auto mesures = vantrel::autoreglage::mesurerSon (enregistrement, 48000.0);
        benchmark::DoNotOptimize (mesures);
    }
}
BENCHMARK (mesurerSonSixSecondes)->Unit (benchmark::kMillisecond);
