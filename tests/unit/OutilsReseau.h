#pragma once

#include "network/Membre.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>

/** Helpers of the network tests: the process's base port, the message loop, and a bare
    loopback peer that speaks raw bytes. Everything runs on the test thread, which is the
    message thread. */
namespace essaisReseau
{
/** The base port this test process uses: six free loopback ports found before main ran
    and put in VANTREL_PORT_ESSAI, so the network's once-per-process base is this one. */
int base();

/** The member names of an object, in their order. */
juce::StringArray cles (const juce::var& objet);

/** Runs the callbacks already posted to the message thread. */
void pomper();

/** Runs the message loop until condition holds or delaiMs pass; returns the condition. */
bool attendreQue (const std::function<bool()>& condition, int delaiMs);

/** Runs the message loop for dureeMs. */
void laisserTourner (int dureeMs);

/** Waits until the member's link is up (relie) or down, without running the message loop,
    which a link coming up never needs. A member links at its first pass when a PairBrut
    listens on the base port before the member starts. */
bool attendreLien (const vantrel::reseau::Membre& membre, bool relie, int delaiMs);

/** While it lives, every connect to 127.0.0.1 at a port from de to a first takes that same
    port as its own source, as the system sometimes does by itself for a closed port inside
    its range of automatic source ports: with nothing listening, TCP then links the socket to
    itself. The test binary is linked with every connect passing through here. */
class BouclageConnexions
{
public:
    BouclageConnexions (int de, int a);
    ~BouclageConnexions();

    /** Attempts on those ports, and how many of them took their target as their source
        (each linked to itself, unless another such attempt held that port then). */
    int essais() const;
    int bouclees() const;
};

/** A socket linked to itself on 127.0.0.1 at port (bound there, then connected there), or -1. */
int socketBouclee (int port);

/** A loopback listener and the one connection it accepted, read and written as bytes. */
class PairBrut
{
public:
    explicit PairBrut (int port);
    ~PairBrut();

    bool ecoute() const { return ecouteur != nullptr; }
    bool accepter (int delaiMs);
    bool estRelie() const { return lien != nullptr; }

    /** Reads exactly taille bytes; false on time-out or when the member closed. */
    bool lireOctets (void* destination, int taille, int delaiMs);

    /** Reads one frame; false on time-out, close or a wrong magic. */
    bool lireTrame (juce::MemoryBlock& charge, int delaiMs);

    /** Reads one frame's payload as text, or empty text on failure. */
    juce::String lireTexte (int delaiMs);

    /** The next message, parsed; void on failure. */
    juce::var lireMessage (int delaiMs);

    /** True when the member sends nothing for dureeMs (the loop runs meanwhile). */
    bool silencieux (int dureeMs);

    void ecrire (const void* octets, size_t taille);
    void ecrireEntete (uint32_t magie, uint32_t longueur);
    void envoyerTexte (const juce::String& texte, uint32_t magie = 0x56414E54);
    void envoyer (const juce::var& message);

    /** Closes the accepted connection (the listener stays) or the listener. */
    void fermerLien();
    void fermerEcoute();

private:
    std::unique_ptr<juce::StreamingSocket> ecouteur;
    std::unique_ptr<juce::StreamingSocket> lien;
};
} // namespace essaisReseau
