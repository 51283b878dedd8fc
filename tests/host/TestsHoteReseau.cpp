// One insert of the built bundle in a raw host, linked on loopback to the test's own leader:
// what the host's component handler sees of the leader's settings while the host loads
// states, how the numbers of the leader's settings are read, and what the leader hears of the
// channel names the host gives.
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

// While no view is open the framework runs its own message thread in the plug-in (Linux only):
// the leader's settings are made there while the host's own thread loads states, as a host
// restoring a project or stepping through presets does. Each setting must reach the host as
// one whole gesture, and a load's own changes as none.
TEST (GestesHote, ReglagesPendantDesChargements)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "elsewhere the plug-in's message thread is the host's, on which the host also loads";
#endif
    ASSERT_GT (basePortsEssai, 0);

    // States that each change what the last one loaded, "mix" among them; made before the
    // leader listens, so that only the insert below links.
    struct Valeurs { const char *mix, *depth, *rate, *voix; };
    constexpr Valeurs valeursEtats[] = { { "10", "20", "0.5", "1" }, { "90", "80", "4", "4" }, { "45", "5", "9.5", "2" } };
    std::vector<juce::MemoryBlock> etats;
    for (const auto& v : valeursEtats)
    {
        auto g = chargerBundle();
        ASSERT_NE (g.instance, nullptr);
        for (const auto& [id, texte] : { std::pair { "mix", v.mix }, { "depth", v.depth }, { "rate", v.rate }, { "voix", v.voix } })
            ASSERT_TRUE (hote::reglerTexte (*g.instance, id, texte));
        etats.push_back (hote::etatComposant (*g.instance));
        ASSERT_GT (etats.back().getSize(), 0u);
    }
    ASSERT_TRUE (etats[0] != etats[1] && etats[1] != etats[2] && etats[2] != etats[0]);

    Chef chef;
    ASSERT_TRUE (chef.ecouter (basePortsEssai + 2));
    ModuleBrut module;
    ASSERT_TRUE (module.pret());
    auto insert = module.creerInsert();
    ASSERT_TRUE (insert->pret());
    auto ids = idsParNom (*insert->controleur);
    for (const auto i : { pMix, pSortie, pLargeur })
        ASSERT_EQ (ids.count (tableParametres[i].nom), 1u) << tableParametres[i].nom;
    const auto mix = ids[tableParametres[pMix].nom], sortie = ids[tableParametres[pSortie].nom],
               largeur = ids[tableParametres[pLargeur].nom];

    Chef::Client* membre = nullptr;
    ASSERT_TRUE (attendre ([&] { return (membre = membreSirvane (chef)) != nullptr; }, 8000));
    const auto regler = [membre] (const char* parametre, double brut)
    {
        return membre->envoyerTrame (vantrel::reseau::varVersMessage (vantrel::reseau::objet (
            { { "type", "regler" }, { "parametre", parametre }, { "brut", brut } })));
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

    // Alternately to two parameters, each value unlike the one before it; paced so that no
    // more than a few hundred wait in the link (a send that waits too long drops it).
    constexpr int parParametre = 2000;
    auto& gestes = insert->gestionnaire;
    bool envoyes = true;
    for (int k = 0; k < parParametre && envoyes; ++k)
    {
        envoyes = regler ("mix", k % 101) && regler ("sortie", (k % 241 - 120) / 10.0);
        if (k % 50 != 49)
            continue;
        auto vus = -1, immobile = 0;
        attendre ([&]
        {
            const auto faits = gestes.fins[mix] + gestes.fins[sortie];
            immobile = faits == vus ? immobile + 1 : 0;
            vus = faits;
            return faits >= 2 * (k - 100) || immobile > 10;
        }, 2000);
    }
    charger = false;
    chargeur.join();
    ASSERT_TRUE (envoyes);
    EXPECT_GT (charges.load(), 10);
    EXPECT_EQ (refuses.load(), 0);

    // Settings are made in the order sent and nothing loads any more: once this last one has
    // ended its gesture, every one before it was made.
    ASSERT_TRUE (regler ("largeur", 37.0));
    EXPECT_TRUE (attendre ([&] { return gestes.fins[largeur] > 0; }, 10000));

    for (const auto& [nom, id, reglages] : { std::tuple { "mix", mix, parParametre }, { "sortie", sortie, parParametre },
                                             { "largeur", largeur, 1 } })
    {
        EXPECT_EQ (gestes.debuts[id], reglages) << nom << " beginEdit";
        EXPECT_EQ (gestes.editions[id], reglages) << nom << " performEdit";
        EXPECT_EQ (gestes.fins[id], reglages) << nom << " endEdit";
        EXPECT_EQ (gestes.horsGeste[id], 0) << nom << " performEdit with no gesture open";
    }
    // What the loads changed alone ("depth", "rate", "voix") is no edit of the host's.
    for (const auto* compte : { &gestes.debuts, &gestes.editions, &gestes.fins })
        for (const auto& [id, n] : compte->tous())
            EXPECT_TRUE (id == mix || id == sortie || id == largeur) << "parameter " << id << " edited " << n << " times";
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
