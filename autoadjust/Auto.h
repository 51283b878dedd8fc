#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel::autoreglage
{
/** Where an adjustment stands; Auto::etat() gives it. */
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
    arreter(), annuler(), timerCallback(), the gestures and the set-up calls on the message
    thread; preparer() on a host control thread; the analysis on the worker, one at a time.
    The state queries are atomic loads, for any thread.
    Locks: verrou guards the status text, the capture's re-sizing and reading and its sample
    rate; no other lock is taken while it is held. */
class Auto : public juce::Timer
{
public:
    /** The analysis of a recording at a sample rate. */
    using Analyse = std::function<Resultat (const juce::AudioBuffer<float>&, double)>;
    /** The clock listening is timed on, in milliseconds. */
    using Horloge = std::function<double()>;

    Auto() = default;
    ~Auto() override;

    /** Sizes the capture for six seconds of up to two channels at this rate (empty, as at
        0 Hz, for a rate that is not above 0 or too large to count); a change of shape or rate
        stops a listening in progress. Host control thread, under verrou. */
    void preparer (int canaux, double frequenceEchantillonnage);

    /** Installs the analysis; without one the controller is not ready. Message thread,
        outside an analysis. */
    void definirAnalyse (Analyse fonction);

    /** The parameters the result and the undo are set on; the AUTO button gives them before
        every operation. Message thread. */
    void definirArbreParametres (juce::AudioProcessorValueTreeState* arbre) noexcept { arbreCible = arbre; }

    /** Stands in for the high-resolution clock (tests). Message thread, outside listening. */
    void definirHorloge (Horloge h) { horloge = std::move (h); }

    // Message thread: the AUTO button's three operations.
    void demarrer();
    void arreter();
    void annuler();

    /** Appends an audible block of the unprocessed input to the capture while listening.
        Audio thread; takes no lock and allocates nothing. */
    void capturerBloc (const juce::AudioBuffer<float>& bloc) noexcept;

    void timerCallback() override;

    /** Sets each value as one plain-value host gesture; unknown IDs are skipped. */
    void appliquerValeurs (const std::vector<ValeurParametre>& valeurs);
    void echouer (const juce::String& raison);
    void definirMessage (const juce::String& texte);

    // Queries.
    [[nodiscard]] EtatAuto etat() const noexcept { return (EtatAuto) etatCourant.load(); }
    /** Samples recorded since listening started. */
    [[nodiscard]] int ecrits() const noexcept { return compteEcrits.load(); }
    /** Whether the audio thread may append. */
    [[nodiscard]] bool enEcoute() const noexcept { return ecouteArmee.load(); }
    /** Whether an analysis is installed. */
    [[nodiscard]] bool analyseInstallee() const noexcept { return static_cast<bool> (analyse); }
    [[nodiscard]] const juce::AudioProcessorValueTreeState* arbreParametres() const noexcept { return arbreCible; }

    /** A copy of the status text, taken under verrou; any thread but the audio thread. */
    [[nodiscard]] juce::String copierMessage() const;

    /** The capture's length in samples, 0 before preparation; under verrou. */
    [[nodiscard]] int capacite() const;

    /** The capture's sample rate, Hz, 0 before preparation; under verrou. */
    [[nodiscard]] double frequence() const;

    /** The recording itself, for tests: read it only while no block and no preparation runs. */
    [[nodiscard]] const juce::AudioBuffer<float>& enregistrement() const noexcept { return capture; }

    /** The part of the recording the last analysis was given. Message thread, outside an
        analysis. */
    [[nodiscard]] const juce::AudioBuffer<float>& copieAnalyse() const noexcept { return copie; }

    /** The undo list: the values the applied result replaced. Message thread. */
    [[nodiscard]] const std::vector<ValeurParametre>& valeursAvant() const noexcept { return annulation; }

private:
    mutable std::mutex verrou;

    /** The recording, 1 or 2 channels of six seconds; its sample count is the capacity.
        Re-sized under verrou by preparer(); written by the audio thread below the count of
        written samples only while listening is armed. */
    juce::AudioBuffer<float> capture;
    juce::String message;              // status text, under verrou
    double frequenceCapture = 0.0;     // sample rate of the capture, Hz, under verrou

    Analyse analyse;
    Horloge horloge { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    juce::AudioBuffer<float> copie;    // the recorded part, handed to the worker
    double debutMs = 0.0;              // start of listening, on `horloge`
    std::atomic<int> compteEcrits { 0 };
    std::atomic<bool> ecouteArmee { false };
    std::atomic<bool> calculTermine { false };
    std::atomic<int> etatCourant { (int) EtatAuto::repos };
    juce::AudioProcessorValueTreeState* arbreCible = nullptr;
    std::thread fil;
    Resultat resultat;                 // the worker's, read once calculTermine is set
    std::vector<ValeurParametre> annulation;

    /** The worker's body: runs the analysis on the copy at that sample rate. */
    void calculer (double frequenceAnalyse);
    void finirEcoute();
    void finirCalcul();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Auto)
};
} // namespace vantrel::autoreglage
