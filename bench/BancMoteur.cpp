// The engine per mode in stereo at 48 kHz in 512-sample blocks, beside JUCE's own chorus and
// phaser on the same audio, so the cost of the sinc reads and the level guard shows as a ratio.

#include "bench/ScenarioMoteur.h"
#include "core/engine/MoteurModulation.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace scenarioMoteur;
constexpr double frequence = 48000.0;

const Source& source()
{
    static const Source s (frequence);
    return s;
}

// Copies the next source block into the work buffer, as a host hands a fresh block.
struct Tampon
{
    juce::AudioBuffer<float> bloc { 2, tailleBloc };
    int suivant = 0;

    void charger()
    {
        source().copier (suivant++, bloc.getWritePointer (0), bloc.getWritePointer (1));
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
    auto s = reglages (mode, voix);

    // Settle the smoothing first: the steady state is what a session mostly runs.
    Tampon tampon;
    for (int i = 0; i < blocsStabilisation; ++i)
    {
        tampon.charger();
        moteur.traiterBloc (tampon.bloc.getArrayOfWritePointers(), 2, tailleBloc, s, nullptr);
    }

    int automatises = 0;
    for (auto _ : etat)
    {
        if (automatise)
            automatiser (s, automatises++);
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
// The same while the host automates mix and depth.
BENCHMARK_CAPTURE (traiterBloc512, Chorus1Automatise, 0, 1, true);
BENCHMARK_CAPTURE (traiterBloc512, Chorus4Automatise, 0, 4, true);
BENCHMARK_CAPTURE (traiterBloc512, FlangerAutomatise, 1, 2, true);
BENCHMARK_CAPTURE (traiterBloc512, PhaserAutomatise, 2, 2, true);
BENCHMARK_CAPTURE (traiterBloc512, Doubler4Automatise, 3, 4, true);
