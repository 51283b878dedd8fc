// The display's paint per mode, with its rings full from a signal played through the
// processor, so that every trace, dot and curve is drawn.
//   peindreEcran: the whole display over its cached layer (scale 1).
//   EcranSansCouche: the Doubler's whole display with its layers drawn again at every paint,
//     what every frame cost before they were kept; the reference of its scale.
//   EcranEnLecture: what a frame costs while audio plays: 33 ms of audio, the window
//     timer's decision, then the paint of the regions it repainted. Goal: 1.5 ms at scale 1,
//     5 ms at scale 2.

#include "BancsEditeur.h"
#include "core/ModulationProcessor.h"
#include "editor/Ecran.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
struct Scene
{
    ModulationProcessor processeur;
    ModulationEditor::Ecran ecran { processeur };
    juce::Image image { juce::Image::ARGB, 1048, 230, true };
    juce::AudioBuffer<float> tampon { 2, 512 };
    juce::MidiBuffer midi;
    int64_t echantillon = 0;

    explicit Scene (int mode)
    {
        paletteCourante = &paletteClaire;
        auto* m = processeur.arbreParametres().getParameter ("mode");
        m->setValueNotifyingHost (m->convertTo0to1 ((float) mode));
        auto* v = processeur.arbreParametres().getParameter ("voix");
        v->setValueNotifyingHost (v->convertTo0to1 (4.0f));
        processeur.prepareToPlay (48000.0, 512);
        ecran.setSize (1048, 230);
        jouer (660);   // seven seconds: the takes' history and the scope rings are full
    }

    void jouer (int blocs)
    {
        for (int b = 0; b < blocs; ++b)
        {
            for (int i = 0; i < 512; ++i, ++echantillon)
            {
                const double t = (double) echantillon / 48000.0;
                tampon.setSample (0, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
                tampon.setSample (1, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.0 * t)));
            }
            processeur.processBlock (tampon, midi);
        }
    }

    /** The window timer's step for the display, as ModulationEditor::rafraichirEcran runs it. */
    juce::RectangleList<int> tic()
    {
        return ecran.suivre (processeur.prendreInstantane(), processeur.affichage().indexHistorique.load(),
                             processeur.affichage().indexAnneau.load(), processeur.moteur().affichagePhaseDouble.load());
    }
};

// All four built at once, after the framework's own singletons, so they go before them at exit.
struct Scenes
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Scene> parMode[4];

    Scenes()
    {
        for (int mode = 0; mode < 4; ++mode)
            parMode[mode] = std::make_unique<Scene> (mode);
    }
};

Scene& scene (int mode)
{
    static Scenes scenes;
    return *scenes.parMode[mode];
}

void peindreEcran (benchmark::State& etat)
{
    auto& s = scene ((int) etat.range (0));
    for (auto _ : etat)
    {
        juce::Graphics g (s.image);
        s.ecran.paint (g);
        benchmark::DoNotOptimize (s.image.getPixelData());
    }
}

void EcranSansCouche (benchmark::State& etat)
{
    auto& s = scene (3);
    const auto echelle = (float) etat.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1048 * echelle), juce::roundToInt (230 * echelle), true);
    for (auto _ : etat)
    {
        s.ecran.oublierCouches();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (echelle));
        s.ecran.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    compterParFois (etat, "reference " + groupeEchelle ("ecran", echelle));
}

void EcranEnLecture (benchmark::State& etat)
{
    auto& s = scene ((int) etat.range (0));
    const auto echelle = (float) etat.range (1);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1048 * echelle), juce::roundToInt (230 * echelle), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (echelle));
        s.ecran.paint (g);   // the layer at this scale
    }
    s.tic();
    for (auto _ : etat)
    {
        etat.PauseTiming();
        s.jouer (3);   // one tick of the window's timer: 33 ms
        const auto zones = s.tic();
        etat.ResumeTiming();

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (echelle));
        if (g.reduceClipRegion (zones))
            s.ecran.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    compterParFois (etat, groupeEchelle ("ecran", echelle));
}
} // namespace

BENCHMARK (peindreEcran)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);
BENCHMARK (EcranSansCouche)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (EcranEnLecture)->ArgsProduct ({ { 0, 1, 2, 3 }, { 1, 2 } })->Unit (benchmark::kMillisecond);
