#include "OutilsReseau.h"

#include "BoucleMessages.h"
#include "network/Messages.h"
#include "tests/PortsLibres.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

// The linker sends every call to connect in the test binary here (--wrap=connect).
extern "C" int __real_connect (int poignee, const sockaddr* adresse, socklen_t longueur);
extern "C" int __wrap_connect (int poignee, const sockaddr* adresse, socklen_t longueur);

namespace essaisReseau
{
namespace
{
const int basePortEssai = []
{
    // A raw peer in a test may write to a member that has just closed.
    std::signal (SIGPIPE, SIG_IGN);
    const int libre = sixPortsLibres();
    const int b = libre != 0 ? libre : 47000;
    setenv ("VANTREL_PORT_ESSAI", std::to_string (b).c_str(), 1);
    return b;
}();

// The ports from the high half to the low half, in one word so that a thread never reads
// half a change; 0 (port 0 alone) while no BouclageConnexions lives.
std::atomic<uint32_t> plageBouclage { 0 };
std::atomic<int> compteEssais { 0 }, compteBouclees { 0 };

sockaddr_in boucleLocale (int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons ((uint16_t) port);
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return a;
}

/** Binds the socket to the address it is about to connect to; true when it could. */
bool lierALaCible (int poignee, const sockaddr_in& cible)
{
    // Links of earlier tests that ended on that port may still hold it while they close.
    const int un = 1;
    setsockopt (poignee, SOL_SOCKET, SO_REUSEADDR, &un, sizeof (un));
    if (::bind (poignee, reinterpret_cast<const sockaddr*> (&cible), sizeof (cible)) != 0)
        return false;

    // Closed with a reset, so the port is free again for the next attempt rather than held
    // a minute by the closing.
    const linger sansAttente { 1, 0 };
    setsockopt (poignee, SOL_SOCKET, SO_LINGER, &sansAttente, sizeof (sansAttente));
    return true;
}
} // namespace

BouclageConnexions::BouclageConnexions (int de, int a)
{
    compteEssais = 0;
    compteBouclees = 0;
    plageBouclage = ((uint32_t) de << 16) | (uint32_t) a;
}

BouclageConnexions::~BouclageConnexions()
{
    plageBouclage = 0;
}

int BouclageConnexions::essais() const
{
    return compteEssais.load();
}

int BouclageConnexions::bouclees() const
{
    return compteBouclees.load();
}

int socketBouclee (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    const auto cible = boucleLocale (port);
    if (s >= 0 && lierALaCible (s, cible)
        && __real_connect (s, reinterpret_cast<const sockaddr*> (&cible), sizeof (cible)) == 0)
        return s;
    if (s >= 0)
        ::close (s);
    return -1;
}

int base()
{
    return basePortEssai;
}

juce::StringArray cles (const juce::var& objet)
{
    juce::StringArray noms;
    if (auto* o = objet.getDynamicObject())
        for (const auto& p : o->getProperties())
            noms.add (p.name.toString());
    return noms;
}

void pomper()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

bool attendreQue (const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        pomper();
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        juce::Thread::sleep (1);
    }
}

void laisserTourner (int dureeMs)
{
    pomperMessages (dureeMs);
}

