// The editor's drawing costs: a full paint over a valid backdrop cache, the backdrop render
// itself, and an idle timer tick. Goals on one core: paint under 8 ms, idle tick under 0.1 ms.

#include "core/ModulationProcessor.h"
#include "editor/ModulationEditor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Fenetre
{
    juce::ScopedJuceInitialiser_GUI juce;
    ModulationProcessor processeur;
    ModulationEditor editeur { processeur };
    juce::Image image { juce::Image::ARGB, 1080, 732, true };

    Fenetre()
    {
        processeur.affichage.tempoConnu.store (true);
        editeur.tic();
        juce::Graphics g (image);
        editeur.paint (g);   // decodes the picture and renders the backdrop once
    }
};

Fenetre& fenetre()
{
    static Fenetre f;
    return f;
}
} // namespace

static void peindreEditeur (benchmark::State& etat)
{
    auto& f = fenetre();
    for (auto _ : etat)
    {
        juce::Graphics g (f.image);
        f.editeur.paint (g);
        benchmark::DoNotOptimize (f.image.getPixelData());
    }
}
BENCHMARK (peindreEditeur)->Unit (benchmark::kMillisecond);

static void rendreFondEditeur (benchmark::State& etat)
{
    auto& f = fenetre();
    for (auto _ : etat)
    {
        f.editeur.cacheFond->rendre (1080, 732, 1.0f);
        benchmark::DoNotOptimize (f.editeur.cacheFond->imageRendue.getPixelData());
    }
}
BENCHMARK (rendreFondEditeur)->Unit (benchmark::kMillisecond);

static void ticAuRepos (benchmark::State& etat)
{
    auto& f = fenetre();
    for (auto _ : etat)
        benchmark::DoNotOptimize (f.editeur.tic());
}
BENCHMARK (ticAuRepos)->Unit (benchmark::kMicrosecond);
