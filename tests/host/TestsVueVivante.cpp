// The bundle's view left to the framework's own repaints: attached through the raw VST 3
// interfaces to a parent window that the host never invalidates, with audio playing at
// 120 BPM. What the view shows is read from its window, which is never asked to paint.
// On Windows (under Wine in CI) and on Linux alike.
#include "ModuleVst3.h"

#if JUCE_WINDOWS
 #include "HoteBrutWin32.h"
#else
 #include "HoteBrutX11.h"
#endif

namespace
{
using namespace brut;

#if JUCE_WINDOWS
using Fenetre = HWND;
const FIDString typeFenetre = kPlatformTypeHWND;
Win32& systeme() { return win32(); }
#else
using Fenetre = Window;
const FIDString typeFenetre = kPlatformTypeX11EmbedWindowID;
Xlib& systeme() { return xlib(); }
#endif

constexpr int largeurEditeur = 1080, hauteurEditeur = 732;

class VueVivante : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! systeme().pret())
            GTEST_SKIP() << "no display (run under xvfb-run)";
        module.emplace();
        ASSERT_TRUE (module->pret()) << cheminBibliotheque();
        insert = module->creerInsert();
        ASSERT_TRUE (insert->pret());
        insert->demarrerAudio (120.0);

        parent = systeme().creerFenetre (0, 0, largeurEditeur + 20, hauteurEditeur + 20);
        vue = insert->controleur->createView (Vst::ViewType::kEditor);
        ASSERT_NE (vue, nullptr);
        ASSERT_EQ (vue->setFrame (&cadre), kResultTrue);
        ASSERT_EQ (vue->attached (reinterpret_cast<void*> (parent), typeFenetre), kResultTrue);
        cadre.tourner (1500);
        const auto enfants = systeme().enfants (parent);
        ASSERT_EQ (enfants.size(), 1u);
        fenetre = enfants[0];

        // the first paint, which the system asks for when the window shows: the light sound
        // card over the dark backdrop
        const auto premiere = photographier ({ 0, 0, largeurEditeur, hauteurEditeur });
        ASSERT_TRUE (premiere.isValid()) << "the view's window could not be read";
        ASSERT_GT (premiere.getPixelAt (600, 600).getBrightness(), 0.9f) << "the view was never drawn";
        ASSERT_LT (premiere.getPixelAt (4, 725).getBrightness(), 0.25f) << "the view was never drawn";
    }

    void TearDown() override
    {
        if (vue != nullptr)
        {
            vue->removed();
            vue->setFrame (nullptr);
            vue->release();
        }
        insert.reset();
        if (parent != Fenetre {})
            systeme().detruire (parent);
        module.reset();
    }

    juce::Image photographier (juce::Rectangle<int> zone) { return systeme().photographier (fenetre, zone); }

    std::optional<ModuleBrut> module;
    std::unique_ptr<Insert> insert;
    CadreHote cadre;
    Fenetre parent {}, fenetre {};
    IPlugView* vue = nullptr;
};
} // namespace

TEST_F (VueVivante, BougeSousAudio)
{
    // the display's movement panel, which follows the modulation's phase
    const juce::Rectangle<int> mouvement (68, 158, 606, 168);
    const auto avant = photographier (mouvement);
    cadre.tourner (1000);
    const auto apres = photographier (mouvement);
    ASSERT_TRUE (avant.isValid() && apres.isValid());
    EXPECT_GT (pixelsDifferents (avant, apres), 200) << "the display stood still for a second";
}

TEST_F (VueVivante, ClicSurUnMode)
{
    // the first two cells of the mode selector, Chorus (chosen) and Flanger
    const juce::Rectangle<int> chorus (16, 56, 254, 60), flanger (281, 56, 254, 60);
    const auto avantChorus = photographier (chorus), avantFlanger = photographier (flanger);

    systeme().cliquer (fenetre, 408, 86);
    const auto id = *insert->idMode;
    EXPECT_TRUE (cadre.tournerJusqua (2000, [&] { return insert->gestionnaire.editions[id] > 0; }))
        << "the view answered no click";
    EXPECT_NEAR (insert->controleur->getParamNormalized (id), 1.0 / 3.0, 1.0e-6);

    // the choice leaves the first cell for the second
    int changesChorus = 0, changesFlanger = 0;
    for (int i = 0; i < 20 && (changesChorus <= 2000 || changesFlanger <= 2000); ++i)
    {
        cadre.tourner (100);
        changesChorus = pixelsDifferents (avantChorus, photographier (chorus));
        changesFlanger = pixelsDifferents (avantFlanger, photographier (flanger));
    }
    EXPECT_GT (changesChorus, 2000) << "the selector still shows Chorus";
    EXPECT_GT (changesFlanger, 2000) << "the selector does not show Flanger";
}
