// The display as the user sees it: pictures of each mode with a signal played through the
// real processor (so the rings, the LFO cursor and the takes' traces hold real data),
// compared with the reviewed references in tests/reference/; the readouts' colours on
// screen, the mono note, the goniometer's scale from paint to paint, and the window
// timer's repaint decisions. SIRVANE_ECRIRE_REFERENCES=1 writes the references instead
// (then look at them before committing); every render also goes to rendus-ecran/.

#include "core/ModulationProcessor.h"
#include "core/common/Utf8.h"
#include "editor/Ecran.h"
#include "editor/LecturesStereo.h"

#include "ImagesReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void regler (ModulationProcessor& p, const char* id, float valeur)
{
    auto* param = p.arbreParametres().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (valeur));
}

void passerEnMono (ModulationProcessor& p)
{
    auto disposition = p.getBusesLayout();
    disposition.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    disposition.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (disposition));
}

/** Plays `secondes` of a two-note chord, a little wider on the right, through the
    processor in host-sized blocks. */
void jouer (ModulationProcessor& p, double secondes)
{
    constexpr double fs = 48000.0;
    constexpr int taille = 512;
    const int canaux = p.getMainBusNumInputChannels();
    juce::AudioBuffer<float> tampon (juce::jmax (canaux, 1), taille);
    juce::MidiBuffer midi;
    const auto blocs = (int) std::ceil (secondes * fs / taille);
    for (int b = 0; b < blocs; ++b)
    {
        for (int i = 0; i < taille; ++i)
        {
            const double t = (b * taille + i) / fs;
            const double a = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
            const double c = std::sin (2.0 * juce::MathConstants<double>::pi * 329.63 * t);
            tampon.setSample (0, i, (float) (0.35 * a + 0.2 * c));
            if (canaux > 1)
                tampon.setSample (1, i, (float) (0.3 * a + 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 329.63 * t + 0.9)));
        }
        p.processBlock (tampon, midi);
    }
}

/** A processor prepared at 48 kHz and the display alone at the window's size for it. */
struct Scene
{
    ModulationProcessor processeur;
    ModulationEditor::Ecran ecran { processeur };

    explicit Scene (bool mono = false)
    {
        paletteCourante = &paletteClaire;
        if (mono)
            passerEnMono (processeur);
        processeur.prepareToPlay (48000.0, 512);
        ecran.setSize (1048, 230);
    }

    juce::Image peindre() { return ecran.createComponentSnapshot (ecran.getLocalBounds(), true, 1.0f); }
};

struct CasEcran
{
    const char* nom;
    int mode, voix;
    bool mono;
    double secondes;
};

void PrintTo (const CasEcran& c, std::ostream* flux)
{
    *flux << c.nom;
}
} // namespace

class RenduEcran : public ::testing::TestWithParam<CasEcran>
{
};

TEST_P (RenduEcran, CommeLaReference)
{
    const auto& c = GetParam();
    Scene scene (c.mono);
    regler (scene.processeur, "mode", (float) c.mode);
    regler (scene.processeur, "voix", (float) c.voix);
    jouer (scene.processeur, c.secondes);
    verifierReference (scene.peindre(), juce::String ("ecran-") + c.nom, dossierRendus ("rendus-ecran"), 24);
}

INSTANTIATE_TEST_SUITE_P (Modes, RenduEcran,
                          ::testing::Values (CasEcran { "chorus", 0, 3, false, 1.3 },
                                             CasEcran { "flanger", 1, 2, false, 1.3 },
                                             CasEcran { "phaser", 2, 2, false, 1.3 },
                                             CasEcran { "doubler", 3, 2, false, 4.0 },
                                             CasEcran { "doubler-mono", 3, 4, true, 7.0 },
                                             CasEcran { "flanger-mono", 1, 2, true, 1.3 },
                                             CasEcran { "doubler-vide", 3, 2, false, 0.0 }),
                          [] (const auto& cas) { return juce::String (cas.param.nom).replace ("-", "_").toStdString(); });

namespace
{
// The column of readouts at the display's fixed size: x from 886, 146 wide, rows from y 38.
constexpr int colonneX = 886, colonneL = 146, ligne0 = 38;

/** The most saturated pixel of a box: on a pale card, the colour a value text was drawn in. */
juce::Colour couleurDominante (const juce::Image& image, juce::Rectangle<int> boite)
{
    juce::Colour meilleure;
    float saturation = -1.0f;
    for (int y = boite.getY(); y < boite.getBottom(); ++y)
        for (int x = boite.getX(); x < boite.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getSaturation() * (1.0f - std::abs (c.getBrightness() - 0.6f)) > saturation)
            {
                saturation = c.getSaturation() * (1.0f - std::abs (c.getBrightness() - 0.6f));
                meilleure = c;
            }
        }
    return meilleure;
}

