#include "network/Membre.h"

#include "network/ConnexionTrame.h"
#include "network/Json.h"
#include "network/Messages.h"

#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace vantrel::reseau
{
namespace
{
constexpr int portParDefaut = 47860;
constexpr int nombrePorts = 6;
constexpr int delaiConnexionMs = 250;
constexpr int periodeReliee = 250;
constexpr int pauseApresEchecs = 2000;

juce::var messagePiste (const juce::String& nom)
{
    return objet ({ { "type", "piste" }, { "piste", nom } });
}

/** A "regler" as the member applies it: "brut" when present (null included), else
    "valeur"; nothing for a message of another type. */
std::optional<FileReglages::Reglage> lireReglage (const juce::var& message)
{
    if (message["type"].toString() != "regler")
        return std::nullopt;

    auto* o = message.getDynamicObject();
    const bool brut = o != nullptr && o->hasProperty ("brut");
    return FileReglages::Reglage { message["parametre"].toString(), (float) (double) message[brut ? "brut" : "valeur"], brut };
}
} // namespace

/** Lets a posted wake-up find out whether its member still exists. */
struct Membre::Garde
{
    explicit Garde (Membre& m) : membre (&m) {}

    template <typename Fonction>
    void siVivant (Fonction&& f)
    {
        const juce::ScopedLock l (verrou);
        if (membre != nullptr)
            f (*membre);
    }

    void oublier()
    {
        const juce::ScopedLock l (verrou);
        membre = nullptr;
    }

    juce::CriticalSection verrou;   // held through a batch, which a host's gesture may re-enter
    Membre* membre;
};

int portDepuisTexte (const juce::String& texte) noexcept
{
    auto p = texte.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negatif = false;
    if (*p == '+' || *p == '-')
        negatif = p.getAndAdvance() == '-';

    juce::int64 valeur = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        valeur = juce::jmin ((juce::int64) INT_MAX + 1, valeur * 10 + (*p - '0'));

    const auto lu = (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, negatif ? -valeur : valeur);
    return lu > 1024 ? lu : portParDefaut;
}

int portDeBase()
{
    static const int base = portDepuisTexte (juce::SystemStats::getEnvironmentVariable ("VANTREL_PORT_ESSAI", {}));
    return base;
}

/** The member's connection to the leader, one per attempt. */
class Membre::Connexion : public ConnexionTrame
{
public:
    explicit Connexion (Membre& proprietaire)
        : ConnexionTrame (proprietaire.rappelsSurFilMessages, magieVant, SurMagieFausse::sourde),
          membre (proprietaire)
    {
    }

    ~Connexion() override { deconnecter (true); }

private:
    Reception recevoirSurLecteur (const juce::MemoryBlock& charge) override
    {
        const auto message = messageVersVar (charge);
        if (message["type"].toString() != "regler")
            return Reception::aPoster;
        return membre.mettreEnAttente (message) ? Reception::prise : Reception::pleine;
    }

    void connectionMade() override {}
    void connectionLost() override { membre.relie.exchange (false); }
    void messageReceived (const juce::MemoryBlock& message) override { membre.traiterMessage (messageVersVar (message)); }

    Membre& membre;
};

Membre::Membre (juce::String nomPlugin, juce::String nomRole, juce::String numeroVersion)
    : juce::Thread ("Reseau Vantrel"),
      plugin (std::move (nomPlugin)),
      role (std::move (nomRole)),
      version (std::move (numeroVersion)),
      id (juce::Uuid().toString()),
      garde (std::make_shared<Garde> (*this))
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's loop calls a descriptor's callback once per pass, and a host that drives
    // it once per turn of its own loop: a batch a turn, however long the turn.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        eveil = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eveil >= 0)
        juce::LinuxEventLoop::registerFdCallback (eveil, [g = garde] (int)
        {
            g->siVivant ([] (Membre& m) { m.appliquerLot(); });
        });
   #endif
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread (3000);   // every step of run() is bounded well below this
    connexion.reset();   // joins its reader, the only thread that adds settings
    garde->oublier();
    stopTimer();
   #if JUCE_LINUX || JUCE_BSD
    if (eveil >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (eveil);
        close (eveil);
    }
   #endif
}

