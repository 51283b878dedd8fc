#include "network/Chef.h"

#include "network/Messages.h"
#include "network/Prise.h"

#include <algorithm>

namespace vantrel::reseau
{
Chef::Chef()
    : juce::Thread ("Vantrel chef"),
      vivant (std::make_shared<int> (0))
{
}

Chef::~Chef()
{
    // Expiring vivant first turns any pending deferred removal into a no-op, and clearing
    // surChangement stops notices during teardown.
    vivant.reset();
    surChangement = nullptr;
    arreter();

    {
        const std::lock_guard<std::mutex> l (verrouClients);
        clients.clear();
    }
    tableMembres.clear();
}

bool Chef::ecouter (int port)
{
    // Listening again on a new port first stops the previous accept loop and closes its socket.
    arreter();

    auto s = std::make_unique<juce::StreamingSocket>();
    // An empty address would listen on every interface.
    if (port < 1 || port > 65535 || ! s->createListener (port, "127.0.0.1"))
        return false;

    // Never blocking in accept, so the accepting thread always sees its exit flag.
    prise::preparer (s->getRawSocketHandle());
    ecoute = std::move (s);
    return startThread();
}

void Chef::arreter()
{
    stopThread (4000);   // the loop looks at its flag every 100 ms
    ecoute.reset();
}

void Chef::run()
{
    while (! threadShouldExit())
    {
        const auto etat = prise::attendre (ecoute->getRawSocketHandle(), true, 100);
        if (etat == prise::Etat::erreur)
            break;
        if (etat != prise::Etat::pret)
            continue;

        std::unique_ptr<juce::StreamingSocket> s (ecoute->waitForNextConnection());
        if (s == nullptr)
            continue;

        {
            const std::lock_guard<std::mutex> l (verrouClients);
            if ((int) clients.size() >= maxClients)
                continue;   // refused: the socket closes here
        }
        createConnectionObject()->demarrerAvecSocket (std::move (s));
    }
}

Chef::Client* Chef::createConnectionObject()
{
    auto client = std::make_unique<Client> (*this);
    auto* c = client.get();
    const std::lock_guard<std::mutex> l (verrouClients);
    clients.push_back (std::move (client));
    return c;
}

void Chef::traiterMessage (Client* client, const juce::var& message)
{
    // operator[] creates the record on a member's first message of any type, so a member that
    // never says "bonjour" still gets a number; numbers start at 1 and are not reused.
    auto& info = tableMembres[client];
    if (info.numero == 0)
        info.numero = prochainNumero++;
    info.vuMs = juce::Time::getMillisecondCounter();

    const auto type = message["type"].toString();
    if (type == "bonjour")
    {
        info.id = message["id"].toString();
        info.plugin = message["plugin"].toString();
        info.role = message["role"].toString();
        info.version = message["version"].toString();
        info.piste = message["piste"].toString();
        info.logiciel = message["logiciel"].toString();
        info.parametres = message["parametres"].clone();
    }
    else if (type == "parametres")
    {
        info.parametres = message["parametres"].clone();
    }
    else if (type == "piste")
    {
        info.piste = message["piste"].toString();
    }
    else
    {
        info.dernierMessage = message;
    }

    if (surChangement)
        surChangement();
}

void Chef::clientPerdu (Client* client)
{
    // Erasing before the notice lets surChangement see the table without the lost member.
    tableMembres.erase (client);
    if (surChangement)
        surChangement();

    // Not freed inside its own callback.
    juce::MessageManager::callAsync ([this, client, garde = std::weak_ptr<int> (vivant)]
    {
        // retirerClient destroys the Client, and its destructor disconnects it.
        if (! garde.expired())
            retirerClient (client);
    });
}

void Chef::retirerClient (Client* client)
{
    const std::lock_guard<std::mutex> l (verrouClients);
    clients.erase (std::remove_if (clients.begin(), clients.end(),
                                   [client] (const std::unique_ptr<Client>& c) { return c.get() == client; }),
                   clients.end());
}

Chef::Client::Client (Chef& proprietaire)
    : ConnexionTrame (true, magieVant, SurMagieFausse::perdue),
      chef (proprietaire)
{
}

Chef::Client::~Client()
{
    // ConnexionTrame requires this, so that no callback reaches a half-destroyed Client.
    deconnecter (true);
}

void Chef::Client::connectionMade()
{
    envoyerTrame (varVersMessage (objet ({ { "type", "bienvenue" } })));
}

void Chef::Client::connectionLost()
{
    chef.clientPerdu (this);
}

void Chef::Client::messageReceived (const juce::MemoryBlock& message)
{
    chef.traiterMessage (this, messageVersVar (message));
}
size_t Chef::nombreClients() const
{
    const std::lock_guard<std::mutex> l (verrouClients);
    return clients.size();
}

Chef::Client* Chef::premierClient() const
{
    const std::lock_guard<std::mutex> l (verrouClients);
    return clients.empty() ? nullptr : clients.front().get();
}
} // namespace vantrel::reseau
