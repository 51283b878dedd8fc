#include "network/Prise.h"

#include <juce_core/juce_core.h>

#include <cstring>

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
#endif

namespace vantrel::reseau::prise
{
namespace
{
#if JUCE_WINDOWS
using Poignee = SOCKET;
using Longueur = int;
using LongueurAdresse = int;
bool doitReessayer() noexcept { return WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR; }
#else
using Poignee = int;
using Longueur = size_t;
using LongueurAdresse = socklen_t;
bool doitReessayer() noexcept { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
#endif

constexpr size_t plusGrandEnvoi = 1u << 30;
} // namespace

bool preparer (int poignee) noexcept
{
    if (poignee < 0)
        return false;

#if JUCE_WINDOWS
    u_long nonBloquant = 1;
    return ioctlsocket ((Poignee) poignee, (long) FIONBIO, &nonBloquant) == 0;
#else
   #if defined (SO_NOSIGPIPE)
    const int un = 1;
    setsockopt (poignee, SOL_SOCKET, SO_NOSIGPIPE, &un, sizeof (un));
   #endif
    const int drapeaux = fcntl (poignee, F_GETFL, 0);
    return drapeaux != -1 && fcntl (poignee, F_SETFL, drapeaux | O_NONBLOCK) == 0;
#endif
}

Etat attendre (int poignee, bool lecture, int delaiMs) noexcept
{
    if (poignee < 0)
        return Etat::erreur;

#if JUCE_WINDOWS
    fd_set ensemble, erreurs;
    FD_ZERO (&ensemble);
    FD_SET ((Poignee) poignee, &ensemble);
    FD_ZERO (&erreurs);
    FD_SET ((Poignee) poignee, &erreurs);
    timeval delai { delaiMs / 1000, (delaiMs % 1000) * 1000 };
    const int n = select (0, lecture ? &ensemble : nullptr, lecture ? nullptr : &ensemble, &erreurs, &delai);
    if (n < 0)
        return Etat::erreur;
    if (n == 0)
        return Etat::attente;
    // A socket in error is handed to the next recv or send, which reports it.
    return Etat::pret;
#else
    pollfd p { poignee, (short) (lecture ? POLLIN : POLLOUT), 0 };
    const int n = poll (&p, 1, delaiMs);
    if (n < 0)
        return errno == EINTR ? Etat::attente : Etat::erreur;
    if (n == 0)
        return Etat::attente;
    if ((p.revents & POLLNVAL) != 0)
        return Etat::erreur;
    // POLLHUP and POLLERR also wake the wait; the next recv or send tells which end it was.
    return Etat::pret;
#endif
}

Etat lire (int poignee, void* destination, size_t taille, size_t& lus) noexcept
{
    lus = 0;
    const auto n = ::recv ((Poignee) poignee, static_cast<char*> (destination), (Longueur) juce::jmin (taille, plusGrandEnvoi), 0);
    if (n > 0)
    {
        lus = (size_t) n;
        return Etat::pret;
    }
    if (n == 0)
        return Etat::ferme;
    return doitReessayer() ? Etat::attente : Etat::erreur;
}

Etat ecrire (int poignee, const void* source, size_t taille, size_t& ecrits) noexcept
{
    ecrits = 0;
#if JUCE_WINDOWS
    const int drapeaux = 0;
#elif defined (MSG_NOSIGNAL)
    const int drapeaux = MSG_NOSIGNAL;
#else
    const int drapeaux = 0;
#endif
    const auto n = ::send ((Poignee) poignee, static_cast<const char*> (source), (Longueur) juce::jmin (taille, plusGrandEnvoi), drapeaux);
    if (n >= 0)
    {
        ecrits = (size_t) n;
        return Etat::pret;
    }
    return doitReessayer() ? Etat::attente : Etat::erreur;
}

void couper (int poignee) noexcept
{
    if (poignee < 0)
        return;
#if JUCE_WINDOWS
    ::shutdown ((Poignee) poignee, SD_BOTH);
#else
    ::shutdown (poignee, SHUT_RDWR);
#endif
}

bool estRelieeASoiMeme (int poignee) noexcept
{
    if (poignee < 0)
        return false;

    sockaddr_storage locale {}, pair {};
    LongueurAdresse longueurLocale = sizeof (locale), longueurPair = sizeof (pair);
    if (::getsockname ((Poignee) poignee, reinterpret_cast<sockaddr*> (&locale), &longueurLocale) != 0
        || ::getpeername ((Poignee) poignee, reinterpret_cast<sockaddr*> (&pair), &longueurPair) != 0
        || locale.ss_family != pair.ss_family)
        return false;

    if (locale.ss_family == AF_INET)
    {
        const auto& l = reinterpret_cast<const sockaddr_in&> (locale);
        const auto& p = reinterpret_cast<const sockaddr_in&> (pair);
        return l.sin_port == p.sin_port && l.sin_addr.s_addr == p.sin_addr.s_addr;
    }
    if (locale.ss_family == AF_INET6)
    {
        const auto& l = reinterpret_cast<const sockaddr_in6&> (locale);
        const auto& p = reinterpret_cast<const sockaddr_in6&> (pair);
        return l.sin6_port == p.sin6_port && std::memcmp (&l.sin6_addr, &p.sin6_addr, sizeof (l.sin6_addr)) == 0;
    }
    return false;
}
} // namespace vantrel::reseau::prise
