#include "network/ConnexionTrame.h"

#include "network/Prise.h"

#include <cstring>

namespace vantrel::reseau
{
namespace
{
constexpr int tranchePretMs = 100;   // how often a waiting reader looks at its exit flag
constexpr size_t trancheLecture = 65536;

void ecrireMot (uint8_t* destination, uint32_t mot) noexcept
{
    for (int i = 0; i < 4; ++i)
        destination[i] = (uint8_t) (mot >> (8 * i));
}
} // namespace

/** Lets posted callbacks find out whether their connection still exists. */
struct ConnexionTrame::Garde
{
    explicit Garde (ConnexionTrame& c) : cible (c) {}

    template <typename Fonction>
    void siSure (Fonction&& f)
    {
        const juce::ScopedLock l (verrou);
        if (sure)
            f (cible);
    }

    void rendreSure (bool s)
    {
        const juce::ScopedLock l (verrou);
        sure = s;
    }

    juce::CriticalSection verrou;   // re-entrant, so a callback may close its own connection
    ConnexionTrame& cible;
    bool sure = false;
    std::atomic<int> enAttente { 0 };
};

class ConnexionTrame::Lecteur : public juce::Thread
{
public:
    explicit Lecteur (ConnexionTrame& c) : juce::Thread ("Vantrel lecture"), connexion (c) {}
    void run() override { connexion.lireBoucle(); }

private:
    ConnexionTrame& connexion;
};

enum class ConnexionTrame::Lecture
{
    complete,
    interrompue,   // the reader was asked to stop
    finie          // the peer closed, or the socket failed
};

ConnexionTrame::ConnexionTrame (bool rappels, uint32_t magieTrame, SurMagieFausse surMagie)
    : rappelsSurFilMessages (rappels),
      magie (magieTrame),
      surMagieFausse (surMagie),
      garde (std::make_shared<Garde> (*this)),
      lecteur (std::make_unique<Lecteur> (*this))
{
}

ConnexionTrame::~ConnexionTrame()
{
    // A derived class that skipped deconnecter could still be called back half-destroyed.
    jassert (! garde->sure);
    deconnecter (false);
}

bool ConnexionTrame::connecter (const juce::String& hote, int port, int delaiMs)
{
    deconnecter();

    // The resolver wraps larger numbers (70000 would reach port 4464).
    if (port < 1 || port > 65535)
        return false;

    auto s = std::make_unique<juce::StreamingSocket>();
    if (! s->connect (hote, port, delaiMs))
        return false;

    // A closed port inside the system's range of automatic source ports may be given to the
    // attempt as its own source, and TCP then completes the connection to itself. That is no
    // peer: closed here, it fails as a port without a listener does.
    if (prise::estRelieeASoiMeme (s->getRawSocketHandle()))
        return false;

    demarrerAvecSocket (std::move (s));
    return true;
}

void ConnexionTrame::demarrerAvecSocket (std::unique_ptr<juce::StreamingSocket> nouvelle)
{
    jassert (nouvelle != nullptr && socket == nullptr);
    const int h = nouvelle->getRawSocketHandle();
    prise::preparer (h);

    {
        const std::lock_guard<std::mutex> l (verrouEnvoi);
        socket = std::move (nouvelle);
        poignee = h;
        perdue = false;
    }

    // A fresh guard per link, so that a notice posted for an earlier link never reaches this one.
    garde = std::make_shared<Garde> (*this);
    garde->rendreSure (true);
    annoncer (true);
    lecteur->startThread();
}

bool ConnexionTrame::envoyerTrame (const juce::MemoryBlock& message)
{
    const std::lock_guard<std::mutex> l (verrouEnvoi);
    const int h = poignee.load();
    if (socket == nullptr || h < 0 || perdue.load())
        return false;

    const size_t total = 8 + message.getSize();
    juce::MemoryBlock trame (total);
    auto* octets = static_cast<uint8_t*> (trame.getData());
    ecrireMot (octets, magie);
    ecrireMot (octets + 4, (uint32_t) message.getSize());
    if (message.getSize() > 0)
        std::memcpy (octets + 8, message.getData(), message.getSize());

    const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiEnvoiMs;
    size_t envoyes = 0;
    while (envoyes < total)
    {
        size_t n = 0;
        const auto etat = prise::ecrire (h, octets + envoyes, total - envoyes, n);
        if (etat == prise::Etat::pret)
        {
            envoyes += n;
            continue;
        }
        if (etat != prise::Etat::attente)
            return false;

        const auto reste = (int) (limite - juce::Time::getMillisecondCounterHiRes());
        if (reste <= 0)
        {
            // The peer stopped reading: part of a frame may be out, so the stream is
            // spoilt; the reader sees the cut and reports the loss.
            perdue = true;
            prise::couper (h);
            return false;
        }
        if (prise::attendre (h, false, reste) == prise::Etat::erreur)
            return false;
    }
    return true;
}

void ConnexionTrame::deconnecter (bool notifier)
{
    lecteur->signalThreadShouldExit();

    // Shut first, so a reader waiting on the socket (and a send waiting for room) wakes now
    // rather than at the end of its slice. Outside verrouEnvoi: shutting frees nothing, and
    // only this call closes the handle.
    prise::couper (poignee.load());

    if (juce::Thread::getCurrentThread() != lecteur.get())
        lecteur->waitForThreadToExit (-1);   // bounded anyway: the reader looks at its flag every 100 ms

    {
        const std::lock_guard<std::mutex> l (verrouEnvoi);
        socket.reset();
        poignee = -1;
    }

    if (notifier)
        annoncer (false);
    garde->rendreSure (false);
}

bool ConnexionTrame::estConnectee() const noexcept
{
    return poignee.load() >= 0 && ! perdue.load() && lecteur->isThreadRunning();
}

void ConnexionTrame::lireBoucle()
{
    const int h = poignee.load();
    bool sourde = false;
    char rebut[4096];

    while (! lecteur->threadShouldExit())
    {
        const auto pret = prise::attendre (h, true, tranchePretMs);
        if (pret == prise::Etat::attente)
        {
            if (perdue.load())
                break;
            continue;
        }
        if (pret == prise::Etat::erreur)
            break;

        if (sourde)
        {
            // Nothing more is delivered, but the bytes are still taken so that the peer
            // is not blocked and its closing is still seen.
            size_t n = 0;
            const auto etat = prise::lire (h, rebut, sizeof (rebut), n);
            if (etat == prise::Etat::ferme || etat == prise::Etat::erreur)
                break;
            continue;
        }

        uint8_t entete[8];
        size_t lus = 0;
        const auto lecture = lireExactement (reinterpret_cast<char*> (entete), sizeof (entete), lus);
        if (lecture == Lecture::interrompue)
            return;
        if (lecture == Lecture::finie)
            break;   // also after 1 to 7 bytes of a header: the link is gone all the same

        if (juce::ByteOrder::littleEndianInt (entete) != magie)
        {
            if (surMagieFausse == SurMagieFausse::perdue)
                break;
            sourde = true;
            continue;
        }

        const auto longueur = (int32_t) juce::ByteOrder::littleEndianInt (entete + 4);
        if (longueur <= 0)
            continue;
        if (longueur > tailleMaxTrame)
            break;

        juce::MemoryBlock charge;
        size_t recus = 0;
        auto fin = Lecture::complete;
        while (recus < (size_t) longueur && fin == Lecture::complete)
        {
            const auto tranche = juce::jmin (trancheLecture, (size_t) longueur - recus);
            charge.setSize (recus + tranche, false);
            fin = lireExactement (static_cast<char*> (charge.getData()) + recus, tranche, lus);
            recus += lus;
        }

        if (fin == Lecture::interrompue)
            return;

        charge.setSize (recus, false);
        livrer (std::move (charge));
        if (fin == Lecture::finie)
            break;
    }

    if (! lecteur->threadShouldExit())
        perdre();
}

ConnexionTrame::Lecture ConnexionTrame::lireExactement (char* destination, size_t taille, size_t& lus)
{
    const int h = poignee.load();
    lus = 0;
    while (lus < taille)
    {
        if (lecteur->threadShouldExit())
            return Lecture::interrompue;

        size_t n = 0;
        const auto etat = prise::lire (h, destination + lus, taille - lus, n);
        if (etat == prise::Etat::pret)
        {
            lus += n;
            continue;
        }
        if (etat != prise::Etat::attente || perdue.load())
            return Lecture::finie;
        if (prise::attendre (h, true, tranchePretMs) == prise::Etat::erreur)
            return Lecture::finie;
    }
    return Lecture::complete;
}

void ConnexionTrame::livrer (juce::MemoryBlock&& message)
{
    if (! rappelsSurFilMessages)
    {
        messageReceived (message);
        return;
    }

    // A peer that sends faster than the message thread reads waits on its own socket.
    for (auto r = recevoirSurLecteur (message); r != Reception::aPoster; r = recevoirSurLecteur (message))
    {
        if (r == Reception::prise || lecteur->threadShouldExit())
            return;
        lecteur->wait (5);
    }

    while (garde->enAttente.load() >= maxEnAttente)
    {
        if (lecteur->threadShouldExit())
            return;
        lecteur->wait (5);
    }

    ++garde->enAttente;
    const bool poste = juce::MessageManager::callAsync ([g = garde, m = std::move (message)]
    {
        g->siSure ([&m] (ConnexionTrame& c) { c.messageReceived (m); });
        --g->enAttente;
    });
    if (! poste)
        --garde->enAttente;
}

void ConnexionTrame::perdre()
{
    perdue = true;
    {
        const std::lock_guard<std::mutex> l (verrouEnvoi);
        prise::couper (poignee.load());
    }
    annoncer (false);
}

void ConnexionTrame::annoncer (bool faite)
{
    if (faite)
        annoncee = true;
    else if (! annoncee.exchange (false))
        return;

    if (! rappelsSurFilMessages)
    {
        if (faite)
            connectionMade();
        else
            connectionLost();
        return;
    }

    juce::MessageManager::callAsync ([g = garde, faite]
    {
        g->siSure ([faite] (ConnexionTrame& c)
        {
            if (faite)
                c.connectionMade();
            else
                c.connectionLost();
        });
    });
}
} // namespace vantrel::reseau
