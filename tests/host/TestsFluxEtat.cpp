// The built bundle's state calls through streams of the host's own (short, failing or
// over-reporting reads, short writes), the controller's queries beyond its parameters or with
// values that are not finite, and messages no controller sent or text messages with no
// attributes or no end, all through the raw VST 3 interfaces: refused as the interface says,
// nothing loaded from a state that was not read whole, nothing read or written outside the
// host's buffers, no crash.
#include "FluxHote.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstattributes.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <limits>
#include <string>

using namespace brut;

namespace
{
using Valeurs = std::map<juce::String, juce::String>;

juce::MemoryBlock sauver (Vst::IComponent& c)
{
    MemoryStream flux;
    EXPECT_EQ (c.getState (&flux), kResultOk);
    return { flux.getData(), (size_t) flux.getSize() };
}

tresult charger (Vst::IComponent& c, const juce::MemoryBlock& etat)
{
    MemoryStream flux (const_cast<void*> (etat.getData()), (TSize) etat.getSize());
    return c.setState (&flux);
}

// The processor's part at the head of a state: magic, text length, text, a zero byte; the
// wrapper's trailer follows it.
size_t longueurProcesseur (const juce::MemoryBlock& etat)
{
    if (etat.getSize() < 8)
        return 0;
    return 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (etat.getData()) + 4) + 1;
}

// The values a state's text holds, by parameter ID.
Valeurs valeurs (const juce::MemoryBlock& etat)
{
    Valeurs v;
    const auto longueur = longueurProcesseur (etat);
    if (longueur < 9 || longueur > etat.getSize())
        return v;
    if (const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (etat.getData()) + 8, (int) longueur - 9)))
        for (const auto* e : xml->getChildIterator())
            v[e->getStringAttribute ("id")] = e->getStringAttribute ("value");
    return v;
}

// Empty when `vues` are the values `attendues`; otherwise the first that differ.
std::string ecart (const Valeurs& vues, const Valeurs& attendues)
{
    if (vues.size() != attendues.size())
        return std::to_string (vues.size()) + " values instead of " + std::to_string (attendues.size());
    for (const auto& [id, v] : attendues)
        if (const auto ici = vues.find (id); ici == vues.end() || ici->second != v)
            return (id + ": " + (ici == vues.end() ? juce::String ("none") : ici->second) + " instead of " + v).toStdString();
    return {};
}

// Lengths as runs, "1-593 600", for a failure that spans hundreds of them.
std::string plages (const std::vector<size_t>& longueurs)
{
    std::string s;
    for (size_t k = 0; k < longueurs.size();)
    {
        auto fin = k;
        while (fin + 1 < longueurs.size() && longueurs[fin + 1] == longueurs[fin] + 1)
            ++fin;
        s += (s.empty() ? "" : " ") + std::to_string (longueurs[k]) + (fin > k ? "-" + std::to_string (longueurs[fin]) : "");
        k = fin + 1;
    }
    return s;
}

std::vector<Vst::ParameterInfo> parametres (Vst::IEditController& c)
{
    std::vector<Vst::ParameterInfo> p;
    for (int32 n = 0; n < c.getParameterCount(); ++n)
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ (c.getParameterInfo (n, info), kResultOk) << n;
        p.push_back (info);
    }
    return p;
}

// The plug-in's own values (the wrapper's bypass aside) set from the controller, each apart
// from the others: all in the upper half when `haut`, else all in the lower, so that two
// instances set either way differ in every value.
void regler (Vst::IEditController& c, bool haut)
{
    const auto p = parametres (c);
    for (size_t n = 0; n < p.size(); ++n)
        if ((p[n].flags & Vst::ParameterInfo::kIsBypass) == 0)
            c.setParamNormalized (p[n].id, (haut ? 0.55 : 0.05) + 0.4 * (double) ((5 * n) % p.size()) / (double) p.size());
}

