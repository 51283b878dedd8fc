// The bundle's view driven through the raw VST 3 interfaces, as a host written on them
// drives it: a real X11 parent window, a frame that is also the host's run loop, audio on a
// thread of its own, and the orders in which hosts close projects and views.
#include "ModuleVst3.h"

#if JUCE_LINUX

#include "HoteBrutX11.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <limits>

namespace
{
using namespace brut;

//==============================================================================
constexpr int largeurEditeur = 1080, hauteurEditeur = 732;

class VueVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! x.pret())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        module.emplace();
        ASSERT_TRUE (module->pret()) << cheminBibliotheque();
    }

    void TearDown() override
    {
        for (const auto w : fenetres)
            x.detruire (w);
        module.reset();
    }

    std::unique_ptr<Insert> creerInsert() { return module->creerInsert(); }

    Window creerParent (int x0 = 0, int y0 = 0)
    {
        fenetres.push_back (x.creerFenetre (x0, y0, largeurEditeur + 20, hauteurEditeur + 20));
        return fenetres.back();
    }

    /** A view of the insert with this frame, not attached yet; null on failure. */
    IPlugView* creerVue (Insert& insert)
    {
        auto* vue = insert.controleur->createView (Vst::ViewType::kEditor);
        EXPECT_NE (vue, nullptr);
        if (vue == nullptr)
            return nullptr;
        EXPECT_EQ (vue->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ (vue->setFrame (&cadre), kResultTrue);
        return vue;
    }

    static tresult attacher (IPlugView* vue, Window parent)
    {
        return vue->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID);
    }

    /** A view of the insert attached to `parent` with this frame, after an optional scale
        given before attached() as some hosts do; null on failure. */
    IPlugView* ouvrirVue (Insert& insert, Window parent, std::optional<float> echelleAvant = {})
    {
        auto* vue = creerVue (insert);
        if (vue == nullptr)
            return nullptr;
        if (echelleAvant)
            regler (vue, *echelleAvant);
        EXPECT_EQ (attacher (vue, parent), kResultTrue);
        return vue;
    }

    void fermerVue (IPlugView* vue)
    {
        EXPECT_EQ (vue->removed(), kResultTrue);
        vue->setFrame (nullptr);
        vue->release();
        cadre.tailles.erase (vue);
    }

    /** What the view answers a host's content scale. */
    static tresult donnerEchelle (IPlugView* vue, float echelle)
    {
        auto* support = interrogerInterface<IPlugViewContentScaleSupport> (vue, IPlugViewContentScaleSupport_iid);
        EXPECT_NE (support, nullptr);
        if (support == nullptr)
            return kNoInterface;
        const auto reponse = support->setContentScaleFactor (echelle);
        support->release();
        return reponse;
    }

    static void regler (IPlugView* vue, float echelle)
    {
        EXPECT_EQ (donnerEchelle (vue, echelle), kResultTrue) << echelle;
    }

    using Taille = std::pair<int, int>;

    static Taille largeurHauteur (const ViewRect& r)
    {
        return { r.right - r.left, r.bottom - r.top };
    }

    static Taille tailleVue (IPlugView* vue)
    {
        ViewRect r;
        EXPECT_EQ (vue->getSize (&r), kResultTrue);
        return largeurHauteur (r);
    }

    /** The size the view answers, the one it last asked the frame for, and its window's. */
    void verifierTaille (IPlugView* vue, Window parent, Taille attendue)
    {
        EXPECT_EQ (tailleVue (vue), attendue);
        EXPECT_EQ (largeurHauteur (cadre.tailles[vue]), attendue);
        const auto enfants = x.enfants (parent);
        ASSERT_EQ (enfants.size(), 1u);
        EXPECT_EQ (x.dimensions (enfants[0]), attendue);
    }

    /** What an area of a window shows once two pictures in a row agree (its first paint and a
        new scale's backdrop take a while); null when it cannot be read. */
    juce::Image photographierStable (Window w, juce::Rectangle<int> zone)
    {
        auto image = x.photographier (w, zone);
        for (int i = 0; i < 50 && image.isValid(); ++i)
        {
            cadre.tourner (100);
            auto suivante = x.photographier (w, zone);
            if (suivante.isValid() && pixelsDifferents (image, suivante) == 0)
                break;
            image = suivante;
        }
        return image;
    }

    Xlib& x = xlib();
    std::optional<ModuleBrut> module;
    CadreHote cadre;
    std::vector<Window> fenetres;
};
} // namespace

