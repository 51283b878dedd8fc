/*
 * Integration tests for Membre, a client that looks for a leader on six local ports from base(),
 * greets it, sends messages and hands the settings it receives to callbacks. Most tests use the
 * MembreNu fixture: a bare member with recording callbacks, plus a PairBrut that acts as a
 * hand-driven leader. The PairBrut accepts the link, reads frames and writes raw headers and
 * payloads. Other tests check timing: that sends and destruction never wait on a stalled peer, and
 * that members with nothing listening never report a link. The last test checks that a flooded
 * member applies at most reglagesParLot settings per host turn.
 */
#include "BoucleMessages.h"
#include "OutilsReseau.h"

#include "core/ModulationProcessor.h"
#include "core/common/Utf8.h"
#include "network/Chef.h"
#include "network/Json.h"
#include "network/Membre.h"
#include "network/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace vantrel::reseau;
using essaisReseau::PairBrut;
using essaisReseau::attendreQue;
using essaisReseau::base;
using essaisReseau::cles;

namespace
{
// High-resolution millisecond clock used for every timing below.
double maintenant()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Takes the vector by value so sorting leaves the caller's samples alone. For an even count it
// returns the upper middle value, e.g. index 2 of four.
double mediane (std::vector<double> durees)
{
    std::sort (durees.begin(), durees.end());
    return durees.empty() ? 0.0 : durees[durees.size() / 2];
}

/** The 99th percentile of the durations, in ms. */
double centile99 (std::vector<double> durees)
{
    if (durees.empty())
        return 0.0;
    std::sort (durees.begin(), durees.end());
    // Nearest rank: with 100 samples, ceil(99) - 1 gives index 98; with 9 samples, ceil(8.91) - 1
    // = 8, the largest.
    return durees[(size_t) std::ceil (0.99 * (double) durees.size()) - 1];
}

/** A bare member with callbacks that record what reaches them, and a one-entry list
    whose value the test changes under the same lock the member thread reads it with. */
class MembreNu : public ::testing::Test
{
protected:
    void SetUp() override { essaisReseau::pomper(); }

    // Destroys the member first, then pumps the message loop so anything it left queued runs
    // before the next test starts.
    void TearDown() override
    {
        membre.reset();
        essaisReseau::pomper();
    }

    // Wires the recording callbacks and starts the member. Without the list, lireParametres stays
    // unset and the greeting carries an empty array.
    void brancher (bool avecListe = true)
    {
        RappelsMembre rappels;
        if (avecListe)
            rappels.lireParametres = [this]
            {
                // The member thread calls this, so it takes verrouListe; tests change valeur under
                // the same lock.
                const std::lock_guard<std::mutex> l (verrouListe);
                return juce::var (juce::Array<juce::var> { objet ({ { "id", "mix" }, { "valeur", valeur } }) });
            };
        // Each callback appends what reaches it, so tests can check count, order and values.
        rappels.surRegler = [this] (const juce::String& id, float v) { reglages.push_back ({ id, v }); };
        rappels.surReglerBrut = [this] (const juce::String& id, float v) { reglagesBruts.push_back ({ id, v }); };
        rappels.surAutreMessage = [this] (const juce::var& m) { autres.push_back (m); };
        membre->demarrer (std::move (rappels), {});
    }

    /** Starts the member, accepts it on pair and reads its greeting. */
    juce::var relier (PairBrut& pair, bool avecListe = true)
    {
        brancher (avecListe);
        EXPECT_TRUE (pair.accepter (3000));
        return pair.lireMessage (2000);
    }

    bool relie() const { return membre->estRelie(); }

    // Name, role and version are echoed in the greeting.
    std::unique_ptr<Membre> membre = std::make_unique<Membre> ("Sirvane", "plugin", "1.0.0");
    std::mutex verrouListe;
    int valeur = 0;
    std::vector<std::pair<juce::String, float>> reglages, reglagesBruts;
    std::vector<juce::var> autres;
};

// Builds a regler message for parameter mix with the given value.
const auto regler = [] (double v) { return objet ({ { "type", "regler" }, { "parametre", "mix" }, { "valeur", v } }); };
} // namespace

