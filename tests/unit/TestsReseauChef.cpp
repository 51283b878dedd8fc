#include "OutilsReseau.h"

#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"
#include "core/common/Utf8.h"
#include "network/Chef.h"
#include "network/Membre.h"
#include "network/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace vantrel::reseau;
using essaisReseau::attendreQue;
using essaisReseau::base;
using essaisReseau::cles;

namespace
{
struct Gestes : juce::AudioProcessorListener
{
    int debuts = 0, changements = 0, fins = 0;
    int horsGeste = 0;          // changes with no gesture of their parameter open
    std::map<int, int> ouverts;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        ++changements;
        horsGeste += ouverts[i] == 1 ? 0 : 1;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        ++debuts;
        ++ouverts[i];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        ++fins;
        --ouverts[i];
    }

    void remettre()
    {
        debuts = changements = fins = horsGeste = 0;
        ouverts.clear();
    }
};

/** A real leader on the base port and a processor whose member has greeted it. */
class ChefEtProcesseur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        essaisReseau::pomper();
        ASSERT_TRUE (chef->ecouter (base()));
        processeur = std::make_unique<ModulationProcessor>();
        ASSERT_TRUE (attendreQue ([this] { return info() != nullptr && info()->plugin.isNotEmpty(); }, 3000));
        processeur->addListener (&gestes);
    }

    void TearDown() override
    {
        if (processeur != nullptr)
            processeur->removeListener (&gestes);
        processeur.reset();
        chef.reset();
        essaisReseau::pomper();
    }

    /** The record of the only member, or null. */
    const InfoMembre* info() const
    {
        return chef->membres().size() == 1 ? &chef->membres().begin()->second : nullptr;
    }

    void envoyerAuMembre (const juce::var& message)
    {
        ASSERT_EQ (chef->nombreClients(), 1u);
        chef->premierClient()->envoyerTrame (varVersMessage (message));
    }

    float brut (const char* id) const { return processeur->arbreParametres().getRawParameterValue (id)->load(); }

    std::unique_ptr<Chef> chef = std::make_unique<Chef>();
    std::unique_ptr<ModulationProcessor> processeur;
    Gestes gestes;
};
} // namespace

TEST_F (ChefEtProcesseur, LeSalutListeLesQuinzeParametresDansLOrdre)
{
    const auto* i = info();
    EXPECT_EQ (i->numero, 1);
    EXPECT_EQ (i->plugin, "Sirvane");
    EXPECT_EQ (i->role, "plugin");
    EXPECT_EQ (i->version, "1.0.0");
    EXPECT_EQ (i->id, processeur->membre().identifiant());
    EXPECT_EQ (i->logiciel, juce::String (juce::PluginHostType().getHostDescription()));

    ASSERT_TRUE (i->parametres.isArray());
    ASSERT_EQ (i->parametres.size(), nombreParametres);
    for (int k = 0; k < nombreParametres; ++k)
    {
        const auto& p = i->parametres[k];
        EXPECT_EQ (p["id"].toString(), identifiantsParametres[k]);
        EXPECT_EQ (cles (p).joinIntoString (","), "id,nom,valeur,brut,texte,pas");
    }

    struct Cas { int index; const char* nom; double brut; const char* texte; int pas; };
    const Cas cas[] = {
        { pMode, "Mode", 0.0, "Chorus", 4 },
        { pRate, "Rate", 0.8, "0.80 Hz", juce::AudioProcessor::getDefaultNumParameterSteps() },
        { pVoix, "Voices", 2.0, "2", 4 },
        { pCoupeHaut, "High Cut", 12000.0, "12000 Hz", juce::AudioProcessor::getDefaultNumParameterSteps() },
        { pSortie, "Output", 0.0, "0.0 dB", juce::AudioProcessor::getDefaultNumParameterSteps() },
    };
    for (const auto& c : cas)
    {
        const auto& p = i->parametres[c.index];
        EXPECT_EQ (p["nom"].toString(), c.nom);
        EXPECT_NEAR ((double) p["brut"], c.brut, 1.0e-6) << c.nom;
        EXPECT_EQ (p["texte"].toString(), c.texte);
        EXPECT_EQ ((int) p["pas"], c.pas) << c.nom;
    }
}

