#pragma once

#include "network/ConnexionTrame.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel::reseau
{
/** The base port from the text of VANTREL_PORT_ESSAI, read as atoi does (white space,
    a sign, the digits up to the first other character, 0 when there are none; clamped to
    the int range): that value when above 1024, else 47860. */
[[nodiscard]] int portDepuisTexte (const juce::String& texte) noexcept;

/** The base port of the instance network, computed on first use and kept for the
    process, so every instance in one host uses the same six ports. Any thread. */
[[nodiscard]] int portDeBase();

/** The callbacks through which the member reaches its owner; all may be empty. */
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
    and hands the leader's messages to traiterMessage.
    Threads: run() on its own thread "Reseau Vantrel"; the connection's callbacks,
    traiterMessage and definirPiste on the message thread; envoyer from any thread.
    verrou guards connexion, every send and piste; relie is read without it. */
class Membre : public juce::Thread, public RappelsMembre
{
public:
    class Connexion;

    Membre (juce::String plugin, juce::String role, juce::String version);
    ~Membre() override;

    void run() override;

    /** Sends the message if linked, else drops it. Any thread; holds verrou. */
    void envoyer (const juce::var& message);

    /** The greeting, with the stored track name and the current parameter list. */
    juce::var bonjour();

    /** Dispatches a received message; message thread. */
    void traiterMessage (const juce::var& message);

    /** Stores the host's track name and reports it when it changed; message thread. */
    void definirPiste (const juce::String& nom);

    juce::String logiciel;
    const juce::String plugin;
    const juce::String role;
    const juce::String version;
    bool rappelsSurFilMessages = true;
    const juce::String id;
    std::unique_ptr<Connexion> connexion;
    std::mutex verrou;
    juce::String piste;
    juce::String derniersParametres;   // member thread only
    std::atomic<bool> relie { false };

private:
    void envoyerTrame (const juce::MemoryBlock& trame, bool siRelie);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Membre)
};

/** The member's connection to the leader, one per attempt. */
class Membre::Connexion : public ConnexionTrame
{
public:
    explicit Connexion (Membre& proprietaire);
    ~Connexion() override;

    Membre& membre;

protected:
    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;
};
} // namespace vantrel::reseau
