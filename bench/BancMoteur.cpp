// The engine per mode in stereo at 48 kHz in 512-sample blocks, beside JUCE's own chorus and
// phaser on the same audio, so the cost of the sinc reads and the level guard shows as a ratio.

#include "core/engine/MoteurModulation.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double frequence = 48000.0;
constexpr int tailleBloc = 512;
constexpr int nombreBlocs = 94;   // about one second of source, cycled

// One second of a stereo test signal: two detuned partials and noise, -6 dBFS peaks.
struct Source
{
    std::vector<float> gauche, droite;

    Source() : gauche ((size_t) (tailleBloc * nombreBlocs)), droite ((size_t) (tailleBloc * nombreBlocs))
    {
        uint32_t x = 1;
        for (size_t i = 0; i < gauche.size(); ++i)
        {
            x = x * 1664525u + 1013904223u;
            const double bruit = (x >> 8) / 16777216.0 - 0.5;
            const double t = (double) i / frequence;
            gauche[i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t) + 0.1 * bruit);
            droite[i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 331.0 * t) + 0.1 * bruit);
        }
    }
};

const Source& source()
{
    static const Source s;
    return s;
}

// Copies the next source block into the work buffer, as a host hands a fresh block.
struct Tampon
{
    juce::AudioBuffer<float> bloc { 2, tailleBloc };
    int suivant = 0;

    void charger()
    {
        const auto& s = source();
        const size_t debut = (size_t) (suivant * tailleBloc);
        std::memcpy (bloc.getWritePointer (0), s.gauche.data() + debut, sizeof (float) * tailleBloc);
        std::memcpy (bloc.getWritePointer (1), s.droite.data() + debut, sizeof (float) * tailleBloc);
        suivant = (suivant + 1) % nombreBlocs;
    }
};

void compter (benchmark::State& etat)
{
    const double trames = double (etat.iterations()) * tailleBloc;
    etat.counters["tempsReel"] = benchmark::Counter (trames / frequence, benchmark::Counter::kIsRate);
    // Seconds per stereo frame (shown as ns); the summary table divides the modes by it.
    etat.counters["parTrame"] = benchmark::Counter (
        tailleBloc, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void traiterBloc512 (benchmark::State& etat, int mode, int voix, bool automatise = false)
{
    MoteurModulation moteur;
    moteur.preparer (frequence);
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    s.voix = voix;
    s.depth = 60.0f;
    s.feedback = 60.0f;
    s.mix = 50.0f;

    // Settle the smoothing first: the steady state is what a session mostly runs.
    Tampon tampon;
    for (int i = 0; i < 200; ++i)
    {
        tampon.charger();
        moteur.traiterBloc (tampon.bloc.getArrayOfWritePointers(), 2, tailleBloc, s, nullptr);
    }

    bool bascule = false;
    for (auto _ : etat)
    {
        if (automatise)
        {
            // A mix and a depth that move every block keep the smoothing busy throughout:
            // the cost of a host automating the engine.
            bascule = ! bascule;
            s.mix = bascule ? 40.0f : 60.0f;
            s.depth = bascule ? 55.0f : 65.0f;
        }
        tampon.charger();
        moteur.traiterBloc (tampon.bloc.getArrayOfWritePointers(), 2, tailleBloc, s, nullptr);
        benchmark::DoNotOptimize (tampon.bloc.getReadPointer (0)[tailleBloc - 1]);
    }
    compter (etat);
}

template <typename Effet>
void traiterJuce (benchmark::State& etat, Effet& effet)
{
    effet.prepare ({ frequence, (juce::uint32) tailleBloc, 2 });
    Tampon tampon;
    for (auto _ : etat)
    {
        tampon.charger();
        juce::dsp::AudioBlock<float> bloc (tampon.bloc);
        effet.process (juce::dsp::ProcessContextReplacing<float> (bloc));
        benchmark::DoNotOptimize (tampon.bloc.getReadPointer (0)[tailleBloc - 1]);
    }
    compter (etat);
    etat.SetLabel ("reference");
}

void juceChorus (benchmark::State& etat)
{
    juce::dsp::Chorus<float> chorus;
    chorus.setRate (0.8f);
    chorus.setDepth (0.6f);
    chorus.setCentreDelay (10.0f);
    chorus.setFeedback (0.0f);
    chorus.setMix (0.5f);
    traiterJuce (etat, chorus);
}

void jucePhaser (benchmark::State& etat)
{
    juce::dsp::Phaser<float> phaser;
    phaser.setRate (0.8f);
    phaser.setDepth (0.6f);
    phaser.setCentreFrequency (700.0f);
    phaser.setFeedback (0.6f);
    phaser.setMix (0.5f);
    traiterJuce (etat, phaser);
}
} // namespace

BENCHMARK (juceChorus)->Name ("JuceChorus");
BENCHMARK (jucePhaser)->Name ("JucePhaser");
BENCHMARK_CAPTURE (traiterBloc512, Chorus1, 0, 1);
BENCHMARK_CAPTURE (traiterBloc512, Chorus4, 0, 4);
BENCHMARK_CAPTURE (traiterBloc512, Flanger, 1, 2);
BENCHMARK_CAPTURE (traiterBloc512, Phaser, 2, 2);
BENCHMARK_CAPTURE (traiterBloc512, Doubler4, 3, 4);
BENCHMARK_CAPTURE (traiterBloc512, Chorus4Automatise, 0, 4, true);
BENCHMARK_CAPTURE (traiterBloc512, FlangerAutomatise, 1, 2, true);