TEST_F (ChefEtProcesseur, ReglerEstUnGesteCompletEtRevientDansLaListe)
{
    struct Cas { const char* id; juce::var brut, valeur; float attendu; };
    const juce::var absent = juce::var::undefined();
    const Cas cas[] = {
        { "depth", 150.0, absent, 100.0f },
        { "depth", -10.0, absent, 0.0f },
        { "coupeBas", juce::var(), absent, 20.0f },
        { "mix", 30.0, 0.9, 30.0f },
        { "mix", absent, 1.5, 100.0f },
        { "mix", absent, -1.0, 0.0f },
        { "feedback", 12.4, absent, 12.0f },
        { "mode", 3, absent, 3.0f },
    };

    for (const auto& c : cas)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", "regler");
        o->setProperty ("parametre", c.id);
        if (! c.brut.isUndefined())
            o->setProperty ("brut", c.brut);
        if (! c.valeur.isUndefined())
            o->setProperty ("valeur", c.valeur);

        gestes.remettre();
        envoyerAuMembre (juce::var (o));
        ASSERT_TRUE (attendreQue ([this] { return gestes.fins > 0; }, 1000)) << c.id;
        EXPECT_EQ (gestes.debuts, 1) << c.id;
        EXPECT_EQ (gestes.changements, 1) << c.id;
        EXPECT_EQ (gestes.fins, 1) << c.id;
        EXPECT_NEAR (brut (c.id), c.attendu, 1.0e-4) << c.id;
    }

    // The member thread reports the last change at its next check.
    EXPECT_TRUE (attendreQue ([this] { return (double) info()->parametres[pMode]["brut"] == 3.0; }, 1000));
    EXPECT_EQ (info()->parametres[pMode]["texte"].toString(), "Doubler");
}

TEST_F (ChefEtProcesseur, UnChefQuiAttendChaqueReglageVoitChacunCommeUnGeste)
{
    // Both value forms, on three parameters in turn; each setting waited for.
    constexpr int n = 60;
    const char* ids[] = { "mix", "depth", "largeur" };
    for (int k = 0; k < n; ++k)
    {
        const auto* id = ids[k % 3];
        auto* p = processeur->arbreParametres().getParameter (id);
        const auto cible = (float) (k % 2 == 0 ? 10 + k : 90 - k);
        if (k % 4 < 2)
            envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", id }, { "brut", cible } }));
        else
            envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", id }, { "valeur", p->convertTo0to1 (cible) } }));
        ASSERT_TRUE (attendreQue ([this, k] { return gestes.fins == k + 1; }, 1000)) << k;
        EXPECT_NEAR (brut (id), cible, 1.0e-3) << k;
    }
    EXPECT_EQ (gestes.debuts, n);
    EXPECT_EQ (gestes.changements, n);
    EXPECT_EQ (gestes.horsGeste, 0);
}

TEST_F (ChefEtProcesseur, ApresUneInondationChaqueParametreFinitASaDerniereValeur)
{
    // Sent while the message loop stands still, more than the member keeps waiting, so that
    // some may coalesce (how many depends on how far the reader got before the loop turns). A
    // setting of a parameter that was not flooded follows them all: once it is made every one
    // before it was.
    constexpr int n = 3000;
    const char* ids[] = { "mix", "depth", "largeur", "feedback" };
    const auto valeur = [] (int k) { return (double) ((k * 37) % 97 + 1); };
    for (int k = 0; k < n; ++k)
        envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", ids[k % 4] }, { "brut", valeur (k) } }));
    ASSERT_NE (brut ("mode"), 2.0f);
    envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", "mode" }, { "brut", 2 } }));

    ASSERT_TRUE (attendreQue ([this] { return brut ("mode") == 2.0f; }, 5000));
    for (int k = n - 4; k < n; ++k)
        EXPECT_NEAR (brut (ids[k % 4]), valeur (k), 1.0e-3) << ids[k % 4];
    EXPECT_LE (gestes.debuts, n + 1);
    EXPECT_EQ (gestes.debuts, gestes.fins);
    EXPECT_EQ (gestes.changements, gestes.fins);
    EXPECT_EQ (gestes.horsGeste, 0);
}

TEST_F (ChefEtProcesseur, ReglerNeToucheRienQuandLeMessageNeVisePasUnParametre)
{
    envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", "inconnu" }, { "brut", 1.0 } }));
    envoyerAuMembre (objet ({ { "type", "regler" }, { "brut", 1.0 } }));
    envoyerAuMembre (objet ({ { "type", "Regler" }, { "parametre", "mix" }, { "brut", 1.0 } }));
    envoyerAuMembre (objet ({ { "type", "regler " }, { "parametre", "mix" }, { "brut", 1.0 } }));
    // The messages of one link arrive in order: once this one is seen, the others were handled.
    envoyerAuMembre (objet ({ { "type", "regler" }, { "parametre", "largeur" }, { "brut", 40.0 } }));

    ASSERT_TRUE (attendreQue ([this] { return gestes.fins > 0; }, 1000));
    EXPECT_EQ (gestes.debuts, 1);
    EXPECT_EQ (gestes.changements, 1);
    EXPECT_EQ (brut ("mix"), 50.0f);
    EXPECT_EQ (brut ("largeur"), 40.0f);
}