bool procheDe (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getHue() - b.getHue()) < 0.04f && std::abs (a.getSaturation() - b.getSaturation()) < 0.25f;
}

/** Pixels of a box that differ from the card's plain gradient. */
int pixelsDessines (const juce::Image& image, juce::Rectangle<int> boite)
{
    int n = 0;
    for (int y = boite.getY(); y < boite.getBottom(); ++y)
    {
        const auto fond = image.getPixelAt (boite.getRight() + 8, y);
        for (int x = boite.getX(); x < boite.getRight(); ++x)
            n += image.getPixelAt (x, y) != fond ? 1 : 0;
    }
    return n;
}
} // namespace

TEST (LecturesEcran, CouleursALEcran)
{
    Scene scene;
    auto& a = scene.processeur.affichage();
    a.niveauDb.store (-20.0f);
    const juce::Rectangle<int> valeurCorrelation (colonneX, ligne0 + 12, 80, 18), valeurMono (colonneX, ligne0 + 66, 80, 18);

    struct Cas { float correlation, perte; juce::Colour PaletteTheme::*couleurCorrelation, PaletteTheme::*couleurMono; };
    const Cas cas[] = {
        { 0.3f, -1.49f, &PaletteTheme::valeurBonne, &PaletteTheme::valeurBonne },
        { 0.0f, -1.5f, &PaletteTheme::valeurLimite, &PaletteTheme::valeurLimite },
        { -0.004f, -3.5f, &PaletteTheme::valeurMauvaise, &PaletteTheme::valeurMauvaise },
    };
    for (const auto& c : cas)
    {
        a.correlation.store (c.correlation);
        a.perteMonoDb.store (c.perte);
        const auto image = scene.peindre();
        EXPECT_TRUE (procheDe (couleurDominante (image, valeurCorrelation), paletteClaire.*c.couleurCorrelation))
            << c.correlation;
        EXPECT_TRUE (procheDe (couleurDominante (image, valeurMono), paletteClaire.*c.couleurMono)) << c.perte;
    }

    // silence: grey dashes and no marker on the bar
    a.correlation.store (1.0f);
    const auto sonore = scene.peindre();
    a.niveauDb.store (-150.0f);
    const auto muet = scene.peindre();
    const juce::Rectangle<int> repere (colonneX + 138, ligne0 + 29, 6, 12);   // at +1, the bar's right end
    EXPECT_GT (pixelsDessines (sonore, repere), pixelsDessines (muet, repere) + 10);
    EXPECT_LT (couleurDominante (muet, valeurCorrelation).getSaturation(), 0.3f);
}

TEST (LecturesEcran, NoteMonoPourUnBusAUnCanal)
{
    Scene stereo, mono (true);
    for (auto* s : { &stereo, &mono })
        s->processeur.affichage().niveauDb.store (-20.0f);
    const auto imageStereo = stereo.peindre(), imageMono = mono.peindre();

    // the mono column holds its note where the stereo one has its bar, and nothing lower
    const juce::Rectangle<int> sommeMono (colonneX, ligne0 + 54, colonneL, 70);
    EXPECT_GT (pixelsDessines (imageStereo, sommeMono.withWidth (120)), 100);
    EXPECT_EQ (pixelsDessines (imageMono, sommeMono.withTrimmedTop (20).withWidth (120)), 0);
    EXPECT_GT (pixelsDessines (imageMono, { colonneX, ligne0 + 40, 120, 14 }), 30);
    EXPECT_FALSE (mono.ecran.enStereo());
}

TEST (GoniometreEcran, MonteAussitotPuisRedescend)
{
    Scene scene;
    auto& a = scene.processeur.affichage();
    for (int k = 0; k < 2000; ++k)
    {
        const auto v = (float) (0.5 * std::sin (k * 0.05));
        a.anneauGauche[(size_t) k].store (v);
        a.anneauDroite[(size_t) k].store (v);
    }
    // a mono peak of 1.8 in the last 1400 pairs; a larger one before them does not count
    a.anneauGauche[1500].store (0.9f);
    a.anneauDroite[1500].store (0.9f);
    a.anneauGauche[100].store (2.0f);
    a.anneauDroite[100].store (-2.0f);
    a.indexAnneau.store (2000);

    scene.peindre();
    const auto crete = 1.8f * 0.70710677f;
    EXPECT_FLOAT_EQ (scene.ecran.echelleGoniometre(), crete);

    // the signal stops: zeros in the rings, the scale falls 8 % of the gap a paint
    for (int k = 0; k < 1400; ++k)
    {
        a.anneauGauche[(size_t) ((2000 + k) & 2047)].store (0.0f);
        a.anneauDroite[(size_t) ((2000 + k) & 2047)].store (0.0f);
    }
    a.indexAnneau.store (3400);
    const auto avant = scene.ecran.echelleGoniometre();
    const auto image = scene.peindre();
    EXPECT_FLOAT_EQ (scene.ecran.echelleGoniometre(), suivreEchelleGonio (avant, 1.0e-6f * 0.70710677f));

    // the dots gather at the centre (783, 123) while the scale falls
    EXPECT_GT (pixelsDessines (image, { 780, 120, 7, 7 }), 0);
    int peintures = 0;
    while (scene.ecran.echelleGoniometre() > 1.0e-5f && peintures++ < 300)
        scene.peindre();
    EXPECT_LT (peintures, 300);
}