TEST_F (MembreNu, SalueLePremierDesSixPortsQuiEcoute)
{
    // Listeners on base()+1 and base()+4. The member links on +1, the first one that listens, so
    // +4 must never get a connection.
    PairBrut un (base() + 1), quatre (base() + 4);
    const auto salut = relier (un);

    // The greeting's keys must come in exactly this order.
    EXPECT_EQ (cles (salut).joinIntoString (","), "type,id,plugin,role,version,piste,logiciel,parametres");
    EXPECT_EQ (salut["type"].toString(), "bonjour");
    EXPECT_EQ (salut["plugin"].toString(), "Sirvane");
    EXPECT_EQ (salut["role"].toString(), "plugin");
    EXPECT_EQ (salut["version"].toString(), "1.0.0");
    const auto& id = membre->identifiant();
    EXPECT_EQ (salut["id"].toString(), id);
    // The id is 32 lowercase hex characters.
    EXPECT_TRUE (id.length() == 32 && id.containsOnly ("0123456789abcdef"));
    // No track name has been set, so piste is empty.
    EXPECT_EQ (salut["piste"].toString(), "");
    ASSERT_TRUE (salut["parametres"].isArray());
    EXPECT_EQ (salut["parametres"].size(), 1);

    EXPECT_TRUE (relie());
    // No connection on +4 within 100 ms shows the member stopped searching once linked.
    EXPECT_FALSE (quatre.accepter (100));
}

TEST_F (MembreNu, UnEssaiRelieASoiMemeEchoueEtLeMembrePasseAuPortSuivant)
{
    // Its attempt on the base port comes out linked to itself, as the system may make it.
    const essaisReseau::BouclageConnexions bouclage (base(), base());
    // The attempt on base() connects to itself under BouclageConnexions; the member must count
    // that as a failure and go on to base()+1.
    PairBrut un (base() + 1);
    EXPECT_EQ (relier (un)["type"].toString(), "bonjour");
    // At least one self-linked attempt happened, so the success on +1 is not by chance.
    EXPECT_GE (bouclage.bouclees(), 1);
    EXPECT_TRUE (relie());
}

TEST_F (MembreNu, RepartDeLaBaseApresLaPerteAvecLeMemeId)
{
    PairBrut trois (base() + 3);
    const auto premier = relier (trois);
    ASSERT_EQ (premier["type"].toString(), "bonjour");

    // This listener on base() exists before the old link closes, so the member reaches it only by
    // restarting its search from the base port.
    PairBrut zero (base());
    const auto debut = maintenant();
    trois.fermerLien();
    trois.fermerEcoute();

    ASSERT_TRUE (zero.accepter (2000));
    // Reconnecting within 1.5 s bounds the wait before a new search pass.
    EXPECT_LT (maintenant() - debut, 1500.0);
    const auto second = zero.lireMessage (2000);
    EXPECT_EQ (second["type"].toString(), "bonjour");
    // The second greeting carries the same id as the first.
    EXPECT_EQ (second["id"].toString(), premier["id"].toString());
}

TEST_F (MembreNu, NeRenvoieLaListeQueQuandElleChange)
{
    PairBrut pair (base());
    relier (pair);

    // 400 ms of silence after the greeting: an unchanged list is not sent again.
    EXPECT_TRUE (pair.silencieux (400));

    {
        // Three changes inside one lock look like one to the member, which must send only the
        // final value 3 with only the keys type and parametres.
        const std::lock_guard<std::mutex> l (verrouListe);
        valeur = 1;
        valeur = 2;
        valeur = 3;
    }
    const auto message = pair.lireMessage (1000);
    EXPECT_EQ (cles (message).joinIntoString (","), "type,parametres");
    EXPECT_EQ ((int) message["parametres"][0]["valeur"], 3);
    EXPECT_TRUE (pair.silencieux (400));
}

TEST_F (MembreNu, SansListeLeSalutPorteUnTableauVideEtRienNeSuit)
{
    PairBrut pair (base());
    brancher (false);
    ASSERT_TRUE (pair.accepter (3000));
    EXPECT_TRUE (pair.lireTexte (2000).endsWith ("\"parametres\": []}"));
    EXPECT_TRUE (pair.silencieux (600));
}

