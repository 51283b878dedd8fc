// Renders the editor in-process into pictures and compares them with the reviewed references
// in tests/reference/. SIRVANE_ECRIRE_REFERENCES=1 writes the references instead (then look
// at them before committing). Every render also goes to rendus-editeur/ beside the binary.

#include "core/ModulationProcessor.h"
#include "core/common/Utf8.h"
#include "editor/DispositionEditeur.h"
#include "editor/ModulationEditor.h"

#include "ImagesReference.h"
#include "OutilsAuto.h"
#include "OutilsReseau.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void verifierRendu (const juce::Image& rendu, const juce::String& nom)
{
    verifierReference (rendu, nom, dossierRendus ("rendus-editeur"), 16);
}

using vantrel::autoreglage::EtatAuto;

struct CasRendu
{
    const char* nom;
    int mode;
    bool tempoConnu;
    double tempo;
    bool relie;
    const char* message;   // UTF-8, empty for none
    EtatAuto etat;
};

void PrintTo (const CasRendu& c, std::ostream* flux)
{
    *flux << c.nom;
}

/** A leader for the cases drawn linked; made before the processor, so that its member
    links at its first pass. */
std::unique_ptr<essaisReseau::PairBrut> chefSi (bool relie)
{
    return relie ? std::make_unique<essaisReseau::PairBrut> (essaisReseau::base()) : nullptr;
}

void regler (ModulationProcessor& p, PiloteAuto& pilote, const CasRendu& c)
{
    auto* mode = p.arbreParametres().getParameter ("mode");
    mode->setValueNotifyingHost (mode->convertTo0to1 ((float) c.mode));
    p.affichage().tempoConnu.store (c.tempoConnu);
    p.affichage().tempo.store (c.tempo);
    EXPECT_TRUE (essaisReseau::attendreLien (p.membre(), c.relie, 3000)) << c.nom;
    pilote.amener (c.etat);
    p.reglageAuto().definirMessage (utf8 (c.message));
}

// A status as the controller writes it after an adjustment, and one after a failure.
constexpr const char* statutApplique = "Voix détectée : Chorus léger, mix 28 %.";
constexpr const char* statutEchec = "Auto : pas assez de son à écouter.";

bool memesPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return false;
    return true;
}

juce::Image instantane (ModulationEditor& e, float echelle = 1.0f)
{
    return e.createComponentSnapshot (e.getLocalBounds(), true, echelle);
}

// the footer line, as the window draws it over its backdrop
juce::Image pied (ModulationEditor& e)
{
    return instantane (e).getClippedImage (e.zoneDuPied().expanded (2));
}
} // namespace

class RenduEditeur : public ::testing::TestWithParam<CasRendu>
{
};

TEST_P (RenduEditeur, CommeLaReference)
{
    const auto chef = chefSi (GetParam().relie);
    ModulationProcessor processeur;
    PiloteAuto pilote (processeur.reglageAuto());
    regler (processeur, pilote, GetParam());
    ModulationEditor editeur (processeur);
    editeur.tic();
    verifierRendu (instantane (editeur), juce::String ("editeur-") + GetParam().nom);
}

INSTANTIATE_TEST_SUITE_P (Modes, RenduEditeur,
                          ::testing::Values (CasRendu { "chorus", 0, false, 120.0, false, "", EtatAuto::repos },
                                             CasRendu { "flanger", 1, true, 127.5, true, "", EtatAuto::repos },
                                             CasRendu { "phaser", 2, true, 98.0, false, statutApplique,
                                                        EtatAuto::applique },
                                             CasRendu { "doubler", 3, false, 120.0, true, statutEchec,
                                                        EtatAuto::echec }),
                          [] (const auto& cas) { return std::string (cas.param.nom); });

TEST (RenduPied, TempoConnuEtInconnu)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    processeur.affichage().tempoConnu.store (false);
    editeur.tic();
    const auto inconnu = pied (editeur);
    verifierRendu (inconnu, "pied-tempo-inconnu");

    processeur.affichage().tempoConnu.store (true);
    processeur.affichage().tempo.store (126.5);
    editeur.tic();
    const auto connu = pied (editeur);
    verifierRendu (connu, "pied-tempo-126");
    EXPECT_GT (comparer (connu, inconnu).pixelsForts, 50);
}