void Membre::demarrer (RappelsMembre rappelsInstalles, juce::String descriptionLogiciel)
{
    // The member thread reads both without a lock.
    if (isThreadRunning())
        return;

    rappels = std::move (rappelsInstalles);
    logiciel = std::move (descriptionLogiciel);
    startThread (juce::Thread::Priority::low);
}

void Membre::run()
{
    auto prochainControle = 0.0;

    while (! threadShouldExit())
    {
        if (relie.load())
        {
            ecrireEnAttente();
            const auto reste = prochainControle - juce::Time::getMillisecondCounterHiRes();
            if (reste > 0.0)
            {
                wait ((int) std::ceil (reste));   // a message put on the file ends it early
                continue;
            }
            verifierParametres();
            prochainControle = juce::Time::getMillisecondCounterHiRes() + periodeReliee;
            continue;
        }

        const juce::int64 base = portDeBase();
        for (auto port = base; port < base + nombrePorts && ! threadShouldExit(); ++port)
        {
            if (port > 65535)
                break;

            auto essai = std::make_unique<Connexion> (*this);
            if (! essai->connecter ("127.0.0.1", (int) port, delaiConnexionMs))
                continue;

            connexion = std::move (essai);   // closes the one lost before, if any
            saluer();
            break;
        }

        if (relie.load())
        {
            // the greeting is on the file; the first check comes one period later
            prochainControle = juce::Time::getMillisecondCounterHiRes() + periodeReliee;
            continue;
        }

        connexion.reset();   // a connection lost earlier is freed here
        {
            const std::lock_guard<std::mutex> l (verrou);
            file.vider();
        }
        wait (pauseApresEchecs);
    }
}

void Membre::saluer()
{
    const auto salut = bonjour();
    derniersParametres = texteJson (salut["parametres"]);

    const std::lock_guard<std::mutex> l (verrou);

    // Published with the greeting first on the file, so every other message follows it.
    file.vider();
    file.ajouter (salut);

    // A name given since the greeting copied it was dropped, the link being down.
    if (piste != salut["piste"].toString())
        file.ajouter (messagePiste (piste));

    relie.exchange (true);

    // A loss seen before the link was stored must not leave it up for ever.
    if (! connexion->estConnectee())
        relie.exchange (false);
}

void Membre::verifierParametres()
{
    if (! rappels.lireParametres)
        return;

    const auto liste = rappels.lireParametres();
    auto texte = texteJson (liste);
    if (texte == derniersParametres)
        return;

    derniersParametres = std::move (texte);
    envoyer (objet ({ { "type", "parametres" }, { "parametres", liste } }));
}

void Membre::ecrireEnAttente()
{
    // Only stopping interrupts the file: each write may take its whole bound.
    while (! threadShouldExit())
    {
        std::optional<juce::var> message;
        {
            const std::lock_guard<std::mutex> l (verrou);
            if (relie.load())
                message = file.prendre();
            else
                file.vider();
        }
        if (! message.has_value())
            return;

        if (! connexion->envoyerTrame (varVersMessage (*message)))
        {
            // Part of that frame may be out, so nothing after it may follow on this link.
            const std::lock_guard<std::mutex> l (verrou);
            file.vider();
            return;
        }
    }
}

void Membre::envoyer (const juce::var& message)
{
    if (! relie.load())
        return;

    {
        const std::lock_guard<std::mutex> l (verrou);
        if (! relie.load())
            return;
        file.ajouter (message);
    }
    notify();
}

juce::var Membre::bonjour()
{
    const auto liste = rappels.lireParametres ? rappels.lireParametres() : juce::var (juce::Array<juce::var>());
    return objet ({ { "type", "bonjour" },
                    { "id", id },
                    { "plugin", plugin },
                    { "role", role },
                    { "version", version },
                    { "piste", nomPiste() },
                    { "logiciel", logiciel },
                    { "parametres", liste } });
}