TEST_F (MembreNu, EnvoieLeNomDePisteEnUtf8BrutEtUneSeuleFois)
{
    const auto guitare = utf8 ("Guitare électrique");
    membre->definirPiste (guitare);   // unlinked: stored, and carried by the greeting

    PairBrut pair (base());
    brancher();
    ASSERT_TRUE (pair.accepter (3000));
    const auto salut = pair.lireTexte (2000);
    EXPECT_TRUE (salut.contains (utf8 ("\"piste\": \"Guitare électrique\"")));

    // Setting the same name again sends nothing; only the change to a new name yields one piste
    // frame, whose bytes are then checked.
    membre->definirPiste (guitare);
    membre->definirPiste (utf8 ("Basse à cordes"));

    juce::MemoryBlock charge;
    ASSERT_TRUE (pair.lireTrame (charge, 1000));
    const std::string attendu = "{\"type\": \"piste\", \"piste\": \"Basse à cordes\"}";
    EXPECT_EQ (std::string (static_cast<const char*> (charge.getData()), charge.getSize()), attendu);
    // Silence afterwards confirms the repeated name was not sent.
    EXPECT_TRUE (pair.silencieux (300));
}

TEST_F (MembreNu, UneMagieFausseRendSourdMaisLEnvoiContinue)
{
    PairBrut pair (base());
    relier (pair);

    // A header with another magic value makes the member stop reading, so the well-formed regler
    // after it is ignored too, yet the link stays up.
    pair.envoyerTexte (texteJson (regler (0.5)), 0x54534554);
    pair.envoyer (regler (0.25));
    essaisReseau::laisserTourner (300);
    EXPECT_TRUE (reglages.empty());
    EXPECT_TRUE (relie());

    // Sending in the other direction still works.
    membre->envoyer (objet ({ { "type", "mesures" } }));
    EXPECT_EQ (pair.lireMessage (1000)["type"].toString(), "mesures");

    // The link still ends when the leader goes.
    pair.fermerLien();
    EXPECT_TRUE (attendreQue ([this] { return ! relie(); }, 1000));
}

TEST_F (MembreNu, SauteLesLongueursNullesOuNegativesEtLesTextesQuiNeSontPasDuJson)
{
    PairBrut pair (base());
    relier (pair);

    // A zero-length header is skipped, and the next frame still applies.
    pair.ecrireEntete (0x56414E54, 0);
    pair.envoyer (regler (0.25));
    // A length with the top bit set is negative as a signed value; it is skipped like zero and
    // does not cut the link.
    pair.ecrireEntete (0x56414E54, 0x80000000u);
    pair.envoyer (regler (0.5));
    // An incomplete JSON text reaches surAutreMessage as a void var.
    pair.envoyerTexte ("{\"type\": \"regler\", ");
    pair.envoyer (regler (0.75));
    // bienvenue reaches no callback, while the capitalised Regler is not matched as regler and
    // goes to surAutreMessage; so there are three settings and two other messages.
    pair.envoyer (objet ({ { "type", "bienvenue" } }));
    pair.envoyer (objet ({ { "type", "Regler" }, { "parametre", "mix" }, { "valeur", 1.0 } }));

    ASSERT_TRUE (attendreQue ([this] { return reglages.size() == 3 && autres.size() == 2; }, 1000));
    EXPECT_EQ (reglages[0].second, 0.25f);
    EXPECT_EQ (reglages[1].second, 0.5f);
    EXPECT_EQ (reglages[2].second, 0.75f);
    EXPECT_TRUE (autres[0].isVoid());
    EXPECT_EQ (autres[1]["type"].toString(), "Regler");
    EXPECT_TRUE (relie());
}

TEST_F (MembreNu, LitBrutEtValeurCommeLeDitLeMessage)
{
    PairBrut pair (base());
    relier (pair);

    // With brut present, surReglerBrut gets it and valeur is not used.
    pair.envoyer (objet ({ { "type", "regler" }, { "parametre", "depth" }, { "brut", 150 }, { "valeur", 0.1 } }));
    // A null brut gives 0, the number 7 as parametre becomes the id "7", and the text "12.5 dB"
    // reads as 12.5.
    pair.envoyer (objet ({ { "type", "regler" }, { "parametre", "depth" }, { "brut", juce::var() } }));
    pair.envoyer (objet ({ { "type", "regler" }, { "parametre", 7 }, { "brut", "12.5 dB" } }));
    // A missing valeur gives 0 through surRegler; a missing parametre gives an empty id, and true
    // reads as 1.
    pair.envoyer (objet ({ { "type", "regler" }, { "parametre", "mix" } }));
    pair.envoyer (objet ({ { "type", "regler" }, { "valeur", true } }));

    ASSERT_TRUE (attendreQue ([this] { return reglagesBruts.size() == 3 && reglages.size() == 2; }, 1000));
    EXPECT_EQ (reglagesBruts[0], std::make_pair (juce::String ("depth"), 150.0f));
    EXPECT_EQ (reglagesBruts[1], std::make_pair (juce::String ("depth"), 0.0f));
    EXPECT_EQ (reglagesBruts[2], std::make_pair (juce::String ("7"), 12.5f));
    EXPECT_EQ (reglages[0], std::make_pair (juce::String ("mix"), 0.0f));
    EXPECT_EQ (reglages[1], std::make_pair (juce::String(), 1.0f));
}

