#include "OutilsReseau.h"

#include "network/ConnexionTrame.h"
#include "network/Membre.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace vantrel::reseau;

TEST (ReseauPort, LitLaVariableCommeAtoi)
{
    struct Cas { const char* texte; int base; };
    const Cas cas[] = {
        { "", 47860 },      { "abc", 47860 },    { "0", 47860 },        { "-5", 47860 },
        { "1024", 47860 },  { "1025", 1025 },    { "5000abc", 5000 },   { "70000", 70000 },
        { " \t2000", 2000 }, { "+3000", 3000 },  { "30 00", 47860 }, { "- 3000", 47860 },
        { "99999999999999999999", INT_MAX },
    };
    for (const auto& c : cas)
        EXPECT_EQ (portDepuisTexte (c.texte), c.base) << '"' << c.texte << '"';
}

TEST (ReseauPort, LaBaseEstLueUneFoisParProcessus)
{
    EXPECT_EQ (portDeBase(), essaisReseau::base());

    const auto avant = juce::SystemStats::getEnvironmentVariable ("VANTREL_PORT_ESSAI", {});
    setenv ("VANTREL_PORT_ESSAI", "5000", 1);
    EXPECT_EQ (portDeBase(), essaisReseau::base());
    setenv ("VANTREL_PORT_ESSAI", avant.toRawUTF8(), 1);
}

namespace
{
struct ConnexionNue : ConnexionTrame
{
    ConnexionNue() : ConnexionTrame (true, magieVant, SurMagieFausse::perdue) {}
    ~ConnexionNue() override { deconnecter(); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};
} // namespace

TEST (ReseauPort, UnPortAuDelaDe65535NeJointPersonne)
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
