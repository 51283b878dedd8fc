#pragma once

#include "network/ConnexionTrame.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel::reseau
{
/** The leader's record of one connected member, built from its messages. */
struct InfoMembre
{
    int numero = 0;   // 0 until its first message
    juce::String id;
    juce::String plugin;
    juce::String role;
    juce::String version;
    juce::String piste;
    juce::String logiciel;
    juce::var parametres;
    juce::var dernierMessage;    // the last message of any other type, whole
    juce::uint32 vuMs = 0;       // juce::Time::getMillisecondCounter at its last message
};

/** Leader side of the instance network: accepts members on 127.0.0.1, greets each with
    "bienvenue" and keeps a table of them. The plug-in never runs it; it is the other end
    the tests speak to.
    Threads: the accepting thread only appends to the connections, under verrouClients; the
    connection callbacks, traiterMessage, clientPerdu, the deferred removal, the table of
    members and surChangement on the message thread. Construct, listen and destroy on the message
    thread. */
class Chef : private juce::Thread
{
public:
    class Client;

    static constexpr int maxClients = 256;

    Chef();
    ~Chef() override;

    /** Listens on 127.0.0.1 only, at port, and starts accepting; false when it cannot. */
    bool ecouter (int port);

    /** Stops accepting and closes the listening socket; connected members stay. */
    void arreter();

    /** A new connection for an accepted socket, appended to clients. Accepting thread. */
    Client* createConnectionObject();

    /** Records a member's message and gives the change notice. Message thread. */
    void traiterMessage (Client* client, const juce::var& message);

    /** Forgets a member whose link was lost; its connection is freed later. Message thread. */
    void clientPerdu (Client* client);

    /** Called after every change of the table of members. Message thread. */
    std::function<void()> surChangement;

    /** The members that spoke, by connection. Message thread. */
    [[nodiscard]] const std::map<Client*, InfoMembre>& membres() const noexcept { return tableMembres; }

    /** How many connections are open, those not yet heard from included. Any thread. */
    [[nodiscard]] size_t nombreClients() const;

    /** The oldest open connection, or null. Message thread: a lost one is freed there. */
    [[nodiscard]] Client* premierClient() const;

private:
    int prochainNumero = 1;
    mutable std::mutex verrouClients;
    std::vector<std::unique_ptr<Client>> clients;
    std::shared_ptr<int> vivant;
    std::map<Client*, InfoMembre> tableMembres;

    void run() override;
    void retirerClient (Client* client);

    std::unique_ptr<juce::StreamingSocket> ecoute;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chef)
};

/** The leader's connection to one member. */
class Chef::Client : public ConnexionTrame
{
public:
    explicit Client (Chef& proprietaire);
    ~Client() override;

protected:
    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    Chef& chef;
};
} // namespace vantrel::reseau
