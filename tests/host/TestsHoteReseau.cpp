// One insert of the built bundle in a raw host, linked on loopback to the test's own leader:
// what the host's component handler sees of the leader's settings while the host loads
// states, from which thread, how the numbers of the leader's settings are read, and what the
// leader hears of the channel names the host gives.
#include "ContexteHote.h"
#include "FluxHote.h"

#include "core/common/TableParametres.h"
#include "network/Chef.h"
#include "network/Messages.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

using namespace brut;
using vantrel::reseau::Chef;

namespace
{
/** The only Sirvane member that greeted the leader, or null. Message thread. */
Chef::Client* membreSirvane (const Chef& chef)
{
    Chef::Client* trouve = nullptr;
    for (const auto& [client, info] : chef.membres())
        if (info.plugin == "Sirvane" && info.parametres.size() == nombreParametres)
            trouve = trouve == nullptr ? client : nullptr;
    return trouve;
}

/** Each parameter's ID as the host knows it, by the parameter's name. */
std::map<juce::String, Vst::ParamID> idsParNom (Vst::IEditController& controleur)
{
    std::map<juce::String, Vst::ParamID> ids;
    for (int32 i = 0; i < controleur.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controleur.getParameterInfo (i, info) == kResultOk)
            ids[titre (info)] = info.id;
    }
    return ids;
}
} // namespace

namespace
{
/** Whether the host offers its run loop on the context it initialises the plug-in with. */
enum class Boucle
{
    aucune,
    contexte
};

std::string nomBoucle (const testing::TestParamInfo<Boucle>& i)
{
    return i.param == Boucle::aucune ? "SansBoucle" : "BoucleDuContexte";
}

/** A state's stream that calls `avant` on its first read, inside the component's load. */
class FluxAttente : public FluxLecture
{
public:
    FluxAttente (const juce::MemoryBlock& etat, std::function<void()> f) : FluxLecture (etat, {}), avant (std::move (f)) {}

    tresult PLUGIN_API read (void* tampon, int32 demande, int32* lus) override
    {
        if (auto f = std::exchange (avant, nullptr))
            f();
        return FluxLecture::read (tampon, demande, lus);
    }

private:
    std::function<void()> avant;
};

/** The host's side of one test: its context, the leader, and its UI thread's waiting, which
    turns the host's run loop when it offers one, and this thread's own messages (the
    leader's). */
class CoteHote
{
public:
    explicit CoteHote (Boucle b) : contexte (b == Boucle::contexte), avecBoucle (b == Boucle::contexte) {}

    bool attendre (const std::function<bool()>& fini, int ms)
    {
       #if JUCE_LINUX
        if (avecBoucle)
            return contexte.tournerJusqua (ms, [&] { hote::pomperMessages(); return fini(); });
       #endif
        return ::attendre (fini, ms);
    }

    /** The linked member, once it greeted the leader; null after 8 s. */
    Chef::Client* membre()
    {
        Chef::Client* m = nullptr;
        attendre ([&] { return (m = membreSirvane (chef)) != nullptr; }, 8000);
        return m;
    }

    static bool regler (Chef::Client* membre, const char* parametre, double brut)
    {
        return membre->envoyerTrame (vantrel::reseau::varVersMessage (vantrel::reseau::objet (
            { { "type", "regler" }, { "parametre", parametre }, { "brut", brut } })));
    }