TEST_F (VueVst3, OuvertureEtFermetureSousAudio)
{
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    insert->demarrerAudio();
    const auto parent = creerParent();
    const int depart = cadre.references.load();

    for (int cycle = 0; cycle < 8; ++cycle)
    {
        auto* vue = ouvrirVue (*insert, parent);
        ASSERT_NE (vue, nullptr);
        cadre.tourner (cycle == 0 ? 600 : 120);
        EXPECT_EQ (tailleVue (vue), Taille (largeurEditeur, hauteurEditeur)) << cycle;
        EXPECT_EQ (x.enfants (parent).size(), 1u) << cycle;
        EXPECT_FALSE (cadre.descripteurs.empty()) << cycle;

        fermerVue (vue);
        cadre.tourner (20);
        // nothing left over: the plug-in's window, its descriptors, the frame's references
        EXPECT_TRUE (x.enfants (parent).empty()) << cycle;
        EXPECT_TRUE (cadre.descripteurs.empty()) << cycle;
        EXPECT_EQ (cadre.references.load(), depart) << cycle;
    }
    const int blocs = insert->blocs;
    EXPECT_GT (blocs, 50);
    insert->arreterAudio();
    EXPECT_TRUE (insert->sortieFinie);
}

TEST_F (VueVst3, ProjetFermeVueOuverte)
{
    // Hosts that close a project release the plug-in first and the view after, some once
    // they have destroyed the parent window.
    for (const bool parentDetruitDabord : { false, true })
    {
        SCOPED_TRACE (parentDetruitDabord ? "parent destroyed first" : "parent kept");
        const int depart = cadre.references.load();
        const auto parent = creerParent();
        auto insert = creerInsert();
        ASSERT_TRUE (insert->pret());
        insert->demarrerAudio();
        auto* vue = ouvrirVue (*insert, parent);
        ASSERT_NE (vue, nullptr);
        cadre.tourner (600);

        if (parentDetruitDabord)
        {
            x.detruire (parent);
            fenetres.pop_back();
            cadre.tourner (100);
        }
        insert.reset();
        // long enough for the editor's 33 ms timer to have run several times
        cadre.tourner (300);
        fermerVue (vue);
        cadre.tourner (50);
        EXPECT_TRUE (cadre.descripteurs.empty());
        EXPECT_EQ (cadre.references.load(), depart);
    }

    // the module still serves a new insert and its view
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    auto* vue = ouvrirVue (*insert, creerParent());
    ASSERT_NE (vue, nullptr);
    cadre.tourner (100);
    EXPECT_EQ (tailleVue (vue), Taille (largeurEditeur, hauteurEditeur));
    fermerVue (vue);
}

TEST_F (VueVst3, DeuxVuesUneBoucle)
{
    auto premier = creerInsert();
    auto second = creerInsert();
    ASSERT_TRUE (premier->pret() && second->pret());
    second->demarrerAudio();
    auto* vuePremier = ouvrirVue (*premier, creerParent (0, 0));
    const auto parentSecond = creerParent (0, 0);
    auto* vueSecond = ouvrirVue (*second, parentSecond);
    ASSERT_TRUE (vuePremier != nullptr && vueSecond != nullptr);
    cadre.tourner (800);

    fermerVue (vuePremier);
    premier.reset();
    cadre.tourner (100);
    EXPECT_FALSE (cadre.descripteurs.empty()) << "the surviving view's run loop was dropped";

    const auto enfants = x.enfants (parentSecond);
    ASSERT_EQ (enfants.size(), 1u);
    const auto fenetre = enfants[0];
    const juce::Rectangle<int> rangees (316, 364, 748, 300);   // the knob rows right of the divider
    const auto avant = x.photographier (fenetre, rangees);
    if (avant.isNull())
        GTEST_SKIP() << "the window could not be read";

    // the mode selector's fourth cell, "Doubler"
    x.cliquer (fenetre, 936, 86);
    const auto id = *second->idMode;
    EXPECT_TRUE (cadre.tournerJusqua (2000, [&] { return second->gestionnaire.editions[id] > 0; }))
        << "the surviving view answered no click";
    EXPECT_DOUBLE_EQ (second->controleur->getParamNormalized (id), 1.0);

    // the knob rows of the new mode are drawn (after the backdrop renders again)
    bool repeint = false;
    for (int i = 0; i < 40 && ! repeint; ++i)
    {
        cadre.tourner (100);
        const auto apres = x.photographier (fenetre, rangees);
        repeint = apres.isValid() && pixelsDifferents (avant, apres) > 2000;
    }
    EXPECT_TRUE (repeint) << "the surviving view did not repaint";

    fermerVue (vueSecond);
    EXPECT_EQ (cadre.references.load(), 1);
}