bool attendreLien (const vantrel::reseau::Membre& membre, bool relie, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (membre.estRelie() != relie)
    {
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

PairBrut::PairBrut (int port)
{
    auto s = std::make_unique<juce::StreamingSocket>();
    if (s->createListener (port, "127.0.0.1"))
        ecouteur = std::move (s);
}

PairBrut::~PairBrut() = default;

bool PairBrut::accepter (int delaiMs)
{
    return ecouteur != nullptr && attendreQue ([this]
    {
        if (ecouteur->waitUntilReady (true, 2) == 1)
            lien.reset (ecouteur->waitForNextConnection());
        return lien != nullptr;
    }, delaiMs);
}

bool PairBrut::lireOctets (void* destination, int taille, int delaiMs)
{
    if (lien == nullptr)
        return false;

    int lus = 0;
    bool ferme = false;
    attendreQue ([&]
    {
        const auto pret = lien->waitUntilReady (true, 2);
        if (pret < 0)
        {
            ferme = true;
            return true;
        }
        if (pret == 1)
        {
            const int n = lien->read (static_cast<char*> (destination) + lus, taille - lus, false);
            if (n <= 0)
                ferme = true;
            else
                lus += n;
        }
        return ferme || lus == taille;
    }, delaiMs);
    return ! ferme && lus == taille;
}

bool PairBrut::lireTrame (juce::MemoryBlock& charge, int delaiMs)
{
    uint8_t entete[8];
    if (! lireOctets (entete, 8, delaiMs))
        return false;
    if (juce::ByteOrder::littleEndianInt (entete) != 0x56414E54)
        return false;

    const auto longueur = (int) juce::ByteOrder::littleEndianInt (entete + 4);
    charge.setSize ((size_t) juce::jmax (0, longueur), true);
    return longueur <= 0 || lireOctets (charge.getData(), longueur, delaiMs);
}

juce::String PairBrut::lireTexte (int delaiMs)
{
    juce::MemoryBlock charge;
    if (! lireTrame (charge, delaiMs))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (charge.getData()), (int) charge.getSize());
}

juce::var PairBrut::lireMessage (int delaiMs)
{
    juce::MemoryBlock charge;
    if (! lireTrame (charge, delaiMs))
        return {};
    return vantrel::reseau::messageVersVar (charge);
}

bool PairBrut::silencieux (int dureeMs)
{
    uint8_t octet;
    bool arrive = false;
    attendreQue ([&]
    {
        if (lien != nullptr && lien->waitUntilReady (true, 1) == 1)
            arrive = lien->read (&octet, 1, false) > 0;
        return arrive;
    }, dureeMs);
    return ! arrive;
}

void PairBrut::ecrire (const void* octets, size_t taille)
{
    // The socket turns non-blocking once read from, so a long write goes in pieces.
    size_t ecrits = 0;
    attendreQue ([&]
    {
        if (lien == nullptr || lien->waitUntilReady (false, 2) < 0)
            return true;
        const int n = lien->write (static_cast<const char*> (octets) + ecrits, (int) (taille - ecrits));
        if (n > 0)
            ecrits += (size_t) n;
        return ecrits == taille;
    }, 2000);
}

void PairBrut::ecrireEntete (uint32_t magie, uint32_t longueur)
{
    uint8_t entete[8];
    for (int i = 0; i < 4; ++i)
    {
        entete[i] = (uint8_t) (magie >> (8 * i));
        entete[4 + i] = (uint8_t) (longueur >> (8 * i));
    }
    ecrire (entete, sizeof (entete));
}

void PairBrut::envoyerTexte (const juce::String& texte, uint32_t magie)
{
    const auto taille = texte.getNumBytesAsUTF8();
    ecrireEntete (magie, (uint32_t) taille);
    ecrire (texte.toRawUTF8(), taille);
}

void PairBrut::envoyer (const juce::var& message)
{
    const auto charge = vantrel::reseau::varVersMessage (message);
    ecrireEntete (0x56414E54, (uint32_t) charge.getSize());
    ecrire (charge.getData(), charge.getSize());
}

void PairBrut::fermerLien()
{
    lien.reset();
}

void PairBrut::fermerEcoute()
{
    ecouteur.reset();
}
} // namespace essaisReseau

extern "C" int __wrap_connect (int poignee, const sockaddr* adresse, socklen_t longueur)
{
    using namespace essaisReseau;
    if (adresse != nullptr && adresse->sa_family == AF_INET && longueur >= (socklen_t) sizeof (sockaddr_in))
    {
        const auto& cible = *reinterpret_cast<const sockaddr_in*> (adresse);
        const auto port = (uint32_t) ntohs (cible.sin_port);
        const auto plage = plageBouclage.load();
        if (cible.sin_addr.s_addr == htonl (INADDR_LOOPBACK) && port != 0 && port >= plage >> 16 && port <= (plage & 0xffffu))
        {
            ++compteEssais;
            // Taken by another socket (one linked to itself there, say): an ordinary attempt.
            if (lierALaCible (poignee, cible))
                ++compteBouclees;
        }
    }
    return __real_connect (poignee, adresse, longueur);
}
