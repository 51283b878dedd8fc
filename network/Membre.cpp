#include "network/Membre.h"

#include "network/ConnexionTrame.h"
#include "network/Json.h"
#include "network/Messages.h"

#include <climits>
#include <cmath>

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
} // namespace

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
      id (juce::Uuid().toString())
{
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread (3000);   // every step of run() is bounded well below this
    connexion.reset();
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
    const auto type = message["type"].toString();
    const auto nombre = [] (const juce::var& v) { return (float) (double) v; };

    if (type == "regler")
    {
        const auto parametre = message["parametre"].toString();
        auto* o = message.getDynamicObject();
        if (o != nullptr && o->hasProperty ("brut"))
        {
            if (rappels.surReglerBrut)
                rappels.surReglerBrut (parametre, nombre (message["brut"]));
        }
        else if (rappels.surRegler)
        {
            rappels.surRegler (parametre, nombre (message["valeur"]));
        }
    }
    else if (type != "bienvenue" && rappels.surAutreMessage)
    {
        rappels.surAutreMessage (message);
    }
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