TEST_F (VueVst3, EchelleDuHote)
{
    struct Cas
    {
        const char* nom;
        std::optional<float> vuePrecedente;   // the scale of a view of the same insert closed before
        std::optional<float> avant;           // given before attached()
        std::vector<float> apres;             // given in order once attached
        Taille taille;
    };
    const Cas cas[] = {
        { "1.0 before attached, after a view at 1.25", 1.25f, 1.0f, {}, { 1080, 732 } },
        { "2.0 before attached", {}, 2.0f, {}, { 2160, 1464 } },
        { "1, 2 then 1.25 while open", {}, {}, { 1.0f, 2.0f, 1.25f }, { 1350, 915 } },
        { "1.25 then 1.0 while open", {}, {}, { 1.25f, 1.0f }, { 1080, 732 } },
        { "1.1 while open, in whole pixels", {}, {}, { 1.1f }, { 1188, 806 } },
        { "fractional scales, then 1.0 while open", {}, {}, { 1.1f, 1.2f, 1.7f, 3.3f, 1.15f, 1.0f }, { 1080, 732 } },
    };
    const auto parent = creerParent();
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        auto insert = creerInsert();
        ASSERT_TRUE (insert->pret());
        if (c.vuePrecedente)
        {
            auto* vue = ouvrirVue (*insert, parent);
            ASSERT_NE (vue, nullptr);
            regler (vue, *c.vuePrecedente);
            cadre.tourner (100);
            fermerVue (vue);
        }

        auto* vue = ouvrirVue (*insert, parent, c.avant);
        ASSERT_NE (vue, nullptr);
        for (const auto e : c.apres)
        {
            regler (vue, e);
            cadre.tourner (50);
        }
        cadre.tourner (100);
        EXPECT_EQ (tailleVue (vue), c.taille);
        EXPECT_EQ (largeurHauteur (cadre.tailles[vue]), c.taille);   // what the view asked the frame for
        fermerVue (vue);
        EXPECT_EQ (cadre.references.load(), 1);
    }
}

TEST_F (VueVst3, EchellesHorsDUsage)
{
    // What is no number or not above 0 is refused and changes nothing; the rest is held to
    // 1..4. Each comes after 2.0, so that a refusal shows.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Cas
    {
        float echelle;
        tresult reponse;
        Taille taille;
    };
    const Cas cas[] = {
        { 0.0f, kResultFalse, { 2160, 1464 } },  { nan, kResultFalse, { 2160, 1464 } },
        { -1.0f, kResultFalse, { 2160, 1464 } }, { inf, kResultFalse, { 2160, 1464 } },
        { -inf, kResultFalse, { 2160, 1464 } },  { 1.0e-30f, kResultTrue, { 1080, 732 } },
        { 0.5f, kResultTrue, { 1080, 732 } },    { 4.0f, kResultTrue, { 4320, 2928 } },
        { 8.0f, kResultTrue, { 4320, 2928 } },   { 100.0f, kResultTrue, { 4320, 2928 } },
    };
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    const auto parent = creerParent();
    for (const bool avantAttache : { true, false })
        for (const auto& c : cas)
        {
            SCOPED_TRACE (juce::String (c.echelle) + (avantAttache ? " before attached" : " while open"));
            auto* vue = creerVue (*insert);
            ASSERT_NE (vue, nullptr);
            if (avantAttache)
            {
                regler (vue, 2.0f);
                EXPECT_EQ (donnerEchelle (vue, c.echelle), c.reponse);
            }
            ASSERT_EQ (attacher (vue, parent), kResultTrue);
            if (! avantAttache)
            {
                regler (vue, 2.0f);
                cadre.tourner (50);
                EXPECT_EQ (donnerEchelle (vue, c.echelle), c.reponse);
            }
            cadre.tourner (100);
            verifierTaille (vue, parent, c.taille);

            regler (vue, 1.0f);
            cadre.tourner (50);
            verifierTaille (vue, parent, { largeurEditeur, hauteurEditeur });
            fermerVue (vue);
        }
    EXPECT_EQ (cadre.references.load(), 1);
}