size_t nombrePropres (Vst::IEditController& c)
{
    size_t n = 0;
    for (const auto& info : parametres (c))
        if ((info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            ++n;
    return n;
}

struct Lecture
{
    const char* nom;
    FluxLecture::Comportement comportement;
    bool charge;   // the source's values and kResultTrue; otherwise kResultFalse and the target's own
};

//==============================================================================
/** One module for the suite, each test its own inserts: under Wine each opening costs. */
class AvecModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module.emplace(); }
    static void TearDownTestSuite() { module.reset(); }

    static inline std::optional<ModuleBrut> module;
};

class ControleurHote : public AvecModule
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module->pret());
        insert = module->creerInsert();
        ASSERT_TRUE (insert->pret());
    }

    std::unique_ptr<Insert> insert;
};

/** A source insert whose state is saved, and a target set to values that all differ from
    the source's, into which the rows load it. */
class FluxEtat : public AvecModule
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (module->pret());
        source = module->creerInsert();
        cible = module->creerInsert();
        ASSERT_TRUE (source->pret() && cible->pret());
        regler (*source->controleur, true);
        regler (*cible->controleur, false);
        etatSource = sauver (*source->composant);
        etatCible = sauver (*cible->composant);

        // a value the two shared would not show whether it was loaded
        auto a = valeurs (etatSource), b = valeurs (etatCible);
        ASSERT_EQ (a.size(), nombrePropres (*cible->controleur));
        ASSERT_EQ (b.size(), a.size());
        for (const auto& [id, v] : a)
            ASSERT_NE (b[id], v) << id;
    }

    // The target given its own values back, then `flux` to load: the answer.
    tresult chargerDansCible (IBStream& flux)
    {
        EXPECT_EQ (charger (*cible->composant, etatCible), kResultTrue);
        return cible->composant->setState (&flux);
    }

    Valeurs valeursCible() { return valeurs (sauver (*cible->composant)); }

    // `l`'s stream of the source's state loaded into the target: its answer and what it loaded.
    void verifier (const Lecture& l)
    {
        FluxLecture flux (etatSource, l.comportement);
        EXPECT_EQ (chargerDansCible (flux), l.charge ? kResultTrue : kResultFalse) << l.nom;
        EXPECT_EQ (ecart (valeursCible(), valeurs (l.charge ? etatSource : etatCible)), "") << l.nom;
        EXPECT_EQ (flux.references, 1) << l.nom;
    }

    std::unique_ptr<Insert> source, cible;
    juce::MemoryBlock etatSource, etatCible;
};

//==============================================================================
int64 centMilleDePlusTantQuIlReste (int32 demande, int32 copies) { return copies > 0 ? 100000 + (int64) demande : 0; }
int64 centMilleDePlus (int32 demande, int32) { return 100000 + (int64) demande; }
int64 vingtCinqFoisTantQuIlReste (int32 demande, int32 copies) { return copies > 0 ? 25 * (int64) demande : 0; }
int64 moinsUnQuandIlNaPlusRien (int32, int32 copies) { return copies > 0 ? copies : -1; }

const Lecture lectures[] = {
    // fewer bytes per read than asked: the whole state, read in pieces
    { "sized, 1 byte per read", { true, 1 }, true },
    { "sized, 16 bytes per read", { true, 16 }, true },
    { "sized, 256 bytes per read", { true, 256 }, true },
    { "sized, 327 bytes per read", { true, 327 }, true },
    { "sized, 654 bytes per read", { true, 654 }, true },
    { "unsized, 1 byte per read", { false, 1 }, true },
    { "unsized, 16 bytes per read", { false, 16 }, true },
    { "unsized, 256 bytes per read", { false, 256 }, true },
    { "unsized, 327 bytes per read", { false, 327 }, true },
    { "unsized, 654 bytes per read", { false, 654 }, true },
    // a read that fails part-way: what came before it is no state
    { "sized, reads fail after 100 bytes", { true, 0, 100 }, false },
    { "unsized, reads fail after 100 bytes", { false, 0, 100 }, false },
    { "sized, 16 bytes per read, fail after 100", { true, 16, 100 }, false },
};

