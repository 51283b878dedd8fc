// Two instances of the built bundle, each played in real time by the console host in a
// process of its own, link to the project's leader on loopback and obey it.
#include "Bundle.h"

#include "network/Chef.h"
#include "network/Messages.h"

#include <set>

TEST (BundleReseau, DeuxInstancesJoueesSeRelientRapportentEtObeissent)
{
    using vantrel::reseau::Chef;

    // The children inherit the process's ports; the leader listens on one of their six.
    ASSERT_GT (basePortsEssai, 0);
    Chef chef;
    ASSERT_TRUE (chef.ecouter (basePortsEssai + 2));

    const auto dossier = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("reseau", "");
    ASSERT_TRUE (dossier.createDirectory());
    juce::File etats[2] = { dossier.getChildFile ("a.etat"), dossier.getChildFile ("b.etat") };
    juce::ChildProcess hotes[2];
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE (hotes[k].start (juce::StringArray { SIRVANE_HOTE_CONSOLE, "jouer", cheminBundle, "5",
                                                          "--etat-sortie", etats[k].getFullPathName() }));

    // The host's scan makes a short-lived instance that may link too, so every member that
    // greets is told, until two of them report their levels and the change.
    std::set<juce::String> dits;
    EXPECT_TRUE (attendre ([&]
    {
        int obeissants = 0;
        for (const auto& [client, info] : chef.membres())
        {
            if (info.plugin != "Sirvane" || info.parametres.size() != 15)
                continue;
            if (dits.insert (info.id).second)
                client->envoyerTrame (vantrel::reseau::varVersMessage (vantrel::reseau::objet (
                    { { "type", "regler" }, { "parametre", "mix" }, { "brut", 30.0 } })));
            // Playing, each also reports its levels.
            const auto& mesures = info.dernierMessage;
            const bool rapporte = mesures["type"].toString() == "mesures" && (double) mesures["entree"] > -150.0;
            obeissants += rapporte && (double) info.parametres[13]["brut"] == 30.0 ? 1 : 0;
        }
        return obeissants == 2;
    }, 6000));

    juce::StringArray mixes;
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_TRUE (hotes[k].waitForProcessToFinish (15000));
        EXPECT_EQ (hotes[k].getExitCode(), 0u) << hotes[k].readAllProcessOutput();

        juce::MemoryBlock etat;
        ASSERT_TRUE (etats[k].loadFileAsData (etat));
        auto g = chargerBundle();
        ASSERT_NE (g.instance, nullptr);
        ASSERT_TRUE (hote::chargerEtatComposant (*g.instance, etat));
        mixes.add (hote::parametre (*g.instance, "mix")->getCurrentValueAsText());
    }
    EXPECT_EQ (mixes.joinIntoString (","), "30,30");
    dossier.deleteRecursively();
}

TEST (BundleReseau, UneInstanceInondeeFinitAChaqueParametreSaDerniereValeur)
{
    using vantrel::reseau::Chef;

    ASSERT_GT (basePortsEssai, 0);
    Chef chef;
    ASSERT_TRUE (chef.ecouter (basePortsEssai + 2));

    const auto dossier = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("inonde", "");
    ASSERT_TRUE (dossier.createDirectory());
    const auto etat = dossier.getChildFile ("etat");
    juce::ChildProcess hoteJoue;
    ASSERT_TRUE (hoteJoue.start (juce::StringArray { SIRVANE_HOTE_CONSOLE, "jouer", cheminBundle, "5",
                                                     "--etat-sortie", etat.getFullPathName() }));

    // The instance played reports its levels; the scan's short-lived one never does.
    Chef::Client* joue = nullptr;
    ASSERT_TRUE (attendre ([&]
    {
        for (const auto& [client, info] : chef.membres())
            if (info.plugin == "Sirvane" && info.dernierMessage["type"].toString() == "mesures")
                joue = client;
        return joue != nullptr;
    }, 6000));

    // Far more than the member keeps waiting, sent as fast as the link takes them.
    constexpr int n = 4000;
    const char* ids[] = { "mix", "depth" };
    const auto valeur = [] (int k) { return (k * 37) % 97 + 1; };
    for (int k = 0; k < n; ++k)
    {
        ASSERT_TRUE (joue->envoyerTrame (vantrel::reseau::varVersMessage (vantrel::reseau::objet (
            { { "type", "regler" }, { "parametre", ids[k % 2] }, { "brut", valeur (k) } })))) << k;
        if (k % 500 == 499)
            hote::pomperMessages();
    }

    ASSERT_TRUE (hoteJoue.waitForProcessToFinish (15000));
    EXPECT_EQ (hoteJoue.getExitCode(), 0u) << hoteJoue.readAllProcessOutput();
    juce::MemoryBlock donnees;
    ASSERT_TRUE (etat.loadFileAsData (donnees));
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    ASSERT_TRUE (hote::chargerEtatComposant (*g.instance, donnees));
    for (int k = n - 2; k < n; ++k)
        EXPECT_EQ (hote::parametre (*g.instance, ids[k % 2])->getCurrentValueAsText(), juce::String (valeur (k))) << ids[k % 2];
    dossier.deleteRecursively();
}