TEST (GoniometreEcran, PremiersPairesApresChargement)
{
    Scene scene;
    auto& a = scene.processeur.affichage();
    a.anneauGauche[0].store (0.25f);
    a.anneauDroite[0].store (0.25f);
    a.indexAnneau.store (3);
    scene.peindre();
    EXPECT_FLOAT_EQ (scene.ecran.echelleGoniometre(), 0.5f * 0.70710677f);
}

//==============================================================================
// The window's timer

namespace
{
struct Fenetre
{
    ModulationProcessor processeur;
    ModulationEditor editeur { processeur };
};
} // namespace

TEST (TimerEcran, RepeintQuandSesDonneesBougent)
{
    Fenetre f;
    auto& p = f.processeur;
    EXPECT_TRUE (f.editeur.tic().ecran);   // the counters start at -1
    EXPECT_FALSE (f.editeur.tic().ecran);
    EXPECT_EQ (f.editeur.ecran()->indexHistoriqueSuivi(), 0);
    EXPECT_EQ (f.editeur.ecran()->indexAnneauSuivi(), 0);
    EXPECT_EQ (f.editeur.ecran()->phaseSuivie(), 0.0);

    struct Cas { const char* id; float valeur; bool repeint; };
    const Cas cas[] = {
        { "depth", 70.0f, true },      { "rate", 2.0f, true },     { "feedback", -20.0f, true },
        { "voix", 4.0f, true },        { "detune", 30.0f, true },  { "delaiChorus", 20.0f, true },
        { "delaiDoubler", 30.0f, true }, { "largeur", 40.0f, true }, { "sync", 1.0f, true },
        { "note", 3.0f, true },        { "mode", 2.0f, true },     { "mix", 80.0f, false },
        { "coupeHaut", 4000.0f, false }, { "coupeBas", 300.0f, false }, { "sortie", 3.0f, false },
    };
    for (const auto& c : cas)
    {
        regler (p, c.id, c.valeur);
        EXPECT_EQ (f.editeur.tic().ecran, c.repeint) << c.id;
        EXPECT_FALSE (f.editeur.tic().ecran) << c.id;
    }

    p.affichage().indexAnneau.store (7);
    EXPECT_TRUE (f.editeur.tic().ecran);
    p.affichage().indexHistorique.store (1);
    EXPECT_TRUE (f.editeur.tic().ecran);
    p.moteur().affichagePhaseDouble.store (1.25);
    EXPECT_TRUE (f.editeur.tic().ecran);
    EXPECT_FALSE (f.editeur.tic().ecran);
    EXPECT_EQ (f.editeur.ecran()->phaseSuivie(), 1.25);

    // a NaN phase never compares equal
    p.moteur().affichagePhaseDouble.store (std::nan (""));
    EXPECT_TRUE (f.editeur.tic().ecran);
    EXPECT_TRUE (f.editeur.tic().ecran);
}

TEST (TimerEcran, EnLectureChaqueTic)
{
    Fenetre f;
    f.processeur.prepareToPlay (48000.0, 512);
    f.editeur.tic();
    for (int i = 0; i < 5; ++i)
    {
        jouer (f.processeur, 0.033);
        EXPECT_TRUE (f.editeur.tic().ecran) << i;
    }
    EXPECT_FALSE (f.editeur.tic().ecran);
}

TEST (FenetreEcran, PlaceEtInfobulle)
{
    Fenetre f;
    auto& e = *f.editeur.ecran();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (16, 124, 1048, 230));
    EXPECT_TRUE (e.isVisible());
    EXPECT_EQ (e.getParentComponent(), &f.editeur);
    EXPECT_TRUE (e.getTooltip().startsWith (utf8 ("À gauche, LE MOUVEMENT : ")));
    EXPECT_EQ (e.zonePanneauMouvement(), juce::Rectangle<float> (52, 34, 606, 168));
    EXPECT_EQ (e.zonePanneauStereo(), juce::Rectangle<float> (694, 34, 338, 186));
    EXPECT_EQ (e.echelleGoniometre(), 0.0f);
}

//==============================================================================
// The cached layer and the regions a tick repaints