    ContexteHote contexte;
    Chef chef;
    const bool avecBoucle;
};

/** States that each change what the last one loaded, "mix" among them; made before the
    leader listens, so that only the test's own insert links. */
std::vector<juce::MemoryBlock> etatsDifferents()
{
    struct Valeurs { const char *mix, *depth, *rate, *voix; };
    constexpr Valeurs valeursEtats[] = { { "10", "20", "0.5", "1" }, { "90", "80", "4", "4" }, { "45", "5", "9.5", "2" } };
    std::vector<juce::MemoryBlock> etats;
    for (const auto& v : valeursEtats)
    {
        auto g = chargerBundle();
        if (g.instance == nullptr)
            return {};
        for (const auto& [id, texte] : { std::pair { "mix", v.mix }, { "depth", v.depth }, { "rate", v.rate }, { "voix", v.voix } })
            EXPECT_TRUE (hote::reglerTexte (*g.instance, id, texte));
        etats.push_back (hote::etatComposant (*g.instance));
    }
    return etats;
}

/** A plain value of one of the linear parameters, as the host holds it. */
double normalisee (IndexParametre p, double brut)
{
    const auto& t = tableParametres[p];
    return (brut - t.minimum) / (t.maximum - t.minimum);
}

class GestesHote : public testing::TestWithParam<Boucle>
{
};
} // namespace

// The leader's settings are made while a host thread loads states, as a host restoring a
// project or stepping through presets does. With no view open and no run loop from the host,
// the plug-in's messages run on a thread of the framework's own (Linux): nothing may reach the
// host's handler from there, and every setting reaches the host as output parameter changes
// of the next blocks. With the host's run loop on its context they run on the host's UI
// thread, and each setting applied is one whole gesture there. Either way no setting's last
// value is lost and a load's own changes are no edit of the host's.
TEST_P (GestesHote, ReglagesPendantDesChargements)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "elsewhere the plug-in's message thread is the host's, on which the host also loads";
#endif
    ASSERT_GT (basePortsEssai, 0);
    const auto etats = etatsDifferents();
    ASSERT_EQ (etats.size(), 3u);
    ASSERT_TRUE (etats[0] != etats[1] && etats[1] != etats[2] && etats[2] != etats[0]);

    CoteHote hoteTest (GetParam());
    ASSERT_TRUE (hoteTest.chef.ecouter (basePortsEssai + 2));
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert (hoteTest.contexte.inconnu());
    ASSERT_TRUE (insert->pret());
    insert->demarrerAudio();
    auto ids = idsParNom (*insert->controleur);
    for (const auto i : { pMix, pSortie, pLargeur })
        ASSERT_EQ (ids.count (tableParametres[i].nom), 1u) << tableParametres[i].nom;
    const auto mix = ids[tableParametres[pMix].nom], sortie = ids[tableParametres[pSortie].nom],
               largeur = ids[tableParametres[pLargeur].nom];
    auto* membre = hoteTest.membre();
    ASSERT_NE (membre, nullptr);

    auto& gestes = insert->gestionnaire;
    // What the host last heard of a parameter, by the road this host's settings take.
    const auto entendue = [&] (Vst::ParamID id)
    {
        return hoteTest.avecBoucle ? gestes.derniere (id) : insert->sortiesParametres.derniere (id);
    };
    const auto entendueA = [&] (Vst::ParamID id, double brut)
    {
        const auto v = entendue (id);
        return v.has_value() && std::abs (*v - normalisee (id == mix ? pMix : id == sortie ? pSortie : pLargeur, brut)) < 1.0e-6;
    };

    std::atomic<bool> charger { true };
    std::atomic<int> charges { 0 }, refuses { 0 };
    std::thread chargeur ([&]
    {
        for (size_t k = 0; charger; ++k)
        {
            FluxLecture flux (etats[k % etats.size()], { false });
            ++(insert->composant->setState (&flux) == kResultTrue ? charges : refuses);
        }
    });

    // Alternately to two parameters, each value unlike the one before it; paced on what the
    // host heard, so that no more than a few hundred wait in the link (a send that waits too
    // long drops it).
    constexpr int parParametre = 2000;
    const auto valeurMix = [] (int k) { return (double) (k % 101); };
    const auto valeurSortie = [] (int k) { return (k % 241 - 120) / 10.0; };
    bool envoyes = true;
    for (int k = 0; k < parParametre && envoyes; ++k)
    {
        envoyes = CoteHote::regler (membre, "mix", valeurMix (k)) && CoteHote::regler (membre, "sortie", valeurSortie (k));
        if (k % 50 == 49)
            hoteTest.attendre ([&] { return entendueA (sortie, valeurSortie (k)); }, 2000);
    }
    charger = false;
    chargeur.join();
    ASSERT_TRUE (envoyes);
    EXPECT_GT (charges.load(), 10);
    EXPECT_EQ (refuses.load(), 0);

    // Settings are made in the order sent and nothing loads any more: once this last one is
    // heard, so is every one before it.
    ASSERT_TRUE (CoteHote::regler (membre, "largeur", 37.0));
    EXPECT_TRUE (hoteTest.attendre ([&] { return entendueA (largeur, 37.0); }, 10000));
    EXPECT_TRUE (entendueA (mix, valeurMix (parParametre - 1)));
    EXPECT_TRUE (entendueA (sortie, valeurSortie (parParametre - 1)));
    insert->arreterAudio();

    EXPECT_EQ (gestes.horsFilHote.load(), 0) << "handler calls from a thread that is not the host's";
    for (const auto& [nom, id] : { std::pair { "mix", mix }, { "sortie", sortie }, { "largeur", largeur } })
    {
        if (hoteTest.avecBoucle)
        {
            EXPECT_GE (gestes.debuts[id], 1) << nom;
        }
        EXPECT_EQ (gestes.editions[id], gestes.debuts[id]) << nom << " performEdit";
        EXPECT_EQ (gestes.fins[id], gestes.debuts[id]) << nom << " endEdit";
        EXPECT_EQ (gestes.horsGeste[id], 0) << nom << " performEdit with no gesture open";
    }
    if (! hoteTest.avecBoucle)
    {
        EXPECT_EQ (gestes.appels.load(), 0);
    }
    // What the loads changed alone ("depth", "rate", "voix") is no edit of the host's, by
    // either road.
    for (const auto* compte : { &gestes.debuts, &gestes.editions, &gestes.fins })
        for (const auto& [id, n] : compte->tous())
            EXPECT_TRUE (id == mix || id == sortie || id == largeur) << "parameter " << id << " edited " << n << " times";
    for (const auto& [nom, id] : ids)
        if (id != mix && id != sortie && id != largeur)
        {
            EXPECT_EQ (insert->sortiesParametres.nombre (id), 0) << nom << " handed back as an output change";
        }
}

