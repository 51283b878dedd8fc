#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vantrel::reseau
{
/** One TCP connection that carries frames: a four-byte magic (little-endian), a four-byte
    length (little-endian, read as signed) and the payload. It behaves as the framework's
    interprocess connection does on the wire and on the threads (a reader thread per
    connection, callbacks posted to the message thread, a loss notice when the peer closes
    or a read fails, zero or negative lengths skipped, a payload cut short delivered with
    the bytes that came), without its faults: every send is bounded by delaiEnvoiMs and a
    send that runs out of time drops the link as lost; a send never raises SIGPIPE; a frame
    announcing more than tailleMaxTrame bytes drops the link as lost; the payload grows as
    bytes arrive; at most maxEnAttente payloads wait for the message thread, after which the
    reader stops reading until it catches up; and every wait is bounded, so stopping the
    reader never needs to kill it.

    Threads: connecter, demarrerAvecSocket, envoyerTrame and deconnecter from any thread
    (one at a time for the first two and the last); the three callbacks on the message
    thread when rappelsSurFilMessages, else on the reader; recevoirSurLecteur on the reader.
    A derived class must call deconnecter in its destructor, so that no callback reaches a
    half-destroyed object. */
class ConnexionTrame
{
public:
    /** What a wrong magic number does: the member keeps the link up and goes deaf
        (sourde), the leader drops the link (perdue). */
    enum class SurMagieFausse
    {
        sourde,
        perdue
    };

    static constexpr uint32_t magieVant = 0x56414E54;   // "VANT" as little-endian bytes 54 4E 41 56
    static constexpr int tailleMaxTrame = 1 << 20;      // far above any real message
    static constexpr int delaiEnvoiMs = 250;
    static constexpr int maxEnAttente = 16;

    ConnexionTrame (bool rappelsSurFilMessages, uint32_t magie, SurMagieFausse surMagieFausse);
    virtual ~ConnexionTrame();

    /** Connects to hote:port within delaiMs and starts the reader; a port outside
        1..65535 fails at once, as a port without a listener does, and so does a socket
        that came out connected to itself (its local address and port its peer's). */
    bool connecter (const juce::String& hote, int port, int delaiMs);

    /** Takes an accepted socket and starts the reader. */
    void demarrerAvecSocket (std::unique_ptr<juce::StreamingSocket> socket);

    /** Sends one frame in one write; false when it could not go (no link, an error, or
        the time ran out, which also drops the link as lost). */
    bool envoyerTrame (const juce::MemoryBlock& message);

    /** Shuts the socket, so that the reader wakes at once, waits for the reader, closes
        the socket and, if notifier and the link was up, gives the loss notice (which a
        message-thread callback never delivers, the connection being closed by then). */
    void deconnecter (bool notifier = true);

    /** Linked, reader running and not lost. */
    bool estConnectee() const noexcept;

protected:
    /** What the reader does with a payload that recevoirSurLecteur was offered. */
    enum class Reception
    {
        aPoster,   // posted to the message thread, as every payload is by default
        prise,     // taken by the derived class on the reader; nothing is posted
        pleine     // not taken yet: the reader stops reading and offers it again shortly
    };

    /** Offered each payload on the reader before it is posted, when callbacks go to the
        message thread; a derived class may take it there. Reader thread. */
    virtual Reception recevoirSurLecteur (const juce::MemoryBlock&) { return Reception::aPoster; }

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

private:
    struct Garde;
    class Lecteur;
    enum class Lecture;

    void lireBoucle();
    Lecture lireExactement (char* destination, size_t taille, size_t& lus);
    void livrer (juce::MemoryBlock&& message);
    void perdre();
    void annoncer (bool faite);

    const bool rappelsSurFilMessages;
    const uint32_t magie;
    const SurMagieFausse surMagieFausse;

    std::shared_ptr<Garde> garde;
    std::unique_ptr<Lecteur> lecteur;

    std::mutex verrouEnvoi;                       // guards socket's closing and every send
    std::unique_ptr<juce::StreamingSocket> socket;
    std::atomic<int> poignee { -1 };
    std::atomic<bool> perdue { false };
    std::atomic<bool> annoncee { false };         // connectionMade posted and no loss posted since

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnexionTrame)
};
} // namespace vantrel::reseau
