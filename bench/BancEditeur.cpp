// The editor's drawing costs.
//   peindreEditeur: the window's own paint over a valid backdrop cache; rendreFondEditeur:
//     the backdrop render itself; ticAuRepos: an idle timer tick.
//   FenetreGardee: the whole window with its children, backdrop kept: the reference of
//     its scale.
//   ChangementDeMode: a click on another mode, the timer's tick that lays the window out
//     again, and the whole window's paint that follows. Goal: 2 x the reference.
//   Ouverture: the window built on a live processor, then its first complete paint, with
//     the picture decoded again (a cold opening). Goal: 100 ms at scale 1, 250 ms at 2.

#include "BancsEditeur.h"
#include "core/ModulationProcessor.h"
#include "editor/ModulationEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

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
        processeur.affichage().tempoConnu.store (true);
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

/** The window's pixels at a scale, as the platform's peer hands them to the paint. */
juce::Image imageFenetre (float echelle)
{
    return { juce::Image::RGB, juce::roundToInt (1080 * echelle), juce::roundToInt (732 * echelle), true,
             juce::NativeImageType() };
}

void peindreTout (ModulationEditor& e, juce::Image& image, float echelle)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (echelle));
    e.paintEntireComponent (g, true);
}

void reglerMode (ModulationProcessor& p, int mode)
{
    auto* m = p.arbreParametres().getParameter ("mode");
    m->setValueNotifyingHost (m->convertTo0to1 ((float) mode));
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
        f.editeur.cacheFond()->rendre (1080, 732, 1.0f);
        benchmark::DoNotOptimize (f.editeur.cacheFond()->rendue().getPixelData());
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

static void FenetreGardee (benchmark::State& etat)
{
    auto& f = fenetre();
    const auto echelle = (float) etat.range (0);
    auto image = imageFenetre (echelle);
    peindreTout (f.editeur, image, echelle);
    for (auto _ : etat)
    {
        peindreTout (f.editeur, image, echelle);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    compterParFois (etat, "reference " + groupeEchelle ("fenetre", echelle));
}
BENCHMARK (FenetreGardee)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void ChangementDeMode (benchmark::State& etat)
{
    auto& f = fenetre();
    const auto echelle = (float) etat.range (0);
    auto image = imageFenetre (echelle);
    peindreTout (f.editeur, image, echelle);
    int mode = 0;
    for (auto _ : etat)
    {
        mode = mode == 0 ? 3 : 0;   // Chorus and Doubler: the layouts furthest apart
        reglerMode (f.processeur, mode);
        f.editeur.tic();
        peindreTout (f.editeur, image, echelle);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    compterParFois (etat, groupeEchelle ("fenetre", echelle));
}
BENCHMARK (ChangementDeMode)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

static void Ouverture (benchmark::State& etat)
{
    auto& f = fenetre();
    const auto echelle = (float) etat.range (0);
    auto image = imageFenetre (echelle);
    std::unique_ptr<ModulationEditor> editeur;
    for (auto _ : etat)
    {
        etat.PauseTiming();
        editeur.reset();
        f.editeur.cacheFond()->oublierImageChargee();
        juce::ImageCache::releaseUnusedImages();   // cold: the picture is decoded again
        etat.ResumeTiming();

        editeur = std::make_unique<ModulationEditor> (f.processeur);
        editeur->tic();
        peindreTout (*editeur, image, echelle);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    editeur.reset();
    compterParFois (etat, groupeEchelle ("fenetre", echelle));
}
BENCHMARK (Ouverture)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