// A count beyond the bytes asked: the stream is not to be trusted, and nothing past what it
// copied is read.
const Lecture lecturesExagerees[] = {
    { "sized, 100000 more than asked", { true, 0, -1, centMilleDePlus }, false },
    { "sized, 25 times what was asked", { true, 0, -1, vingtCinqFoisTantQuIlReste }, false },
    { "unsized, 100000 more than asked while it has data", { false, 0, -1, centMilleDePlusTantQuIlReste }, false },
    { "unsized, 100000 more than asked on every read", { false, 0, -1, centMilleDePlus }, false },
    { "unsized, 25 times what was asked", { false, 0, -1, vingtCinqFoisTantQuIlReste }, false },
    // nor is a negative count, even once the whole state was given
    { "unsized, -1 once its data is given", { false, 0, -1, moinsUnQuandIlNaPlusRien }, false },
    { "unsized, 16 bytes per read, then -1", { false, 16, -1, moinsUnQuandIlNaPlusRien }, false },
};

// Sizes no state has (hosts are known to report junk): read as a stream without a size.
const Lecture taillesFantaisistes[] = {
    { "size 2^63 - 1", { true, 0, -1, nullptr, std::numeric_limits<int64>::max() }, true },
    { "size 2^31", { true, 0, -1, nullptr, (int64) 1 << 31 }, true },
    { "size 2^32 + the state's", { true, 0, -1, nullptr, -1 }, true },   // set from the state below
    { "size 256 KiB + 1", { true, 0, -1, nullptr, 256 * 1024 + 1 }, true },
    { "size 2^63 - 1, 16 bytes per read", { true, 16, -1, nullptr, std::numeric_limits<int64>::max() }, true },
};

struct Ecriture
{
    const char* nom;
    int32 (*garder) (int32 donnes);
    bool echec;
    bool recoit;   // the whole state and kResultOk; otherwise kResultFalse
};

const Ecriture ecritures[] = {
    { "half of each write stored", [] (int32 n) { return (n + 1) / 2; }, false, true },
    { "one byte per write stored", [] (int32) { return 1; }, false, true },
    { "nothing stored", [] (int32) { return 0; }, false, false },
    { "every write fails", nullptr, true, false },
};
} // namespace

//==============================================================================
TEST_F (ControleurHote, IndexHorsDeLaListe)
{
    auto& c = *insert->controleur;
    for (const auto index : { c.getParameterCount(), -1, std::numeric_limits<int32>::max(), std::numeric_limits<int32>::min() })
    {
        Vst::ParameterInfo info {};
        tresult reponse = kResultOk;
        EXPECT_NO_THROW (reponse = c.getParameterInfo (index, info)) << index;
        EXPECT_EQ (reponse, kResultFalse) << index;
    }
}

TEST_F (ControleurHote, TexteDUneValeurNonFinie)
{
    auto& c = *insert->controleur;
    for (const auto& info : parametres (c))
    {
        for (const auto v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() })
        {
            Vst::String128 texte {};
            EXPECT_EQ (c.getParamStringByValue (info.id, v, texte), kResultFalse) << info.id << " " << v;
        }
        for (const auto v : { 0.0, 0.37, 1.0 })
        {
            Vst::String128 texte {};
            EXPECT_EQ (c.getParamStringByValue (info.id, v, texte), kResultOk) << info.id << " " << v;
            EXPECT_NE (texte[0], 0) << info.id << " " << v;
        }
    }
}

TEST_F (FluxEtat, LecturesCourtes)
{
    for (const auto& l : lectures)
        verifier (l);
}

TEST_F (FluxEtat, CompteDeLectureMenteur)
{
    for (const auto& l : lecturesExagerees)
        verifier (l);
}