TEST_F (MembreNu, UneTrameTropLongueCoupeLeLienSansRienAllouer)
{
    PairBrut pair (base());
    relier (pair);

    // Declares a payload of 0x7fffffff bytes; the member must drop the link at once, before any
    // allocation of that size.
    pair.ecrireEntete (0x56414E54, 0x7fffffffu);
    EXPECT_TRUE (attendreQue ([this] { return ! relie(); }, 1000));

    // The member comes back on its own.
    pair.fermerLien();
    // The member, back in its search, links again and greets the same listener.
    ASSERT_TRUE (pair.accepter (2000));
    EXPECT_EQ (pair.lireMessage (2000)["type"].toString(), "bonjour");
}

TEST_F (MembreNu, UneChargeCoupeeEstLivreeAvantLaPerte)
{
    PairBrut pair (base());
    relier (pair);

    const juce::String debut ("{\"type\": \"x\"}");
    // The header promises 100 bytes, but only the short object is sent before the close.
    pair.ecrireEntete (0x56414E54, 100);
    pair.ecrire (debut.toRawUTF8(), debut.getNumBytesAsUTF8());
    // Gives the member time to read the partial bytes before the link closes.
    essaisReseau::laisserTourner (50);
    pair.fermerLien();

    ASSERT_TRUE (attendreQue ([this] { return ! relie(); }, 1000));
    // The partial payload still parses as an object and is delivered once, before the loss.
    ASSERT_EQ (autres.size(), 1u);
    EXPECT_EQ (autres[0]["type"].toString(), "x");
}

TEST_F (MembreNu, UnChefQuiNeLitPlusNeRetientNiLeFilDeMessagesNiLaDestruction)
{
    PairBrut pair (base());
    relier (pair);

    // Paced, so that the outgoing file (which drops older messages of this type when full)
    // keeps the member writing until the peer's buffers are full.
    const juce::var gros (juce::String::repeatedString ("a", 300000));
    // Worst duration of one envoyer call; it must stay under a second while the peer stops
    // reading.
    double pire = 0.0;
    // Up to 1000 sends of a 300000-character payload, stopping once the link is lost.
    for (int i = 0; i < 1000 && relie(); ++i)
    {
        const auto t = maintenant();
        membre->envoyer (objet ({ { "type", "essai" }, { "charge", gros } }));
        pire = juce::jmax (pire, maintenant() - t);
        essaisReseau::pomper();
        juce::Thread::sleep (2);
    }
    EXPECT_LT (pire, 1000.0);
    EXPECT_TRUE (attendreQue ([this] { return ! relie(); }, 2000));

    // After the loss, a track change must take under 500 ms, and the change plus destruction under
    // 1.5 s, both timed from this one start.
    const auto t = maintenant();
    membre->definirPiste ("Voix");
    EXPECT_LT (maintenant() - t, 500.0);

    membre.reset();
    EXPECT_LT (maintenant() - t, 1500.0);
}

TEST_F (MembreNu, SeDetruitVitePendantQuIlCherche)
{
    brancher();
    // 50 ms with nothing listening leaves the member still searching.
    essaisReseau::laisserTourner (50);
    EXPECT_FALSE (relie());

    const auto t = maintenant();
    membre.reset();
    EXPECT_LT (maintenant() - t, 1000.0);
}

