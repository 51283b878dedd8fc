#include "network/Membre.h"

#include "network/Json.h"
#include "network/Messages.h"

#include <climits>

namespace vantrel::reseau
{
namespace
{
constexpr int portParDefaut = 47860;
constexpr int nombrePorts = 6;
constexpr int delaiConnexionMs = 250;
constexpr int periodeReliee = 250;
constexpr int pauseApresEchecs = 2000;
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

    std::unique_ptr<Connexion> derniere;
    {
        const std::lock_guard<std::mutex> l (verrou);
        derniere = std::move (connexion);
    }
}

void Membre::run()
{
    while (! threadShouldExit())
    {
        if (relie.load())
        {
            if (lireParametres)
            {
                const auto liste = lireParametres();
                auto texte = texteJson (liste);
                if (texte != derniersParametres)
                {
                    derniersParametres = std::move (texte);
                    envoyerTrame (varVersMessage (objet ({ { "type", "parametres" }, { "parametres", liste } })), true);
                }
            }
            wait (periodeReliee);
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

            // The connection replaced here is closed after the lock is released: closing
            // waits for its callbacks, and those may be waiting for this lock.
            std::unique_ptr<Connexion> ancienne;
            {
                const std::lock_guard<std::mutex> l (verrou);
                ancienne = std::move (connexion);
                connexion = std::move (essai);
                relie.exchange (true);
                derniersParametres.clear();

                // A loss seen before the link was stored must not leave it up for ever.
                if (! connexion->estConnectee())
                    relie.exchange (false);
            }
            break;
        }

        if (relie.load())
        {
            const auto salut = bonjour();
            derniersParametres = texteJson (salut["parametres"]);
            envoyerTrame (varVersMessage (salut), false);
        }
        else
        {
            // A connection lost earlier is freed here, also outside the lock.
            std::unique_ptr<Connexion> perdue;
            {
                const std::lock_guard<std::mutex> l (verrou);
                perdue = std::move (connexion);
            }
        }

        wait (relie.load() ? periodeReliee : pauseApresEchecs);
    }
}

void Membre::envoyerTrame (const juce::MemoryBlock& trame, bool siRelie)
{
    const std::lock_guard<std::mutex> l (verrou);
    if (connexion != nullptr && (! siRelie || relie.load()))
        connexion->envoyerTrame (trame);
}

void Membre::envoyer (const juce::var& message)
{
    if (relie.load())
        envoyerTrame (varVersMessage (message), true);
}

juce::var Membre::bonjour()
{
    juce::String nomPiste;
    {
        const std::lock_guard<std::mutex> l (verrou);
        nomPiste = piste;
    }

    const auto liste = lireParametres ? lireParametres() : juce::var (juce::Array<juce::var>());
    return objet ({ { "type", "bonjour" },
                    { "id", id },
                    { "plugin", plugin },
                    { "role", role },
                    { "version", version },
                    { "piste", nomPiste },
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
            if (surReglerBrut)
                surReglerBrut (parametre, nombre (message["brut"]));
        }
        else if (surRegler)
        {
            surRegler (parametre, nombre (message["valeur"]));
        }
    }
    else if (type != "bienvenue" && surAutreMessage)
    {
        surAutreMessage (message);
    }
}

void Membre::definirPiste (const juce::String& nom)
{
    {
        const std::lock_guard<std::mutex> l (verrou);
        if (nom == piste)
            return;
        piste = nom;
    }
    envoyer (objet ({ { "type", "piste" }, { "piste", nom } }));
}

Membre::Connexion::Connexion (Membre& proprietaire)
    : ConnexionTrame (proprietaire.rappelsSurFilMessages, magieVant, SurMagieFausse::sourde),
      membre (proprietaire)
{
}

Membre::Connexion::~Connexion()
{
    deconnecter (true);
}

void Membre::Connexion::connectionLost()
{
    membre.relie.exchange (false);
}

void Membre::Connexion::messageReceived (const juce::MemoryBlock& message)
{
    membre.traiterMessage (messageVersVar (message));
}
} // namespace vantrel::reseau