// A read that fails at any byte before the end, the processor's text read whole or not, is a
// failed load; one that fails only once everything was given is the end of the stream.
TEST_F (FluxEtat, LectureQuiEchoueEnCours)
{
    ASSERT_LT (longueurProcesseur (etatSource), etatSource.getSize());
    for (const auto dimensionne : { true, false })
    {
        std::vector<size_t> reponsesFausses, valeursFausses;
        for (size_t n = 1; n <= etatSource.getSize(); ++n)
        {
            const auto charge = n == etatSource.getSize();
            FluxLecture flux (etatSource, { dimensionne, 0, (int64) n });
            if (chargerDansCible (flux) != (charge ? kResultTrue : kResultFalse))
                reponsesFausses.push_back (n);
            if (! ecart (valeursCible(), valeurs (charge ? etatSource : etatCible)).empty())
                valeursFausses.push_back (n);
        }
        const auto nom = dimensionne ? "sized" : "unsized";
        EXPECT_EQ (plages (reponsesFausses), "") << nom << ": reads failing after these bytes answered wrongly; the text ends at "
                                                  << longueurProcesseur (etatSource) - 1;
        EXPECT_EQ (plages (valeursFausses), "") << nom << ": reads failing after these bytes loaded wrongly";
    }
}

// The state read whole from streams that report a junk size; one far beyond the bound on a
// state is refused once that much was read, not read to its end.
TEST_F (FluxEtat, TaillesFantaisistes)
{
    for (auto l : taillesFantaisistes)
    {
        if (l.comportement.tailleAnnoncee < 0)
            l.comportement.tailleAnnoncee = ((int64) 1 << 32) + (int64) etatSource.getSize();
        verifier (l);
    }

    juce::MemoryBlock grand (etatSource);
    grand.setSize (4 << 20, true);
    FluxLecture flux (grand, { true, 0, -1, nullptr, std::numeric_limits<int64>::max() });
    EXPECT_EQ (chargerDansCible (flux), kResultFalse);
    EXPECT_EQ (ecart (valeursCible(), valeurs (etatCible)), "");
    int64 lus = 0;
    ASSERT_EQ (flux.tell (&lus), kResultTrue);
    EXPECT_LE (lus, 2 * 256 * 1024);
}

// A state the processor refuses leaves everything as it was, the bypass too, though the
// framework's trailer after it says the bypass is on; after the source's own text it applies.
TEST_F (FluxEtat, EtatRefuseGardeLeContournement)
{
    Vst::ParamID contournement = 0;
    bool trouve = false;
    for (const auto& info : parametres (*source->controleur))
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            contournement = info.id, trouve = true;
    ASSERT_TRUE (trouve);
    source->controleur->setParamNormalized (contournement, 1.0);
    const auto contourne = sauver (*source->composant);
    const auto longueur = longueurProcesseur (contourne);
    ASSERT_LT (longueur, contourne.getSize());
    const juce::MemoryBlock processeur (contourne.getData(), longueur);
    const juce::MemoryBlock remorque (static_cast<const char*> (contourne.getData()) + longueur, contourne.getSize() - longueur);

    const auto suivi = [&remorque] (juce::MemoryBlock tete)
    {
        tete.append (remorque.getData(), remorque.getSize());
        return tete;
    };
    // The root's tag, at its start and end, another of the same length.
    juce::MemoryBlock etranger (processeur);
    {
        auto* const debut = static_cast<char*> (etranger.getData());
        auto* const fin = debut + etranger.getSize();
        const std::string racine = "SIRVANE";
        int remplaces = 0;
        for (auto* p = debut; (p = std::search (p, fin, racine.begin(), racine.end())) != fin; ++remplaces)
            std::memcpy (p, "ETRANGE", racine.size());
        ASSERT_EQ (remplaces, 2);
    }
    juce::MemoryBlock magieFausse (processeur);
    magieFausse[0] = (char) (magieFausse[0] ^ 0x20);

    struct Cas { const char* nom; juce::MemoryBlock etat; };
    const Cas refuses[] = {
        { "another root tag", suivi (etranger) },
        { "a wrong magic", suivi (magieFausse) },
        { "junk before the trailer", suivi (juce::MemoryBlock (100, true)) },
        { "the trailer alone", remorque },
    };
    for (const auto& c : refuses)
    {
        EXPECT_EQ (charger (*cible->composant, etatCible), kResultTrue) << c.nom;
        const auto avant = sauver (*cible->composant);
        EXPECT_EQ (charger (*cible->composant, c.etat), kResultFalse) << c.nom;
        EXPECT_TRUE (sauver (*cible->composant) == avant) << c.nom << ": the next save is another";
    }

    EXPECT_EQ (charger (*cible->composant, suivi (processeur)), kResultTrue);
    EXPECT_TRUE (sauver (*cible->composant) == contourne);
}