TEST_F (VueVst3, TailleFixeQuoiQueDemandeLHote)
{
    // onSize takes only the size the view has at its scale; checkSizeConstraint answers it
    constexpr auto min = std::numeric_limits<int32>::min(), max = std::numeric_limits<int32>::max();
    const ViewRect rects[] = {
        { 0, 0, 0, 0 },          { 0, 0, 1, 1 },         { 100, 100, 100, 100 },
        { 0, 0, 10000, 10000 },  { 0, 0, 100000, 100000 }, { 0, 0, -1080, -732 },
        { 1080, 732, 0, 0 },     { -1080, -732, 0, 0 },  { 0, 0, 2160, 1464 },
        { min, min, max, max },  { max, max, max, max },
    };
    const auto coins = [] (const ViewRect& r) { return std::array<int32, 4> { r.left, r.top, r.right, r.bottom }; };
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    const auto parent = creerParent();
    auto* vue = ouvrirVue (*insert, parent);
    ASSERT_NE (vue, nullptr);

    for (const auto echelle : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (echelle));
        regler (vue, (float) echelle);
        cadre.tourner (100);
        const Taille taille { largeurEditeur * echelle, hauteurEditeur * echelle };
        const auto enfants = x.enfants (parent);
        ASSERT_EQ (enfants.size(), 1u);
        // the first cell of the mode selector, drawn at this scale
        const auto cellule = juce::Rectangle<int> (16, 56, 254, 60) * echelle;
        const auto avant = photographierStable (enfants[0], cellule);

        for (const auto& r : rects)
        {
            SCOPED_TRACE (juce::String::formatted ("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom));
            const auto largeur = (int64) r.right - r.left, hauteur = (int64) r.bottom - r.top;
            auto demande = r;
            EXPECT_EQ (vue->onSize (&demande), largeur == taille.first && hauteur == taille.second ? kResultTrue : kResultFalse);
            cadre.tourner (20);
            verifierTaille (vue, parent, taille);

            // at the host's origin while the size fits after it
            const bool place = (int64) r.left + taille.first <= max && (int64) r.top + taille.second <= max;
            const auto gauche = place ? r.left : 0, haut = place ? r.top : 0;
            auto contrainte = r;
            EXPECT_EQ (vue->checkSizeConstraint (&contrainte), kResultTrue);
            EXPECT_EQ (coins (contrainte), coins ({ gauche, haut, gauche + taille.first, haut + taille.second }));
        }

        const auto apres = photographierStable (enfants[0], cellule);
        if (avant.isValid())
        {
            ASSERT_TRUE (apres.isValid()) << "the view's window can no longer be read";
            EXPECT_EQ (pixelsDifferents (avant, apres), 0) << "the view draws otherwise";
        }
    }

    regler (vue, 1.0f);
    cadre.tourner (50);
    verifierTaille (vue, parent, { largeurEditeur, hauteurEditeur });
    fermerVue (vue);
}

TEST_F (VueVst3, AttacheeDeuxFois)
{
    auto insert = creerInsert();
    ASSERT_TRUE (insert->pret());
    const auto premier = creerParent(), second = creerParent();
    const int depart = cadre.references.load();
    auto* vue = ouvrirVue (*insert, premier);
    ASSERT_NE (vue, nullptr);
    cadre.tourner (100);
    const auto descripteurs = cadre.descripteurs.size();

    for (const auto parent : { premier, second })
        EXPECT_EQ (attacher (vue, parent), kResultFalse);
    cadre.tourner (50);
    EXPECT_EQ (x.enfants (premier).size(), 1u);
    EXPECT_TRUE (x.enfants (second).empty());
    EXPECT_EQ (cadre.descripteurs.size(), descripteurs);
    EXPECT_EQ (tailleVue (vue), Taille (largeurEditeur, hauteurEditeur));

    // once removed, the view goes to another window
    EXPECT_EQ (vue->removed(), kResultTrue);
    cadre.tourner (20);
    EXPECT_TRUE (cadre.descripteurs.empty());
    EXPECT_EQ (attacher (vue, second), kResultTrue);
    cadre.tourner (100);
    EXPECT_TRUE (x.enfants (premier).empty());
    EXPECT_EQ (x.enfants (second).size(), 1u);
    verifierTaille (vue, second, { largeurEditeur, hauteurEditeur });

    fermerVue (vue);
    cadre.tourner (20);
    EXPECT_TRUE (cadre.descripteurs.empty());
    EXPECT_EQ (cadre.references.load(), depart);
}

#endif