TEST_F (MembreNu, UnFluxDeTramesArriveEnEntierDansLOrdreSansRienEmpiler)
{
    PairBrut pair (base());
    relier (pair);

    // Nested far deeper than any message: refused before the framework's recursive reader.
    const juce::String profond = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    pair.envoyerTexte (profond);

    // 300 distinct values i/1000 let the check below detect a lost, repeated or reordered setting.
    constexpr int n = 300;
    for (int i = 0; i < n; ++i)
        pair.envoyer (regler (i / 1000.0));

    ASSERT_TRUE (attendreQue ([this] { return reglages.size() == (size_t) n; }, 3000));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (reglages[(size_t) i].second, (float) (i / 1000.0)) << i;
    ASSERT_EQ (autres.size(), 1u);
    // The deep array was refused and delivered as one void message, and the link survived it.
    EXPECT_TRUE (autres[0].isVoid());
    EXPECT_TRUE (relie());
}

TEST_F (MembreNu, LeSalutPrecedeToutEtLeRestePasseDansLOrdre)
{
    // Another thread sends from before the link is up, as the metering thread does.
    std::atomic<bool> fini { false };
    std::thread autreFil ([&]
    {
        for (int n = 0; n < 5000 && ! fini.load(); ++n)
        {
            // n grows by one per send, so order can be checked at the peer.
            membre->envoyer (objet ({ { "type", "mesures" }, { "n", n } }));
            juce::Thread::sleep (1);
        }
    });

    PairBrut pair (base());
    const auto salut = relier (pair);
    // A track change in the middle of the stream must appear exactly once among the following
    // messages.
    membre->definirPiste ("Voix");

    std::vector<juce::var> suivants;
    // Reads 60 messages at up to 1 s each; the sending thread is stopped only after that.
    for (int i = 0; i < 60; ++i)
        suivants.push_back (pair.lireMessage (1000));
    fini = true;
    autreFil.join();

    EXPECT_EQ (salut["type"].toString(), "bonjour");
    int dernier = -1, pistes = 0;
    for (const auto& m : suivants)
    {
        if (m["type"].toString() == "piste")
        {
            ++pistes;
            continue;
        }
        ASSERT_EQ (m["type"].toString(), "mesures");
        // n must strictly increase among the mesures messages; gaps pass the check.
        EXPECT_GT ((int) m["n"], dernier);
        dernier = (int) m["n"];
    }
    EXPECT_EQ (pistes, 1);
}

TEST (MembreEtChefMuet, LesFilsDeLHoteNAttendentJamaisLeLien)
{
    // A peer that accepts every link and reads none: each link fills its buffers, a write
    // runs out of time, the link is lost and the member comes back.
    PairBrut pair (base());
    auto processeur = std::make_unique<ModulationProcessor>();
    auto& membre = processeur->membre();
    // Waits for the processor's own member to link to the pair.
    ASSERT_TRUE (essaisReseau::attendreLien (membre, true, 3000));

    const juce::var gros (juce::String::repeatedString ("a", 200000));
    std::vector<double> pistes, envois, reglages;
    int pertes = 0;
    bool avant = true;
    const auto fin = maintenant() + 3000.0;
    for (int i = 0; i < 3000 && maintenant() < fin; ++i)
    {
        auto t = maintenant();
        // Each round times three host-side calls: a track change, a large send, and an incoming
        // setting applied on this thread.
        membre.definirPiste (i % 2 == 0 ? "Voix" : "Basse");
        pistes.push_back (maintenant() - t);

        t = maintenant();
        membre.envoyer (objet ({ { "type", "essai" }, { "charge", gros } }));
        envois.push_back (maintenant() - t);

        t = maintenant();
        membre.traiterMessage (objet ({ { "type", "regler" }, { "parametre", "mix" }, { "valeur", (i % 100) / 100.0 } }));
        reglages.push_back (maintenant() - t);

        pair.accepter (0);   // takes the newest link (closing the one before), runs the loop
        // Counts changes from linked to unlinked between rounds.
        pertes += avant && ! membre.estRelie() ? 1 : 0;
        avant = membre.estRelie();
    }

    std::cout << "p99 (ms): definirPiste " << centile99 (pistes) << ", envoyer " << centile99 (envois)
              << ", regler " << centile99 (reglages) << " over " << pistes.size() << " rounds, "
              << pertes << " links lost\n";
    // Without a loss the peer never held a write up, and the timings would prove nothing.
    EXPECT_GT (pertes, 0) << "the peer never held a write up";

    // A send that waited for the socket took up to 250 ms; a loaded machine gets a wide margin.
    EXPECT_LT (centile99 (pistes), 20.0);
    EXPECT_LT (centile99 (envois), 20.0);
    EXPECT_LT (centile99 (reglages), 20.0);

    const auto t = maintenant();
    processeur.reset();
    const auto destruction = maintenant() - t;
    std::cout << "destruction (ms): " << destruction << "\n";
    EXPECT_LT (destruction, 1000.0);
}

