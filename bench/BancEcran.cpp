// The display's paint per mode, with its rings full from a signal played through the
// processor, so that every trace, dot and curve is drawn. Goal on one core: under 3 ms, so
// the window's 33 ms timer never falls behind.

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

    explicit Scene (int mode)
    {
        paletteCourante = &paletteClaire;
        auto* m = processeur.arbreParametres.getParameter ("mode");
        m->setValueNotifyingHost (m->convertTo0to1 ((float) mode));
        auto* v = processeur.arbreParametres.getParameter ("voix");
        v->setValueNotifyingHost (v->convertTo0to1 (4.0f));
        processeur.prepareToPlay (48000.0, 512);
        ecran.setSize (1048, 230);

        // seven seconds: the takes' history and the scope rings are full
        juce::AudioBuffer<float> tampon (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 660; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const double t = (b * 512 + i) / 48000.0;
                tampon.setSample (0, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
                tampon.setSample (1, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.0 * t)));
            }
            processeur.processBlock (tampon, midi);
        }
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

void peindreEcran (benchmark::State& etat)
{
    static Scenes scenes;
    auto& scene = scenes.parMode[etat.range (0)];

    for (auto _ : etat)
    {
        juce::Graphics g (scene->image);
        scene->ecran.paint (g);
        benchmark::DoNotOptimize (scene->image.getPixelData());
    }
}
} // namespace

BENCHMARK (peindreEcran)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);
