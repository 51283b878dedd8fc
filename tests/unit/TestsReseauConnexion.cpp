#include "OutilsReseau.h"

#include "network/ConnexionTrame.h"
#include "network/Prise.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vantrel::reseau;

namespace
{
struct ConnexionNue : ConnexionTrame
{
    ConnexionNue() : ConnexionTrame (true, magieVant, SurMagieFausse::perdue) {}
    ~ConnexionNue() override { deconnecter(); }
    void connectionMade() override { ++faites; }
    void connectionLost() override { ++perdues; }
    void messageReceived (const juce::MemoryBlock&) override {}

    int faites = 0, perdues = 0;
};
} // namespace

TEST (ReseauConnexion, UnPortAuDelaDe65535NeJointPersonne)
{
    // Find a listener whose number, plus 65536, is a port the resolver would wrap onto it.
    for (int port = 4464; port < 4564; ++port)
    {
        essaisReseau::PairBrut pair (port);
        if (! pair.ecoute())
            continue;

        ConnexionNue connexion;
        EXPECT_FALSE (connexion.connecter ("127.0.0.1", port + 65536, 250));
        EXPECT_FALSE (pair.accepter (50));
        EXPECT_TRUE (connexion.connecter ("127.0.0.1", port, 250));
        return;
    }
    GTEST_SKIP() << "no free port in 4464..4563";
}

TEST (ReseauConnexion, UneConnexionRepriseNeRecoitRienDeLaPrecedente)
{
    essaisReseau::PairBrut pair (essaisReseau::base() + 5);
    ConnexionNue connexion;
    ASSERT_TRUE (connexion.connecter ("127.0.0.1", essaisReseau::base() + 5, 250));
    ASSERT_TRUE (pair.accepter (1000));

    // Closed and opened again before the message thread ran: the first link's loss notice
    // must not reach the second.
    connexion.deconnecter();
    ASSERT_TRUE (connexion.connecter ("127.0.0.1", essaisReseau::base() + 5, 250));
    essaisReseau::laisserTourner (100);
    EXPECT_EQ (connexion.perdues, 0);
    EXPECT_TRUE (connexion.estConnectee());
}

TEST (ReseauConnexion, UnSocketRelieASoiMemeSeReconnait)
{
    // Bound to a loopback port, then connected to that same port: Linux completes it.
    const int boucle = essaisReseau::socketBouclee (essaisReseau::base() + 4);
    ASSERT_GE (boucle, 0);
    EXPECT_TRUE (prise::estRelieeASoiMeme (boucle));
    ::close (boucle);

    essaisReseau::PairBrut pair (essaisReseau::base() + 4);
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", essaisReseau::base() + 4, 1000));
    EXPECT_FALSE (prise::estRelieeASoiMeme (client.getRawSocketHandle()));
}