TEST (RenduPied, StatutEtLien)
{
    struct Cas { const char* nom; bool relie; const char* message; EtatAuto etat; };
    const Cas cas[] = { { "pied-relie", true, "", EtatAuto::repos },
                        { "pied-statut-ecoute", false, "Écoute…", EtatAuto::ecoute },
                        { "pied-statut-echec-relie", true, statutEchec, EtatAuto::echec } };
    for (const auto& c : cas)
    {
        const auto chef = chefSi (c.relie);
        ModulationProcessor processeur;
        PiloteAuto pilote (processeur.reglageAuto());
        regler (processeur, pilote, { c.nom, 0, true, 126.5, c.relie, c.message, c.etat });
        ModulationEditor editeur (processeur);
        editeur.tic();
        verifierRendu (pied (editeur), c.nom);
    }
}

TEST (FondEditeur, TailleSelonLEchelle)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    struct Cas { float echelle; int w, h; };
    constexpr Cas cas[] = { { 1.0f, 1080, 732 }, { 2.0f, 2160, 1464 }, { 1.25f, 1350, 915 }, { 0.5f, 1080, 732 } };
    for (const auto& c : cas)
    {
        const auto image = instantane (editeur, c.echelle);
        ASSERT_TRUE (editeur.cacheFond()->rendue().isValid()) << c.echelle;
        EXPECT_EQ (editeur.cacheFond()->rendue().getWidth(), c.w) << c.echelle;
        EXPECT_EQ (editeur.cacheFond()->rendue().getHeight(), c.h) << c.echelle;
        EXPECT_FALSE (editeur.cacheFond()->rendue().hasAlphaChannel());
    }
}

TEST (FondEditeur, RenduUneFoisPuisCopie)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    instantane (editeur);
    const auto* rendu = editeur.cacheFond()->rendue().getPixelData();
    instantane (editeur);
    EXPECT_EQ (editeur.cacheFond()->rendue().getPixelData(), rendu);   // valid cache: reused

    editeur.resized();   // the same cards, as after a mode change: still reused
    EXPECT_EQ (editeur.cacheFond()->rendue().getPixelData(), rendu);

    editeur.setSize (1000, 700);   // the cards move: rendered again
    EXPECT_FALSE (editeur.cacheFond()->rendue().isValid());
    instantane (editeur);
    EXPECT_TRUE (editeur.cacheFond()->rendue().isValid());
}

// A backdrop kept across a mode change is the one a window opened in that mode renders.
TEST (FondEditeur, GardeAuChangementDeModeCommeRenduNeuf)
{
    ModulationProcessor processeur;
    ModulationEditor avant (processeur);
    instantane (avant);
    auto* mode = processeur.arbreParametres().getParameter ("mode");
    mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    const auto* rendu = avant.cacheFond()->rendue().getPixelData();
    EXPECT_TRUE (avant.tic().fenetre);
    instantane (avant);
    EXPECT_EQ (avant.cacheFond()->rendue().getPixelData(), rendu);

    ModulationEditor neuf (processeur);
    instantane (neuf);
    EXPECT_TRUE (memesPixels (avant.cacheFond()->rendue(), neuf.cacheFond()->rendue()));
}

// The shortened blur behind the card shadows gives the framework's own shadow, byte for byte,
// for every card of the layout at the scales a display reports.
TEST (FondEditeur, OmbresCommeCellesDuFramework)
{
    const auto zones = zonesEditeur (1080, 732);
    const auto cartes = cartesOmbre (zones, bornesBoutonAuto (zones.entete));
    const juce::DropShadow ombre (juce::Colours::black.withAlpha ((juce::uint8) 0x6B), 20, { 0, 6 });
    for (const auto echelle : { 1.0f, 1.25f, 2.0f })
    {
        const auto w = juce::roundToInt (1080.0f * echelle), h = juce::roundToInt (732.0f * echelle);
        juce::Image attendu (juce::Image::RGB, w, h, false), obtenu (juce::Image::RGB, w, h, false);
        juce::Graphics ga (attendu), go (obtenu);
        for (auto* g : { &ga, &go })
        {
            g->setGradientFill (juce::ColourGradient (juce::Colour (0xff3040a0), 0.0f, 0.0f, juce::Colour (0xff20c0b0),
                                                      (float) w, (float) h, false));
            g->fillAll();
            g->addTransform (juce::AffineTransform::scale (echelle));
        }
        for (const auto& c : cartes)
        {
            juce::Path chemin;
            chemin.addRoundedRectangle (c.x, c.y, c.largeur, c.hauteur, c.rayon);
            ombre.drawForPath (ga, chemin);
            dessinerOmbreCarte (go, ombre, chemin);
        }
        EXPECT_TRUE (memesPixels (attendu, obtenu)) << echelle;
    }
}