namespace
{
bool memesPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// A layer drawn for one mode, theme or scale never shows in another: each picture equals the
// one a display that never painted before draws.
TEST (CoucheEcran, SuitModeThemeEtEchelle)
{
    struct Cas { const char* id; int mode; const PaletteTheme* theme; float echelle; };
    const Cas cas[] = { { "mode", 3, &paletteClaire, 1.0f }, { "theme", 0, &paletteSombre, 1.0f },
                        { "echelle", 0, &paletteClaire, 2.0f }, { "retour", 0, &paletteClaire, 1.0f } };
    Scene vieille;
    jouer (vieille.processeur, 0.5);
    vieille.peindre();
    for (const auto& c : cas)
    {
        regler (vieille.processeur, "mode", (float) c.mode);
        paletteCourante = c.theme;
        const auto echelleGonio = vieille.ecran.echelleGoniometre();
        const auto image = vieille.ecran.createComponentSnapshot (vieille.ecran.getLocalBounds(), true, c.echelle);

        ModulationEditor::Ecran neuve (vieille.processeur);
        neuve.setSize (1048, 230);
        neuve.reprendreEchelleGoniometre (echelleGonio);   // the same scale before the paint, so the same dots
        EXPECT_TRUE (memesPixels (image, neuve.createComponentSnapshot (neuve.getLocalBounds(), true, c.echelle))) << c.id;
    }
    paletteCourante = &paletteClaire;
}

// While audio plays a tick repaints the moving part of the left panel (the cursor in modes 0
// to 2, the traces in Doubler), the goniometer and the readouts that changed, each alone;
// a shown setting repaints everything.
TEST (CoucheEcran, UnTicRepeintCeQuiABouge)
{
    Scene scene;
    auto& p = scene.processeur;
    auto& e = scene.ecran;
    jouer (p, 0.5);
    using Zones = std::vector<juce::Rectangle<int>>;
    const auto tic = [&] {
        const auto zones = e.suivre (p.prendreInstantane(), p.affichage().indexHistorique.load(),
                                     p.affichage().indexAnneau.load(), p.moteur().affichagePhaseDouble.load());
        return Zones (zones.begin(), zones.end());
    };
    const auto seule = [] (juce::Rectangle<int> r) { return Zones { r }; };
    tic();
    scene.peindre();
    EXPECT_TRUE (tic().empty());

    p.affichage().indexAnneau.store (p.affichage().indexAnneau.load() + 64);
    EXPECT_EQ (tic(), seule (e.zoneGonio()));
    p.affichage().indexHistorique.store (p.affichage().indexHistorique.load() + 3);   // not shown in Chorus
    EXPECT_TRUE (tic().empty());
    p.moteur().affichagePhaseDouble.store (1.5);
    EXPECT_EQ (tic(), seule (e.zoneGaucheMobile()));
    p.affichage().correlation.store (-0.5f);
    p.affichage().indexAnneau.store (p.affichage().indexAnneau.load() + 64);
    EXPECT_EQ (tic(), (Zones { e.zoneGonio(), e.zoneLectures() }));

    regler (p, "depth", 20.0f);
    EXPECT_EQ (tic(), seule (e.getLocalBounds()));

    regler (p, "mode", 3.0f);
    tic();
    scene.peindre();
    p.affichage().indexHistorique.store (p.affichage().indexHistorique.load() + 3);
    EXPECT_EQ (tic(), seule (e.zoneGaucheMobile()));
    p.moteur().affichagePhaseDouble.store (0.5);   // no cursor in Doubler
    EXPECT_TRUE (tic().empty());
}

// While audio plays the takes' traces are slid along and only their ends drawn again: the
// picture stays the one a display drawing them whole gives, at both whole scales.
TEST (CoucheEcran, TracesGlisseesCommeRedessinees)
{
    for (const auto echelle : { 1.0f, 2.0f })
    {
        Scene scene;
        regler (scene.processeur, "mode", 3.0f);
        regler (scene.processeur, "voix", 4.0f);
        jouer (scene.processeur, 4.0);
        scene.ecran.createComponentSnapshot (scene.ecran.getLocalBounds(), true, echelle);
        for (int tic = 0; tic < 3; ++tic)
        {
            jouer (scene.processeur, 0.1);
            const auto echelleGonio = scene.ecran.echelleGoniometre();
            const auto glissee = scene.ecran.createComponentSnapshot (scene.ecran.getLocalBounds(), true, echelle);

            ModulationEditor::Ecran neuve (scene.processeur);
            neuve.setSize (1048, 230);
            neuve.reprendreEchelleGoniometre (echelleGonio);
            const auto e = comparer (glissee, neuve.createComponentSnapshot (neuve.getLocalBounds(), true, echelle));
            EXPECT_LT (e.moyen, 0.02) << echelle << " " << tic;
            EXPECT_EQ (e.pixelsForts, 0) << echelle << " " << tic;
        }
    }
}
