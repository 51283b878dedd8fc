#pragma once

#include <cstddef>

/** Thin, non-blocking calls on a connected socket handle (as juce::StreamingSocket
    gives it), with bounded waits. The framework's own socket calls cannot be used from a
    reader and a sender at once (their waits try-lock a shared mutex and report an error
    when it is taken), and its send raises SIGPIPE on Linux. Any thread. */
namespace vantrel::reseau::prise
{
enum class Etat
{
    pret,      // bytes moved, or the wait ended with the socket ready
    attente,   // nothing yet: the time ran out or the call would block
    ferme,     // the peer closed its side
    erreur
};

/** Makes the handle non-blocking and, where the platform has it, free of SIGPIPE. */
bool preparer (int poignee) noexcept;

/** Waits at most delaiMs until the handle can be read (or has hung up) or written. */
Etat attendre (int poignee, bool lecture, int delaiMs) noexcept;

/** One recv of at most taille bytes; lus holds the count on pret. */
Etat lire (int poignee, void* destination, size_t taille, size_t& lus) noexcept;

/** One send of at most taille bytes; ecrits holds the count on pret. */
Etat ecrire (int poignee, const void* source, size_t taille, size_t& ecrits) noexcept;

/** Shuts both directions without freeing the handle, so a thread waiting on it wakes
    and its peer sees the end at once. */
void couper (int poignee) noexcept;

/** True when the connected handle's local address and port are its peer's: a connect to a
    closed port that the system took as the attempt's own source port links the socket to
    itself. False when either address cannot be read. */
bool estRelieeASoiMeme (int poignee) noexcept;
} // namespace vantrel::reseau::prise