// Every cut of a saved state, through the host's ordinary stream and through streams with and
// without a size: one that cuts the processor's text loads nothing and answers so; one that
// keeps it (the zero byte after it is not needed) loads it, though the trailer is gone.
TEST_F (FluxEtat, EtatRefuseRepondEchec)
{
    const auto finTexte = longueurProcesseur (etatSource) - 1;
    ASSERT_GT (finTexte, 9u);
    ASSERT_LT (finTexte + 1, etatSource.getSize());

    enum class Genre { memoire, dimensionne, sansTaille };
    for (const auto genre : { Genre::memoire, Genre::dimensionne, Genre::sansTaille })
    {
        std::vector<size_t> reponsesFausses, valeursFausses;
        for (size_t n = 1; n < etatSource.getSize(); ++n)
        {
            const juce::MemoryBlock coupe (etatSource.getData(), n);
            const auto charge = n >= finTexte;
            tresult reponse = kInternalError;
            if (genre == Genre::memoire)
            {
                MemoryStream flux (const_cast<void*> (coupe.getData()), (TSize) n);
                reponse = chargerDansCible (flux);
            }
            else
            {
                FluxLecture flux (coupe, { genre == Genre::dimensionne });
                reponse = chargerDansCible (flux);
            }
            if (reponse != (charge ? kResultTrue : kResultFalse))
                reponsesFausses.push_back (n);
            if (! ecart (valeursCible(), valeurs (charge ? etatSource : etatCible)).empty())
                valeursFausses.push_back (n);
        }
        const auto nom = genre == Genre::memoire ? "memory stream" : genre == Genre::dimensionne ? "sized" : "unsized";
        EXPECT_EQ (plages (reponsesFausses), "") << nom << ": lengths answered wrongly; the text ends at " << finTexte;
        EXPECT_EQ (plages (valeursFausses), "") << nom << ": lengths loaded wrongly; the text ends at " << finTexte;
    }
}

TEST_F (FluxEtat, EcrituresCourtes)
{
    const auto attendu = sauver (*source->composant);
    for (const auto& e : ecritures)
    {
        FluxEcriture flux (e.garder, e.echec);
        EXPECT_EQ (source->composant->getState (&flux), e.recoit ? kResultOk : kResultFalse) << e.nom;
        if (e.recoit)
        {
            EXPECT_EQ (flux.contenu.getSize(), attendu.getSize()) << e.nom;
            EXPECT_TRUE (flux.contenu == attendu) << e.nom;
        }
        EXPECT_EQ (flux.references, 1) << e.nom;
    }
}

//==============================================================================
namespace
{
// An attribute list that answers one integer (when it has one) under the name the framework's
// controller sends its own address with, and a text that fills the buffer without a terminator.
class Attributs : public ObjetHote<Vst::IAttributeList>
{
public:
    explicit Attributs (std::optional<int64> v) : ObjetHote (Vst::IAttributeList_iid), valeur (v) {}

    tresult PLUGIN_API getInt (AttrID id, int64& v) override
    {
        if (! valeur.has_value() || id == nullptr || std::strcmp (id, "JuceVST3EditController") != 0)
            return kResultFalse;
        v = *valeur;
        return kResultTrue;
    }

    tresult PLUGIN_API getString (AttrID id, Vst::TChar* texte, uint32 octets) override
    {
        if (id == nullptr || std::strcmp (id, "Text") != 0 || texte == nullptr)
            return kResultFalse;
        std::fill (texte, texte + octets / sizeof (Vst::TChar), (Vst::TChar) 'a');
        return kResultOk;
    }