TEST_F (ChefEtProcesseur, LeNomDePisteArriveTelQuel)
{
    const auto nom = utf8 ("  Flûte — été ");
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = nom;
    processeur->updateTrackProperties (proprietes);
    ASSERT_TRUE (attendreQue ([&] { return info()->piste == nom; }, 1000));

    // An empty name is what the framework gives when the host gives none.
    processeur->updateTrackProperties ({});
    essaisReseau::laisserTourner (200);
    EXPECT_EQ (info()->piste, nom);
    EXPECT_EQ (processeur->membre().nomPiste(), nom);
}

TEST_F (ChefEtProcesseur, RevientAvecLeMemeIdQuandLeChefRevient)
{
    const auto id = info()->id;
    chef.reset();
    ASSERT_TRUE (attendreQue ([this] { return ! processeur->membre().estRelie(); }, 1000));

    chef = std::make_unique<Chef>();
    ASSERT_TRUE (chef->ecouter (base()));
    ASSERT_TRUE (attendreQue ([this] { return info() != nullptr && info()->plugin.isNotEmpty(); }, 3000));
    EXPECT_EQ (info()->id, id);
    EXPECT_EQ (info()->numero, 1);
}

TEST_F (ChefEtProcesseur, LesMesuresPortentLesCretesDeLaPeriodeEtSArretentSansSon)
{
    auto& mesures = processeur->affichage();
    reglerValeurPlaine (processeur->arbreParametres(), "mode", 3.0f);

    const auto recu = [this] (double entree)
    {
        const auto& m = info()->dernierMessage;
        return m["type"].toString() == "mesures" && std::abs ((double) m["entree"] - entree) < 0.01;
    };

    mesures.dernierSignalMs = juce::Time::getMillisecondCounterHiRes();
    mesures.creteEntree = 0.5f;
    mesures.creteSortie = 2.0f;
    ASSERT_TRUE (attendreQue ([&] { return recu (-6.0206); }, 1500));

    const auto m = info()->dernierMessage;
    EXPECT_EQ (cles (m).joinIntoString (","), "type,entree,sortie,mode,correlation,mono,rate,tempo");
    EXPECT_NEAR ((double) m["sortie"], 6.0206, 0.001);
    EXPECT_EQ (m["mode"].toString(), "Doubler");
    EXPECT_EQ ((double) m["correlation"], 1.0);
    EXPECT_EQ ((double) m["mono"], 0.0);
    EXPECT_EQ ((double) m["tempo"], 120.0);
    EXPECT_TRUE (m["rate"].isDouble());

    // The next period took nothing: digital silence within the window.
    ASSERT_TRUE (attendreQue ([&] { return recu (-150.0); }, 1000));
    EXPECT_EQ ((double) info()->dernierMessage["sortie"], -150.0);

    // More than 1000 ms since the last sound: nothing more is sent.
    mesures.dernierSignalMs = juce::Time::getMillisecondCounterHiRes() - 1000.0;
    essaisReseau::laisserTourner (350);
    const auto vu = info()->vuMs;   // the time of the member's last message of any kind
    essaisReseau::laisserTourner (700);
    EXPECT_EQ (info()->vuMs, vu);
}

TEST_F (ChefEtProcesseur, LesMesuresSuiventLesBlocsJoues)
{
    processeur->prepareToPlay (48000.0, 960);
    juce::AudioBuffer<float> bloc (2, 960);
    juce::MidiBuffer midi;

    const auto mesuresRecues = [this]
    {
        const auto& m = info()->dernierMessage;
        return m["type"].toString() == "mesures" && std::abs ((double) m["entree"] + 6.0206) < 0.01;
    };
    ASSERT_TRUE (attendreQue ([&]
    {
        // Twenty milliseconds of a steady half-scale input per turn.
        bloc.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (bloc.getWritePointer (c), 0.5f, bloc.getNumSamples());
        processeur->processBlock (bloc, midi);
        juce::Thread::sleep (20);
        return mesuresRecues();
    }, 1500));

    const auto& m = info()->dernierMessage;
    EXPECT_GT ((double) m["sortie"], -150.0);
    EXPECT_NEAR ((double) m["rate"], 0.8, 0.01);
    EXPECT_EQ (m["mode"].toString(), "Chorus");
}