TEST (MembresSansChef, AucunNeCompteJamaisPourRelie)
{
    // A few hundred attempts on the six ports with nothing listening. The members race for
    // the same ports and every attempt first tries to take its target as its own source, so
    // some of them come out linked to themselves, as the system may make them.
    essaisReseau::pomper();
    // Counts attempts on ports base() to base()+5, and how many came out linked to themselves.
    const essaisReseau::BouclageConnexions bouclage (base(), base() + 5);
    // Thirty members, each with empty callbacks.
    std::vector<std::unique_ptr<Membre>> membres (30);
    for (auto& m : membres)
    {
        m = std::make_unique<Membre> ("Sirvane", "plugin", "1.0.0");
        m->demarrer ({}, {});
    }

    int relies = 0;
    // relies adds up over every sweep, so a member seen linked even once fails the test.
    const auto compter = [&]
    {
        for (const auto& m : membres)
            relies += m->estRelie() ? 1 : 0;
    };
    const auto fin = maintenant() + 10000.0;
    while (bouclage.essais() < 300 && maintenant() < fin)
    {
        compter();
        juce::Thread::sleep (1);
    }
    // Fifty more sweeps, one per millisecond, after the attempts are counted.
    for (int i = 0; i < 50; ++i, juce::Thread::sleep (1))
        compter();

    std::cout << bouclage.essais() << " attempts, " << bouclage.bouclees() << " from their target port\n";
    EXPECT_GE (bouclage.essais(), 300);
    // At least one self-link must have happened, so the check that none counted as linked means
    // something.
    EXPECT_GT (bouclage.bouclees(), 0);
    EXPECT_EQ (relies, 0);

    membres.clear();
    essaisReseau::pomper();
}

TEST (MembresRelaches, RelieOuSeulUnMembreSeLibereAussiVite)
{
    // Medians over alternated releases, so that one slow wake-up on a loaded machine counts
    // for little. A linked member joins one thread more, its connection's reader; the floor
    // covers a busy machine, where each join alone may wait for the scheduler.
    constexpr int tours = 9;
    std::vector<double> relies, seuls;
    for (int tour = 0; tour < tours; ++tour)
    {
        {
            PairBrut pair (base());
            auto membre = std::make_unique<Membre> ("Sirvane", "plugin", "1.0.0");
            membre->demarrer ({}, {});
            ASSERT_TRUE (pair.accepter (3000));
            ASSERT_EQ (pair.lireMessage (2000)["type"].toString(), "bonjour");
            ASSERT_TRUE (membre->estRelie());

            const auto t = maintenant();
            membre.reset();
            relies.push_back (maintenant() - t);
        }
        {
            auto membre = std::make_unique<Membre> ("Sirvane", "plugin", "1.0.0");
            membre->demarrer ({}, {});
            juce::Thread::sleep (30);   // nothing listens: it is between passes, or in one
            ASSERT_FALSE (membre->estRelie());

            const auto t = maintenant();
            membre.reset();
            seuls.push_back (maintenant() - t);
        }
        essaisReseau::pomper();
    }

    std::cout << "release medians (ms): linked " << mediane (relies) << ", alone " << mediane (seuls) << "\n";
    // The linked median must stay under four times the alone median, or under 20 ms when that is
    // larger.
    EXPECT_LT (mediane (relies), juce::jmax (4.0 * mediane (seuls), 20.0));
}

