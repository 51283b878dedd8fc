// Each control drawn in each of its states at twice the window's scale, over the colour it
// sits on in the window, compared with the reviewed pictures in tests/reference/
// (controle-*.png). SIRVANE_ECRIRE_REFERENCES=1 writes them instead; look at them before
// committing. Every render also goes to rendus-controles/ beside the binary.

#include "ImagesReference.h"
#include "OutilsAuto.h"
#include "OutilsControles.h"
#include "editor/Bouton.h"
#include "editor/BoutonAuto.h"
#include "editor/Modes.h"
#include "editor/PaletteTheme.h"
#include "editor/Synchro.h"

#include <cstdlib>

using vantrel::autoreglage::EtatAuto;

namespace
{
constexpr float echelle = 2.0f;
const juce::Colour fondCarte { 0xffffffffu };    // the sound card under the knobs and the pill (carteHaut)
const juce::Colour fondSombre { 0xff1a1a22u };   // the backdrop under the selector and AUTO

/** Compares a render with its reference: the mean difference stays under one level, and
    at most a few pixels (glyph edges) move by more than 40. */
void comparerALaReference (const juce::Image& rendu, const juce::String& nom)
{
    verifierReference (rendu, "controle-" + nom, dossierRendus ("rendus-controles"), 8);
}

/** A component as it paints itself, over a plain colour. */
juce::Image photographier (juce::Component& c, juce::Colour fond)
{
    const auto cliche = c.createComponentSnapshot (c.getLocalBounds(), true, echelle);
    juce::Image image (juce::Image::RGB, cliche.getWidth(), cliche.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (fond);
    g.drawImageAt (cliche, 0, 0);
    return image;
}
} // namespace

class RenduControles : public ::testing::Test
{
protected:
    ModulationProcessor processeur;
    ModulationEditor editeur { processeur };

    void regler (const char* id, float plaine)
    {
        auto* p = processeur.arbreParametres().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plaine));
    }
};

TEST_F (RenduControles, FondDesBoutons)
{
    EXPECT_EQ (fondCarte, paletteClaire.carteHaut);
}

TEST_F (RenduControles, Modes)
{
    auto& modes = *editeur.modes();
    ASSERT_EQ (modes.getBounds(), juce::Rectangle<int> (16, 56, 1048, 60));
    struct Cas { const char* nom; int mode, survol; };
    constexpr Cas cas[] = { { "modes-chorus", 0, -1 }, { "modes-flanger-survol-doubler", 1, 3 },
                            { "modes-phaser-survol-chorus", 2, 0 }, { "modes-doubler", 3, -1 } };
    for (const auto& c : cas)
    {
        regler ("mode", (float) c.mode);
        if (c.survol < 0)
            survoler (modes, false);
        else   // the mouse inside the hovered cell
            modes.mouseMove (evenementSouris (modes, { debutCellule (1048.0f, c.survol) + 20.0f, 30.0f }));
        ASSERT_EQ (modes.celluleSurvolee(), c.survol);
        comparerALaReference (photographier (modes, fondSombre), c.nom);
    }
}

TEST_F (RenduControles, Boutons)
{
    struct Cas { const char* nom; ModulationEditor::Bouton* bouton; const char* id; float valeur; };
    const Cas cas[] = {
        { "bouton-mix", editeur.boutonDe (IndexBouton::mix), "mix", 50.0f },
        { "bouton-mix-minimum", editeur.boutonDe (IndexBouton::mix), "mix", 0.0f },
        { "bouton-mix-maximum", editeur.boutonDe (IndexBouton::mix), "mix", 100.0f },
        { "bouton-depth", editeur.boutonDe (IndexBouton::depth), "depth", 50.0f },
        { "bouton-depth-minimum", editeur.boutonDe (IndexBouton::depth), "depth", 0.0f },
        { "bouton-feedback-negatif", editeur.boutonDe (IndexBouton::feedback), "feedback", -60.0f },
        { "bouton-coupehaut-off", editeur.boutonDe (IndexBouton::coupeHaut), "coupeHaut", 20000.0f },
        { "bouton-sortie", editeur.boutonDe (IndexBouton::sortie), "sortie", 0.0f },
    };
    for (const auto& c : cas)
    {
        regler (c.id, c.valeur);
        c.bouton->setSize (c.bouton->estGrand() ? 226 : 160, c.bouton->estGrand() ? 236 : 128);
        comparerALaReference (photographier (*c.bouton, fondCarte), c.nom);
    }
}

