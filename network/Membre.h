#pragma once

#include "network/FileEnvoi.h"
#include "network/FileReglages.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel::reseau
{
/** The base port from the text of VANTREL_PORT_ESSAI, read as atoi does (white space,
    a sign, the digits up to the first other character, 0 when there are none; clamped to
    the int range): that value when above 1024, else 47860. */
[[nodiscard]] int portDepuisTexte (const juce::String& texte) noexcept;

/** The base port of the instance network, computed on first use and kept for the
    process, so every instance in one host uses the same six ports. Any thread. */
[[nodiscard]] int portDeBase();

/** The callbacks through which the member reaches its owner; all may be empty. The
    connection's reader looks at which of the two "regler" callbacks are set, so none
    changes once the member runs. */
struct RappelsMembre
{
    /** The current parameter list; called on the member thread. */
    std::function<juce::var()> lireParametres;
    /** A "regler" with a normalised value; message thread. */
    std::function<void (const juce::String& parametre, float valeur)> surRegler;
    /** A "regler" with a plain value in the parameter's unit; message thread. */
    std::function<void (const juce::String& parametre, float brut)> surReglerBrut;
    /** Any message other than "regler" and "bienvenue"; message thread. */
    std::function<void (const juce::var& message)> surAutreMessage;
};

/** Member side of the local link to the analyser: seeks a leader on 127.0.0.1 at the
    six ports from portDeBase, greets it, reports the parameter list when it changes,
    and hands the leader's messages to traiterMessage, its settings ("regler") by batches.
    Threads: run() on its own thread "Reseau Vantrel", which alone uses the connection: it
    links, greets, checks the parameter list and writes every outgoing frame in order, each
    write bounded as ConnexionTrame bounds it. envoyer and definirPiste, from any thread,
    only put the message on the outgoing file and return. The connection's reader reads each
    "regler" into the file of waiting settings (waiting itself while that file is full) and
    posts other messages to the message thread. traiterMessage, the connection's callbacks
    and the batches of settings run on the message thread: on Linux one batch each pass of
    the event loop finds the member's descriptor readable (the reader makes it so), so one
    per turn of a host's loop; elsewhere a wake-up posted by the reader, then the timer. verrou guards the outgoing file and piste and is never held across a
    socket call; verrouReglages guards the waiting settings and planifie, never held across
    a callback; relie is an atomic, read without them. The audio thread takes neither. */
class Membre : public juce::Thread,
               private juce::Timer
{
public:
    /** The most settings one dispatch of the message thread applies, so that a leader
        sending without pause never holds the host's loop: while more wait, the rest goes
        in the next passes of the loop (Linux), or from a timer, a batch at most every
        ecartLotsMs. */
    static constexpr int reglagesParLot = 16;

    /** Where a timer paces the batches: the least time between the end of one batch and the
        start of the next, in ms. */
    static constexpr double ecartLotsMs = 2.0;

    Membre (juce::String plugin, juce::String role, juce::String version);
    ~Membre() override;

    /** Installs the callbacks and the host's description, then starts the thread at low
        priority. Once, before the member is used; a running member changes nothing. */
    void demarrer (RappelsMembre rappelsInstalles, juce::String descriptionLogiciel);

    void run() override;

    /** Puts the message on the outgoing file if linked, else drops it, and returns at
        once; a full file drops as FileEnvoi says. The message must not change afterwards:
        the member thread writes it later. Any thread. */
    void envoyer (const juce::var& message);

    /** The greeting, with the stored track name and the current parameter list. */
    juce::var bonjour();

    /** Dispatches a received message at once; message thread. The link's own settings go
        through the waiting file instead (mettreEnAttente). */
    void traiterMessage (const juce::var& message);

    /** Stores the host's track name and, when it changed and the member is linked, puts
        a "piste" message on the outgoing file; message thread. */
    void definirPiste (const juce::String& nom);

    /** Linked to a leader. Any thread. */
    [[nodiscard]] bool estRelie() const noexcept { return relie.load(); }

    /** A copy of the track name last given, empty before any. Any thread. */
    [[nodiscard]] juce::String nomPiste() const;

    /** This instance's identity in the network, 32 lower-case hexadecimal digits. */
    [[nodiscard]] const juce::String& identifiant() const noexcept { return id; }

private:
    class Connexion;
    struct Garde;

    void saluer();
    void verifierParametres();
    void ecrireEnAttente();

    /** Puts a "regler" on the waiting file, waking the message thread if it was idle;
        false when the file is full (the reader offers it again). Reader thread. */
    bool mettreEnAttente (const juce::var& message);

    /** Applies at most reglagesParLot waiting settings, each as its own gesture. Where a
        descriptor wakes the message thread (Linux), once each time the loop finds it
        readable, which it stays until a batch finds the file empty; elsewhere the timer
        runs until a tick finds none. Message thread. */
    void appliquerLot();
    /** The next batch, taken out of the waiting file; an empty one makes the member idle. */
    std::vector<FileReglages::Reglage> prendreLot();
    void appliquer (const FileReglages::Reglage& reglage);
    void timerCallback() override;

    RappelsMembre rappels;
    juce::String logiciel;
    const juce::String plugin;
    const juce::String role;
    const juce::String version;
    const bool rappelsSurFilMessages = true;
    const juce::String id;
    std::unique_ptr<Connexion> connexion;   // member thread only, once started
    mutable std::mutex verrou;
    juce::String piste;
    FileEnvoi file;
    juce::String derniersParametres;        // member thread only
    std::atomic<bool> relie { false };
    std::mutex verrouReglages;
    FileReglages reglages;
    bool planifie = false;                  // a wake-up or the timer will look at reglages
    double finDernierLot = 0.0;             // message thread only
    int eveil = -1;                         // Linux: readable while settings wait; written under verrouReglages
    std::shared_ptr<Garde> garde;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Membre)
};
} // namespace vantrel::reseau