INSTANTIATE_TEST_SUITE_P (Boucles, GestesHote, testing::Values (Boucle::aucune, Boucle::contexte), nomBoucle);

// Two loads overlap on two host threads, the host's UI thread first in and first out. Each
// thread's mark is its own: after them every setting of the leader reaches the host, one
// whole gesture each, on the UI thread.
TEST (ChargementsHote, ChargementsQuiSeChevauchent)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "the host's run loop on its context is Linux's";
#else
    ASSERT_GT (basePortsEssai, 0);
    const auto etats = etatsDifferents();
    ASSERT_EQ (etats.size(), 3u);
    CoteHote hoteTest (Boucle::contexte);
    ASSERT_TRUE (hoteTest.chef.ecouter (basePortsEssai + 2));
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert (hoteTest.contexte.inconnu());
    ASSERT_TRUE (insert->pret());
    const auto mix = idsParNom (*insert->controleur)[tableParametres[pMix].nom];
    auto* membre = hoteTest.membre();
    ASSERT_NE (membre, nullptr);

    juce::WaitableEvent autreEntre, premierSorti;
    tresult autre = kResultFalse;
    std::thread chargeur;
    FluxAttente premier (etats[0], [&]
    {
        chargeur = std::thread ([&]
        {
            FluxAttente flux (etats[1], [&] { autreEntre.signal(); premierSorti.wait (10000); });
            autre = insert->composant->setState (&flux);
        });
        EXPECT_TRUE (autreEntre.wait (10000));
    });
    EXPECT_EQ (insert->composant->setState (&premier), kResultTrue);
    premierSorti.signal();
    chargeur.join();
    EXPECT_EQ (autre, kResultTrue);

    // Paced: each one waited for, so each is applied alone.
    constexpr int reglages = 20;
    for (int k = 0; k < reglages; ++k)
    {
        ASSERT_TRUE (CoteHote::regler (membre, "mix", 40.0 + k));
        EXPECT_TRUE (hoteTest.attendre ([&] { return insert->gestionnaire.fins[mix] == k + 1; }, 5000)) << k;
    }
    auto& gestes = insert->gestionnaire;
    EXPECT_EQ (gestes.debuts[mix], reglages);
    EXPECT_EQ (gestes.editions[mix], reglages);
    EXPECT_EQ (gestes.horsGeste[mix], 0);
    EXPECT_EQ (gestes.horsFilHote.load(), 0);
