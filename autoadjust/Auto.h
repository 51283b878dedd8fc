#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel::autoreglage
{
/** Where an adjustment stands; held in Auto::etat as an int. */
enum class EtatAuto : int
{
    repos = 0,     // idle: the next click starts an adjustment
    ecoute = 1,    // the audio thread fills the capture, the timer runs
    calcul = 2,    // the worker analyses the recording, the timer polls it
    applique = 3,  // the result is applied: the next click undoes it
    echec = 4      // the last run failed with a text: the next click starts again
};

/** One parameter setting: an ID of identifiantsParametres and a plain value in its units. */
struct ValeurParametre
{
    juce::String parametre;
    float valeur = 0.0f;
};

/** The outcome of one analysis: the values to apply in order and the summary, or the
    reason of a failure (without the "Auto : " prefix and the full stop). */
struct Resultat
{
    std::vector<ValeurParametre> valeurs;
    juce::String message;
    juce::String erreur;
};

/** The automatic adjustment: listens to up to six seconds of the track's dry input,
    analyses them on a worker thread, applies the result as host gestures and undoes it
    in one step.
    Threads: capturerBloc() on the audio thread, without lock or allocation; demarrer(),
    arreter(), annuler(), timerCallback() and the gestures on the message thread;
    calculer() on the worker, the only thread that runs `analyse`.
    Locks: verrou guards `message` and the capture's re-sizing and reading; no other lock
    is taken while it is held. */
class Auto : public juce::Timer
{
public:
    Auto() = default;
    ~Auto() override;

    /** Sizes the capture for six seconds of up to two channels at this rate; a change of
        shape or rate stops a listening in progress. Host control thread, under verrou. */
    void preparer (int canaux, double frequenceEchantillonnage);

    // Message thread: the AUTO button's three operations.
    void demarrer();
    void arreter();
    void annuler();

    /** Appends an audible block of the unprocessed input to the capture while listening.
        Audio thread; takes no lock and allocates nothing. */
    void capturerBloc (const juce::AudioBuffer<float>& bloc) noexcept;

    void timerCallback() override;

    /** The worker's body: runs the analysis on copieAnalyse at that sample rate. */
    void calculer (double frequenceAnalyse);

    /** Sets each value as one plain-value host gesture; unknown IDs are skipped. */
    void appliquerValeurs (const std::vector<ValeurParametre>& valeurs);
    void echouer (const juce::String& raison);
    void definirMessage (const juce::String& texte);

    /** A copy of the status text, taken under verrou; any thread but the audio thread. */
    [[nodiscard]] juce::String copierMessage() const;

    /** The capture's length in samples, 0 before preparation; under verrou. */
    [[nodiscard]] int capacite() const;

    /** The recording itself, for tests: read it only while no block and no preparation runs. */
    [[nodiscard]] const juce::AudioBuffer<float>& enregistrement() const noexcept { return capture; }

    /** The analysis of a recording at a sample rate; empty: the controller is not ready. */
    std::function<Resultat (const juce::AudioBuffer<float>&, double)> analyse;

    juce::AudioBuffer<float> copieAnalyse;   // the recorded part, handed to the worker
    double frequence = 0.0;                  // sample rate of the capture, Hz
    double debutMs = 0.0;                    // start of listening, high-resolution ms
    std::atomic<int> ecrits { 0 };           // samples recorded since listening started
    std::atomic<bool> enEcoute { false };    // the audio thread may append
    std::atomic<bool> calculTermine { false };
    std::atomic<int> etat { (int) EtatAuto::repos };
    juce::AudioProcessorValueTreeState* arbreParametres = nullptr;   // set by the AUTO button
    std::thread fil;
    Resultat resultat;
    std::vector<ValeurParametre> valeursAvant;   // the undo list

private:
    mutable std::mutex verrou;

    /** The recording, 1 or 2 channels of six seconds; its sample count is the capacity.
        Re-sized under verrou by preparer(); written by the audio thread below `ecrits`
        only while `enEcoute`. */
    juce::AudioBuffer<float> capture;
    juce::String message;   // status text, under verrou

    void finirEcoute();
    void finirCalcul();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Auto)
};
} // namespace vantrel::autoreglage