namespace
{
/** The leader alone, with members or raw sockets as its peers. */
class ChefSeul : public ::testing::Test
{
protected:
    void SetUp() override
    {
        essaisReseau::pomper();
        ASSERT_TRUE (chef->ecouter (base() + 2));
        chef->surChangement = [this] { ++changements; };
    }

    void TearDown() override
    {
        chef.reset();
        essaisReseau::pomper();
    }

    static std::unique_ptr<juce::StreamingSocket> brancherBrut()
    {
        auto s = std::make_unique<juce::StreamingSocket>();
        return s->connect ("127.0.0.1", base() + 2, 500) ? std::move (s) : nullptr;
    }

    static void ecrireTrame (juce::StreamingSocket& s, const juce::var& message, uint32_t magie = ConnexionTrame::magieVant)
    {
        const auto charge = varVersMessage (message);
        juce::MemoryBlock trame;
        const uint32_t entete[2] = { juce::ByteOrder::swapIfBigEndian (magie),
                                     juce::ByteOrder::swapIfBigEndian ((uint32_t) charge.getSize()) };
        trame.append (entete, sizeof (entete));
        trame.append (charge.getData(), charge.getSize());
        s.write (trame.getData(), (int) trame.getSize());
    }

    size_t nombreClients() { return chef->nombreClients(); }

    std::unique_ptr<Chef> chef = std::make_unique<Chef>();
    int changements = 0;
};
} // namespace

TEST_F (ChefSeul, NumeroteDansLOrdreDesPremiersMessages)
{
    auto a = brancherBrut();
    auto b = brancherBrut();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    ASSERT_TRUE (attendreQue ([this] { return nombreClients() == 2; }, 1000));

    ecrireTrame (*b, objet ({ { "type", "mesures" }, { "entree", -6.0 } }));
    ASSERT_TRUE (attendreQue ([this] { return chef->membres().size() == 1; }, 1000));
    ecrireTrame (*a, objet ({ { "type", "bonjour" }, { "id", "a" } }));
    ASSERT_TRUE (attendreQue ([this] { return chef->membres().size() == 2; }, 1000));

    for (const auto& [client, info] : chef->membres())
    {
        if (info.id == "a")
        {
            EXPECT_EQ (info.numero, 2);
            EXPECT_TRUE (info.parametres.isVoid());
        }
        else
        {
            EXPECT_EQ (info.numero, 1);
            EXPECT_EQ (info.plugin, "");
            EXPECT_EQ (info.dernierMessage["type"].toString(), "mesures");
        }
    }
    EXPECT_EQ (changements, 2);

    // Every member is greeted first.
    juce::MemoryBlock recu (64, true);
    ASSERT_EQ (a->waitUntilReady (true, 1000), 1);
    const auto n = a->read (recu.getData(), 64, false);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (recu.getData()) + 8, n - 8), "{\"type\": \"bienvenue\"}");
}

TEST_F (ChefSeul, OublieUnMembrePerduPuisLibereSaConnexion)
{
    auto a = brancherBrut();
    ASSERT_TRUE (a != nullptr);
    ecrireTrame (*a, objet ({ { "type", "bonjour" } }));
    ASSERT_TRUE (attendreQue ([this] { return chef->membres().size() == 1; }, 1000));

    bool videAuChangement = false;
    chef->surChangement = [this, &videAuChangement] { videAuChangement = chef->membres().empty(); };
    a.reset();
    ASSERT_TRUE (attendreQue ([this] { return nombreClients() == 0; }, 1000));
    EXPECT_TRUE (videAuChangement);
}

TEST_F (ChefSeul, ChasseLePairQuiEnvoieUneMagieFausse)
{
    auto a = brancherBrut();
    ASSERT_TRUE (a != nullptr);
    ecrireTrame (*a, objet ({ { "type", "bonjour" } }), 0x12345678);
    ASSERT_TRUE (attendreQue ([this] { return nombreClients() == 0; }, 1000));
    EXPECT_TRUE (chef->membres().empty());
}

TEST_F (ChefSeul, UneSuppressionEnAttenteNeFaitRienApresLaMortDuChef)
{
    auto a = brancherBrut();
    ASSERT_TRUE (a != nullptr);
    ASSERT_TRUE (attendreQue ([this] { return nombreClients() == 1; }, 1000));

    Chef::Client* client = chef->premierClient();
    ASSERT_NE (client, nullptr);

    // The removal is posted, and the leader goes before it runs.
    chef->clientPerdu (client);
    chef.reset();
    essaisReseau::laisserTourner (50);
    a.reset();
}