#endif
}

// The host terminates and releases inserts while the leader's settings are being made on the
// framework's own message thread (no view, no run loop): the controller's teardown waits for
// that thread, so nothing is used after it is freed (the sanitizer stage runs this).
TEST (TerminaisonHote, PendantLesReglages)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "elsewhere the plug-in's message thread is the host's, on which the host terminates";
#else
    ASSERT_GT (basePortsEssai, 0);
    CoteHote hoteTest (Boucle::aucune);
    ASSERT_TRUE (hoteTest.chef.ecouter (basePortsEssai + 2));
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    for (int tour = 0; tour < 4; ++tour)
    {
        auto insert = module.creerInsert();
        ASSERT_TRUE (insert->pret());
        auto* membre = hoteTest.membre();
        ASSERT_NE (membre, nullptr) << tour;
        // Sent until the link is gone: the last ones arrive while the insert is torn down.
        for (int k = 0; k < 200; ++k)
            ASSERT_TRUE (CoteHote::regler (membre, k % 2 == 0 ? "mix" : "depth", k % 100));
        insert->fermer();
        for (int k = 0; k < 100 && CoteHote::regler (membre, "mix", k); ++k) {}
        insert.reset();
        EXPECT_TRUE (hoteTest.attendre ([&] { return membreSirvane (hoteTest.chef) == nullptr; }, 5000)) << tour;
    }
#endif
}