    tresult PLUGIN_API setInt (AttrID, int64) override { return kResultFalse; }
    tresult PLUGIN_API setFloat (AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat (AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString (AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API setBinary (AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary (AttrID, const void*&, uint32&) override { return kResultFalse; }

private:
    const std::optional<int64> valeur;
};

/** A message under the framework's controller's ID, or as a text message, with `attributs`
    (none when null). */
class MessageHote : public ObjetHote<Vst::IMessage>
{
public:
    MessageHote (bool texte, Vst::IAttributeList* a)
        : ObjetHote (Vst::IMessage_iid), identifiant (texte ? "TextMessage" : "JuceVST3EditController"), attributs (a) {}

    FIDString PLUGIN_API getMessageID() override { return identifiant; }
    void PLUGIN_API setMessageID (FIDString) override {}
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributs; }

private:
    const FIDString identifiant;
    Vst::IAttributeList* const attributs;
};

/** A component and its controller created and initialised as a host does, not connected
    until `relier` connects them; closed as Insert closes. */
class PaireSeule
{
public:
    explicit PaireSeule (ModuleBrut& m)
    {
        m.usine->createInstance (reinterpret_cast<FIDString> (m.classeComposant), Vst::IComponent_iid,
                                 reinterpret_cast<void**> (&composant));
        if (composant == nullptr || composant->initialize (nullptr) != kResultOk)
            return;
        TUID classe {};
        composant->getControllerClassId (classe);
        m.usine->createInstance (reinterpret_cast<FIDString> (classe), Vst::IEditController_iid,
                                 reinterpret_cast<void**> (&controleur));
        if (controleur == nullptr || controleur->initialize (nullptr) != kResultOk)
            return;
        pointComposant = interrogerInterface<Vst::IConnectionPoint> (composant, Vst::IConnectionPoint_iid);
        pointControleur = interrogerInterface<Vst::IConnectionPoint> (controleur, Vst::IConnectionPoint_iid);
    }

    ~PaireSeule()
    {
        if (relies)
        {
            pointComposant->disconnect (pointControleur);
            pointControleur->disconnect (pointComposant);
        }
        for (FUnknown* i : std::initializer_list<FUnknown*> { pointComposant, pointControleur })
            if (i != nullptr)
                i->release();
        for (IPluginBase* i : std::initializer_list<IPluginBase*> { controleur, composant })
        {
            if (i != nullptr)
            {
                i->terminate();
                i->release();
            }
        }
    }

    bool pret() const { return pointComposant != nullptr && pointControleur != nullptr; }

    bool relier()
    {
        relies = pointComposant->connect (pointControleur) == kResultTrue
                 && pointControleur->connect (pointComposant) == kResultTrue;
        return relies;
    }

    Vst::IComponent* composant = nullptr;
    Vst::IEditController* controleur = nullptr;
    Vst::IConnectionPoint* pointComposant = nullptr;
    Vst::IConnectionPoint* pointControleur = nullptr;

private:
    bool relies = false;
};

enum class Contenu { sansAttributs, entier, dechets, composant, texteSeul };

struct Notification
{
    const char* nom;
    bool texte;        // a text message, else one under the framework's controller's ID
    Contenu contenu;
    int64 entier;
};

const Notification notifications[] = {
    { "SansAttributs", false, Contenu::sansAttributs, 0 },
    { "Un", false, Contenu::entier, 1 },
    { "Petit", false, Contenu::entier, 0x1234 },
    { "MoinsUn", false, Contenu::entier, -1 },
    { "AdresseDeDechets", false, Contenu::dechets, 0 },
    { "AdresseDuComposant", false, Contenu::composant, 0 },
    { "TexteSansAttributs", true, Contenu::sansAttributs, 0 },
    { "TexteSansFin", true, Contenu::texteSeul, 0 },
};

void PrintTo (const Notification& n, std::ostream* flux) { *flux << n.nom; }

/** A state with values apart from the defaults, and the values the controller of an
    ordinary insert shows once the host has loaded it into both halves. */
class Connexion : public ::testing::TestWithParam<Notification>
{
protected:
    static void SetUpTestSuite()
    {
        module.emplace();
        if (! module->pret())
            return;
        auto source = module->creerInsert(), reference = module->creerInsert();
        if (! source->pret() || ! reference->pret())
            return;
        defauts = lire (*reference->controleur);
        regler (*source->controleur, true);
        etat = sauver (*source->composant);
        attendues = chargerDesDeuxCotes (*reference->composant, *reference->controleur);
    }

    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (module->pret());
        ASSERT_FALSE (attendues.empty());

        // a controller that did not follow would show its defaults
        ASSERT_EQ (attendues.size(), defauts.size());
        size_t ecartes = 0;
        for (size_t n = 0; n < attendues.size(); ++n)
            if (attendues[n] != defauts[n])
                ++ecartes;
        ASSERT_GE (ecartes, attendues.size() - 1);   // all but the bypass

        switch (GetParam().contenu)
        {
            case Contenu::sansAttributs: break;
            case Contenu::entier:        attributs.emplace (GetParam().entier); break;
            case Contenu::dechets:       attributs.emplace ((int64) (juce::pointer_sized_int) dechets.data()); break;
            case Contenu::composant:     break;   // known once the component is made
            case Contenu::texteSeul:     attributs.emplace (std::nullopt); break;
        }
    }

    static std::vector<Vst::ParamValue> lire (Vst::IEditController& c)
    {
        std::vector<Vst::ParamValue> v;
        for (const auto& info : parametres (c))
            v.push_back (c.getParamNormalized (info.id));
        return v;
    }

    // The state loaded as a host loads it, into the component then the controller.
    static std::vector<Vst::ParamValue> chargerDesDeuxCotes (Vst::IComponent& composant, Vst::IEditController& controleur)
    {
        EXPECT_EQ (charger (composant, etat), kResultTrue);
        MemoryStream flux (const_cast<void*> (etat.getData()), (TSize) etat.getSize());
        controleur.setComponentState (&flux);
        return lire (controleur);
    }

    // The message sent to the component and to the controller: each ignores it or refuses it.
    void notifier (Vst::IConnectionPoint& composant, Vst::IConnectionPoint& controleur, Vst::IComponent* adresse)
    {
        if (GetParam().contenu == Contenu::composant)
            attributs.emplace ((int64) (juce::pointer_sized_int) adresse);
        MessageHote message (GetParam().texte, attributs.has_value() ? &*attributs : nullptr);
        for (auto* point : { &composant, &controleur })
        {
            const auto reponse = point->notify (&message);
            EXPECT_TRUE (reponse == kResultTrue || reponse == kResultFalse) << reponse;
        }
        EXPECT_EQ (message.references, 1);
    }

    static inline std::optional<ModuleBrut> module;
    static inline juce::MemoryBlock etat;
    static inline std::vector<Vst::ParamValue> defauts, attendues;

    std::vector<juce::uint8> dechets = std::vector<juce::uint8> (4096, 0xa5);
    std::optional<Attributs> attributs;
};
} // namespace

// Before any connection: the message is no controller's, and the real one connected after it
// is the one the component serves.
TEST_P (Connexion, MessagesHostilesAvantLaConnexion)
{
    PaireSeule paire (*module);
    ASSERT_TRUE (paire.pret());
    notifier (*paire.pointComposant, *paire.pointControleur, paire.composant);
    ASSERT_TRUE (paire.relier());
    EXPECT_EQ (chargerDesDeuxCotes (*paire.composant, *paire.controleur), attendues);
}

TEST_P (Connexion, MessagesHostilesApresLaConnexion)
{
    auto insert = module->creerInsert();
    ASSERT_TRUE (insert->pret());
    auto* composant = interrogerInterface<Vst::IConnectionPoint> (insert->composant, Vst::IConnectionPoint_iid);
    auto* controleur = interrogerInterface<Vst::IConnectionPoint> (insert->controleur, Vst::IConnectionPoint_iid);
    ASSERT_TRUE (composant != nullptr && controleur != nullptr);
    notifier (*composant, *controleur, insert->composant);
    composant->release();
    controleur->release();
    EXPECT_EQ (chargerDesDeuxCotes (*insert->composant, *insert->controleur), attendues);
}

INSTANTIATE_TEST_SUITE_P (Messages, Connexion, ::testing::ValuesIn (notifications),
                          [] (const auto& parametre) { return std::string (parametre.param.nom); });