TEST (FondEditeur, DeuxFenetresUnSeulDecodage)
{
    ModulationProcessor a, b;
    ModulationEditor premiere (a);
    instantane (premiere);
    ModulationEditor seconde (b);
    instantane (seconde);
    ASSERT_TRUE (premiere.cacheFond()->chargee().isValid());
    EXPECT_EQ (premiere.cacheFond()->chargee().getPixelData(), seconde.cacheFond()->chargee().getPixelData());
}

TEST (FondEditeur, ImageIndecodableDonneUnFondUni)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    static const char pasUnJpeg[] = "pas une image";
    editeur.cacheFond()->definirJpeg (pasUnJpeg, sizeof (pasUnJpeg));
    const auto image = instantane (editeur);
    EXPECT_FALSE (editeur.cacheFond()->chargee().isValid());
    // far from every card and its shadow: the plain colour
    EXPECT_EQ (editeur.cacheFond()->rendue().getPixelAt (4, 725).getARGB(), 0xFF1A1A22u);
    EXPECT_EQ (image.getPixelAt (4, 725).getARGB(), 0xFF1A1A22u);
}

TEST (FondEditeur, ImageEmbarquee)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    const auto* octets = static_cast<const juce::uint8*> (editeur.cacheFond()->donneesJpeg());
    const auto taille = editeur.cacheFond()->octetsJpeg();
    ASSERT_GT (taille, 1000u);
    EXPECT_EQ (octets[0], 0xFF);
    EXPECT_EQ (octets[1], 0xD8);
    EXPECT_EQ (juce::String ((const char*) octets + 6, 4), "JFIF");

    // baseline: a start-of-frame 0 with three components, no progressive frame
    bool baseline = false, progressif = false;
    int composantes = 0;
    for (size_t i = 2; i + 9 < taille; ++i)
        if (octets[i] == 0xFF && octets[i + 1] == 0xC0)
        {
            baseline = true;
            composantes = octets[i + 9];
            const int h = (octets[i + 5] << 8) | octets[i + 6], w = (octets[i + 7] << 8) | octets[i + 8];
            EXPECT_EQ (w, 2160);
            EXPECT_EQ (h, 1464);
            break;
        }
        else if (octets[i] == 0xFF && octets[i + 1] == 0xC2)
            progressif = true;
    EXPECT_TRUE (baseline);
    EXPECT_FALSE (progressif);
    EXPECT_EQ (composantes, 3);

    // its character: indigo on the left, teal on the right, darker at the top and bottom edges
    const auto image = juce::ImageFileFormat::loadFrom (octets, taille);
    ASSERT_EQ (image.getWidth(), 2160);
    const auto moyenne = [&image] (int x0, int y0, int w, int h) {
        double r = 0, v = 0, b = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                r += c.getRed(), v += c.getGreen(), b += c.getBlue();
            }
        const auto n = (double) (w * h);
        return juce::Colour::fromFloatRGBA ((float) (r / n / 255), (float) (v / n / 255), (float) (b / n / 255), 1.0f);
    };
    const auto gauche = moyenne (0, 500, 200, 400), droite = moyenne (1960, 500, 200, 400);
    EXPECT_GT (gauche.getBlue(), gauche.getGreen());
    EXPECT_GT (gauche.getRed(), droite.getRed());
    EXPECT_GT (droite.getGreen(), gauche.getGreen());
    EXPECT_LT (moyenne (0, 0, 2160, 40).getBrightness(), moyenne (0, 600, 2160, 40).getBrightness());
    EXPECT_LT (moyenne (0, 1424, 2160, 40).getBrightness(), moyenne (0, 600, 2160, 40).getBrightness());
}