namespace
{
/** A parameter's plain value as the member last reported it to the leader; NaN for none. */
double brutRapporte (const Chef& chef, Chef::Client* client, const juce::String& id)
{
    const auto ici = chef.membres().find (client);
    if (ici != chef.membres().end())
        if (const auto* liste = ici->second.parametres.getArray())
            for (const auto& p : *liste)
                if (p["id"].toString() == id)
                    return (double) p["brut"];
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

// Settings whose number the framework's reader overflowed on (the exponent wrapped: Mix at 70
// for 7e4294967297), sent as the leader's text: each read as what it says, clamped to the
// range as any value beyond it. Each row sets its parameter elsewhere first, and is followed by
// a width of its own: once that is reported, so is the row.
TEST (ReglagesChef, NombresDemesuresLusCommeEcrits)
{
    ASSERT_GT (basePortsEssai, 0);
    Chef chef;
    ASSERT_TRUE (chef.ecouter (basePortsEssai + 2));
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert();
    ASSERT_TRUE (insert->pret());
    Chef::Client* membre = nullptr;
    ASSERT_TRUE (attendre ([&] { return (membre = membreSirvane (chef)) != nullptr; }, 8000));
    const auto envoyer = [membre] (const juce::String& parametre, const juce::String& cle, const juce::String& nombre)
    {
        const auto texte = "{\"type\": \"regler\", \"parametre\": \"" + parametre + "\", \"" + cle + "\": " + nombre + "}";
        return membre->envoyerTrame (juce::MemoryBlock (texte.toRawUTF8(), texte.getNumBytesAsUTF8()));
    };

    struct Cas { const char *parametre, *cle, *nombre; double avant, brut; };
    const Cas cas[] = {
        { "mix", "brut", "7e4294967297", 40.0, 100.0 },
        { "mix", "brut", "-7e4294967297", 40.0, 0.0 },
        { "depth", "valeur", "7e-4294967297", 40.0, 0.0 },
        { "mix", "brut", "22222222222222222220.0", 40.0, 100.0 },
        { "rate", "brut", "22222222222222222220e-19", 5.0, 2.22 },
        { "mix", "brut", "0.7e+00000000000000000002", 40.0, 70.0 },
    };
    double largeur = 1.0;
    for (const auto& c : cas)
    {
        ASSERT_TRUE (envoyer (c.parametre, "brut", juce::String (c.avant)) && envoyer (c.parametre, c.cle, c.nombre)
                     && envoyer ("largeur", "brut", juce::String (largeur)));
        EXPECT_TRUE (attendre ([&] { return brutRapporte (chef, membre, "largeur") == largeur; }, 5000)) << c.nombre;
        EXPECT_NEAR (brutRapporte (chef, membre, c.parametre), c.brut, 1.0e-4) << c.parametre << " " << c.cle << " " << c.nombre;
        largeur += 1.0;
    }
}

namespace
{
/** One channel description as the host hands it over: a name (or none) and a colour (or
    none). */
struct Canal
{
    std::optional<std::u16string> nom;
    std::optional<int64> couleur;
};

/** The host's attribute list for one description, as IInfoListener reads it. A name is
    copied as a host copies it into the caller's buffer, with its terminator only when there
    is room for it. */
class InfosCanal : public ObjetHote<Vst::IAttributeList>
{
public:
    explicit InfosCanal (Canal c) : ObjetHote (Vst::IAttributeList_iid), canal (std::move (c)) {}

    // The host's list, read-only to the plug-in.
    tresult PLUGIN_API setInt (AttrID, int64) override { return kResultFalse; }
    tresult PLUGIN_API setFloat (AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API setString (AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API setBinary (AttrID, const void*, uint32) override { return kResultFalse; }

    tresult PLUGIN_API getInt (AttrID id, int64& valeur) override
    {
        if (est (id, Vst::ChannelContext::kChannelColorKey) && canal.couleur.has_value())
            valeur = *canal.couleur;
        else if (est (id, Vst::ChannelContext::kChannelNameLengthKey) && canal.nom.has_value())
            valeur = (int64) canal.nom->size();
        else
            return kResultFalse;
        return kResultTrue;
    }

    tresult PLUGIN_API getFloat (AttrID, double&) override { return kResultFalse; }

    tresult PLUGIN_API getString (AttrID id, Vst::TChar* texte, uint32 octets) override
    {
        if (! est (id, Vst::ChannelContext::kChannelNameKey) || ! canal.nom.has_value() || texte == nullptr)
            return kResultFalse;
        const auto place = octets / sizeof (Vst::TChar);
        const auto n = std::min (place, canal.nom->size());
        std::memcpy (texte, canal.nom->data(), n * sizeof (Vst::TChar));
        if (n < place)
            texte[n] = 0;
        return kResultTrue;
    }

    tresult PLUGIN_API getBinary (AttrID, const void*&, uint32&) override { return kResultFalse; }

private:
    static bool est (AttrID id, const char* cle) { return id != nullptr && std::strcmp (id, cle) == 0; }

    const Canal canal;
};

/** Every "piste" message the Sirvane member sent, in order. The leader keeps only the last
    name, so each of its change notices is read as the message that caused it: a greeting
    makes the record, a parameter list or any other message replaces its own field, and a
    "piste" changes nothing else. */
class JournalPistes
{
public:
    explicit JournalPistes (Chef& c) : chef (c) { chef.surChangement = [this] { noter(); }; }
    ~JournalPistes() { chef.surChangement = nullptr; }

    bool salue() const { return vu.has_value(); }

    juce::StringArray pistes;

private:
    struct Releve
    {
        Chef::Client* client;
        juce::var parametres, dernier;   // held, so no later message's object takes their place
    };

    void noter()
    {
        auto* client = membreSirvane (chef);
        if (client == nullptr)
            return;
        const auto& info = chef.membres().at (client);
        if (vu.has_value() && vu->client == client && vu->parametres.getArray() == info.parametres.getArray()
            && vu->dernier.getDynamicObject() == info.dernierMessage.getDynamicObject())
            pistes.add (info.piste);
        vu = Releve { client, info.parametres, info.dernierMessage };
    }

    Chef& chef;
    std::optional<Releve> vu;
};

std::u16string unites (const juce::String& s)
{
    return reinterpret_cast<const char16_t*> (s.toUTF16().getAddress());
}

/** A name as long as the host's String128 holds, with no room for a terminator. */
juce::String nomPlein()
{
    juce::String nom (juce::CharPointer_UTF8 ("B\xc3\xa4sse \xe2\x99\xaa "));
    for (int i = 0; nom.length() < 128; ++i)
        nom << juce::String::charToString ((juce::juce_wchar) ('a' + i % 26));
    return nom;
}

struct CasPiste
{
    const char* nom;
    std::vector<Canal> envois;
    juce::StringArray attendus;   // the "piste" messages, in order
};

void PrintTo (const CasPiste& c, std::ostream* sortie)
{
    *sortie << c.nom;
}

std::string nomCas (const testing::TestParamInfo<CasPiste>& i)
{
    return i.param.nom;
}

constexpr int64 bleu = 0xff3050c0;

class PisteHote : public testing::TestWithParam<CasPiste>
{
};
} // namespace

// Each row is followed by the name "Fin": once it has reached the leader, so had every
// message the row caused.
TEST_P (PisteHote, NomsDeLHote)
{
    ASSERT_GT (basePortsEssai, 0);
    Chef chef;
    ASSERT_TRUE (chef.ecouter (basePortsEssai + 2));
    JournalPistes journal (chef);
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert();
    ASSERT_TRUE (insert->pret());
    auto* ecouteur = interrogerInterface<Vst::ChannelContext::IInfoListener> (insert->controleur,
                                                                               Vst::ChannelContext::IInfoListener_iid);
    ASSERT_NE (ecouteur, nullptr);
    // Named once linked, so that each name goes out as a message and not in the greeting.
    ASSERT_TRUE (attendre ([&] { return journal.salue(); }, 8000));

    auto envois = GetParam().envois;
    envois.push_back ({ u"Fin", {} });
    for (const auto& e : envois)
    {
        InfosCanal infos (e);
        EXPECT_EQ (ecouteur->setChannelContextInfos (&infos), kResultOk);
    }
    EXPECT_TRUE (attendre ([&] { return journal.pistes.contains ("Fin"); }, 5000));

    auto attendus = GetParam().attendus;
    attendus.add ("Fin");
    const auto citer = [] (const juce::StringArray& noms) { return ("\"" + noms.joinIntoString ("\", \"") + "\"").toStdString(); };
    EXPECT_EQ (citer (journal.pistes), citer (attendus));
    ecouteur->release();
}

INSTANTIATE_TEST_SUITE_P (
    Canaux, PisteHote,
    testing::Values (
        // An empty name is the host's name for the channel, not the lack of one.
        CasPiste { "NomPuisNomVide", { { u"Basse", bleu }, { u"", bleu } }, { "Basse", "" } },
        // A colour alone carries no name: nothing goes out and the name stays, so giving it
        // again sends nothing either.
        CasPiste { "CouleurSeuleGardeLeNom", { { u"Basse", {} }, { {}, bleu }, { u"Basse", {} } }, { "Basse" } },
        // All 128 units of the host's String128, with no terminator.
        CasPiste { "NomSansTerminateur", { { unites (nomPlein()), {} } }, { nomPlein() } }),
    nomCas);