void Membre::traiterMessage (const juce::var& message)
{
    if (const auto reglage = lireReglage (message))
        appliquer (*reglage);
    else if (message["type"].toString() != "bienvenue" && rappels.surAutreMessage)
        rappels.surAutreMessage (message);
}

void Membre::appliquer (const FileReglages::Reglage& reglage)
{
    const auto& rappel = reglage.brut ? rappels.surReglerBrut : rappels.surRegler;
    if (rappel)
        rappel (reglage.parametre, reglage.valeur);
}

bool Membre::mettreEnAttente (const juce::var& message)
{
    auto reglage = lireReglage (message);
    jassert (reglage.has_value());

    // One that its callback would not take changes nothing: it waits for nothing either.
    if (! reglage.has_value() || ! (reglage->brut ? rappels.surReglerBrut : rappels.surRegler))
        return true;

    bool reveiller = false;
    {
        const std::lock_guard<std::mutex> l (verrouReglages);
        if (! reglages.ajouter (std::move (*reglage)))
            return false;
        reveiller = ! std::exchange (planifie, true);
       #if JUCE_LINUX || JUCE_BSD
        if (reveiller && eveil >= 0)
        {
            // Readable until a batch finds the file empty.
            const uint64_t un = 1;
            [[maybe_unused]] const auto n = write (eveil, &un, sizeof (un));
            return true;
        }
       #endif
    }

    // One wake-up per idle spell, so a flood posts nothing more: the timer paces the rest.
    if (reveiller && ! juce::MessageManager::callAsync ([g = garde] { g->siVivant ([] (Membre& m) { m.appliquerLot(); }); }))
    {
        const std::lock_guard<std::mutex> l (verrouReglages);
        planifie = false;   // no message thread: the next setting tries again
    }
    return true;
}

std::vector<FileReglages::Reglage> Membre::prendreLot()
{
    std::vector<FileReglages::Reglage> lot;
    lot.reserve ((size_t) reglagesParLot);
    const std::lock_guard<std::mutex> l (verrouReglages);
    for (auto r = reglages.prendre(); r.has_value(); r = reglages.prendre())
    {
        lot.push_back (std::move (*r));
        if ((int) lot.size() == reglagesParLot)
            break;
    }

    // Idle, and the descriptor quiet, only once a dispatch finds nothing, so that a reader's
    // next wake-up never lands in the dispatch that has just applied a batch.
    if (lot.empty())
    {
       #if JUCE_LINUX || JUCE_BSD
        if (eveil >= 0)
        {
            uint64_t compte = 0;
            [[maybe_unused]] const auto n = read (eveil, &compte, sizeof (compte));
        }
       #endif
        planifie = false;
    }
    return lot;
}

void Membre::appliquerLot()
{
    // Without the descriptor a timer paces the batches. JUCE's timer thread posts its next
    // message once the last was handled, which on a loaded machine may still be within the
    // same pass of the host's loop. Spaced batches leave the next one to a later pass unless
    // that pass itself lasts ecartLotsMs.
    const bool parMinuterie = eveil < 0;
    if (parMinuterie && juce::Time::getMillisecondCounterHiRes() - finDernierLot < ecartLotsMs)
    {
        if (! isTimerRunning())
            startTimer (1);
        return;
    }

    const auto lot = prendreLot();
    for (const auto& reglage : lot)
        appliquer (reglage);

    if (! parMinuterie)
        return;

    if (lot.empty())
    {
        stopTimer();
        return;
    }

    finDernierLot = juce::Time::getMillisecondCounterHiRes();
    if (! isTimerRunning())
        startTimer (1);
}

void Membre::timerCallback()
{
    appliquerLot();
}

void Membre::definirPiste (const juce::String& nom)
{
    auto message = messagePiste (nom);
    {
        const std::lock_guard<std::mutex> l (verrou);
        if (nom == piste)
            return;
        piste = nom;
        if (! relie.load())
            return;   // the next greeting carries it
        file.ajouter (std::move (message));
    }
    notify();
}

juce::String Membre::nomPiste() const
{
    const std::lock_guard<std::mutex> l (verrou);
    return piste;
}
} // namespace vantrel::reseau