TEST (MembresInondes, ChaqueTourDeLHoteAppliqueAuPlusUnLotParMembre)
{
    // A leader sends each member settings as fast as the links take them, over a few
    // parameters, each value above that parameter's last. Half are sent before the message
    // loop first turns, so that the waiting settings may fill their file and the rest
    // coalesce (the file's own table shows how).
    essaisReseau::pomper();
    Chef chef;
    ASSERT_TRUE (chef.ecouter (base()));

    // valeur(i) = (i+1)/8000 rises with i, so each parameter's values rise; e.g. i = 0 and i = 5
    // both go to p0, with 1/8000 and 6/8000.
    constexpr int nombreMembres = 3, nombreIds = 5, parMembre = 8000;
    // Per member: the values seen for each parameter, the settings applied in the current turn,
    // the largest turn, and the total.
    struct Releve
    {
        std::map<juce::String, std::vector<float>> valeurs;
        int ceTour = 0, pireTour = 0, total = 0;
    };
    std::vector<Releve> releves (nombreMembres);
    std::vector<std::unique_ptr<Membre>> membres;
    for (auto& r : releves)
    {
        RappelsMembre rappels;
        rappels.surRegler = [&r] (const juce::String& id, float v)
        {
            r.valeurs[id].push_back (v);
            ++r.ceTour;
            ++r.total;
        };
        membres.push_back (std::make_unique<Membre> ("Sirvane", "plugin", "1.0.0"));
        membres.back()->demarrer (std::move (rappels), {});
    }

    std::vector<Chef::Client*> clients (nombreMembres, nullptr);
    // Matches each member to its Chef::Client by id, waiting until all three have linked.
    ASSERT_TRUE (attendreQue ([&]
    {
        for (const auto& [client, info] : chef.membres())
            for (size_t m = 0; m < membres.size(); ++m)
                if (info.id == membres[m]->identifiant())
                    clients[m] = client;
        return std::count (clients.begin(), clients.end(), nullptr) == 0;
    }, 5000));

    const auto parametre = [] (int i) { return "p" + juce::String (i % nombreIds); };
    const auto valeur = [] (int i) { return (float) (i + 1) / (float) parMembre; };
    std::atomic<int> envoyes { 0 };
    std::atomic<bool> perdu { false };
    std::thread chefInonde ([&]
    {
        // Sends setting i to every member before i+1. envoyes counts finished rounds, and a failed
        // envoyerTrame sets perdu, which ends the flood.
        for (int i = 0; i < parMembre && ! perdu; ++i, ++envoyes)
            for (auto* c : clients)
                perdu = perdu || ! c->envoyerTrame (varVersMessage (objet ({ { "type", "regler" }, { "parametre", parametre (i) },
                                                                           { "valeur", (double) valeur (i) } })));
    });

    // Half the flood is sent before the loop turns at all.
    while (envoyes.load() < parMembre / 2 && ! perdu)
        juce::Thread::sleep (1);

    // One host turn is one pass of the event loop, which runs every message queued by then
    // and every one posted while it runs.
    int toursPendant = 0;
    // True once each member's last value for every parameter is the one from the final five
    // settings, i = 7995 to 7999, one per parameter.
    const auto derniersVus = [&]
    {
        for (const auto& r : releves)
            for (int k = 0; k < nombreIds; ++k)
            {
                const auto i = parMembre - nombreIds + k;
                const auto v = r.valeurs.find (parametre (i));
                if (v == r.valeurs.end() || v->second.back() != valeur (i))
                    return false;
            }
        return true;
    };
    const auto limite = maintenant() + 30000.0;
    while ((envoyes.load() < parMembre || ! derniersVus()) && ! perdu && maintenant() < limite)
    {
        for (auto& r : releves)
            r.ceTour = 0;
        // One blocking dispatch is one host turn; ceTour counts the settings applied during it.
        const bool tour = juce::dispatchNextMessageOnSystemQueue (true);
        for (auto& r : releves)
            r.pireTour = std::max (r.pireTour, r.ceTour);
        if (! tour)
            juce::Thread::yield();
        else if (envoyes.load() < parMembre)
            ++toursPendant;
    }
    chefInonde.join();

    ASSERT_FALSE (perdu) << "a send found no room in the link";
    EXPECT_TRUE (derniersVus());
    EXPECT_GT (toursPendant, 10) << "the turns stopped coming back while the leader sent";
    for (size_t m = 0; m < releves.size(); ++m)
    {
        const auto& r = releves[m];
        std::cout << "member " << m << ": " << r.total << " of " << parMembre << " settings applied, at most "
                  << r.pireTour << " in one turn\n";
        EXPECT_GT (r.pireTour, 0);
        // No turn may apply more settings than reglagesParLot.
        EXPECT_LE (r.pireTour, Membre::reglagesParLot) << m;
        for (const auto& [id, valeurs] : r.valeurs)
            EXPECT_TRUE (std::adjacent_find (valeurs.begin(), valeurs.end(), std::greater_equal<float>()) == valeurs.end()) << m << " " << id;
    }

    membres.clear();
    essaisReseau::pomper();
}