TEST_F (RenduControles, BoutonsSelonModeEtSynchro)
{
    // the rate knob dimmed while Sync is on, with the division's rate at the host tempo
    regler ("sync", 1.0f);
    regler ("note", 5.0f);
    processeur.affichage().tempo.store (90.0);
    comparerALaReference (photographier (*editeur.boutonDe (IndexBouton::rate), fondCarte), "bouton-rate-synchro");
    regler ("sync", 0.0f);
    comparerALaReference (photographier (*editeur.boutonDe (IndexBouton::rate), fondCarte), "bouton-rate");

    regler ("mode", 3.0f);
    editeur.tic();
    comparerALaReference (photographier (*editeur.boutonDe (IndexBouton::voix), fondCarte), "bouton-voix-doubler");
}

TEST_F (RenduControles, Synchro)
{
    auto& pilule = *editeur.synchro();
    ASSERT_EQ (pilule.getBounds(), juce::Rectangle<int> (380, 502, 124, 20));
    comparerALaReference (photographier (pilule, fondCarte), "synchro-off");
    survoler (pilule, true);
    comparerALaReference (photographier (pilule, fondCarte), "synchro-off-survol");
    regler ("sync", 1.0f);
    regler ("note", 7.0f);
    comparerALaReference (photographier (pilule, fondCarte), "synchro-1-2");
    regler ("note", 8.0f);
    survoler (pilule, false);
    comparerALaReference (photographier (pilule, fondCarte), "synchro-1-bar");
}

TEST_F (RenduControles, BoutonAuto)
{
    processeur.prepareToPlay (48000.0, 480);
    auto& bouton = *editeur.boutonAuto();
    auto& reglage = processeur.reglageAuto();
    struct Cas { const char* nom; EtatAuto etat; int ecrits; bool survol; float pulsation; };
    constexpr Cas cas[] = {
        { "auto-repos", EtatAuto::repos, 0, false, 0.0f },
        { "auto-repos-survol", EtatAuto::repos, 0, true, 0.0f },
        { "auto-ecoute-lecture", EtatAuto::ecoute, 0, false, 0.5f },
        { "auto-ecoute-eteint", EtatAuto::ecoute, 144000, false, 0.0f },
        { "auto-ecoute-allume", EtatAuto::ecoute, 144000, false, 1.0f },
        { "auto-calcul", EtatAuto::calcul, 288000, false, 1.0f },
        { "auto-applique", EtatAuto::applique, 0, false, 0.0f },
        { "auto-applique-survol", EtatAuto::applique, 0, true, 0.0f },
        { "auto-echec", EtatAuto::echec, 0, false, 0.0f },
    };
    PiloteAuto pilote (reglage);
    for (const auto& c : cas)
    {
        pilote.amener (c.etat, c.ecrits);
        bouton.rafraichir();
        survoler (bouton, c.survol);

        // the pulse is a function of the clock: drawn at a chosen phase
        juce::Image image (juce::Image::RGB, juce::roundToInt (echelle * (float) bouton.getWidth()),
                           juce::roundToInt (echelle * (float) bouton.getHeight()), true);
        {
            juce::Graphics g (image);
            g.fillAll (fondSombre);
            g.addTransform (juce::AffineTransform::scale (echelle));
            bouton.dessiner (g, c.pulsation);
        }
        comparerALaReference (image, c.nom);
    }
    pilote.reposer();
}

TEST_F (RenduControles, MenuDeLaSynchro)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    regler ("sync", 1.0f);
    regler ("note", 3.0f);
    editeur.setTopLeftPosition (3000, 3000);
    editeur.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editeur.setVisible (true);

    editeur.synchro()->creerMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (editeur.synchro()));
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    const auto image = photographier (*menu, fondSombre);
    juce::PopupMenu::dismissAllActiveMenus();
    pomperMessages (30);
    editeur.removeFromDesktop();
    comparerALaReference (image, "synchro-menu");
}
