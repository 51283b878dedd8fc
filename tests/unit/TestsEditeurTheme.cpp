#include "core/ModulationProcessor.h"
#include "editor/ModulationEditor.h"
#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/SansDessin.h"
#include "editor/Suivi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct CasCouleur { const char* nom; juce::Colour PaletteTheme::*mot; juce::uint32 claire, sombre; };

const CasCouleur casCouleurs[] = {
    { "fond", &PaletteTheme::fond, 0xFFF4F3F8, 0xFF06060C },
    { "texteDiscret", &PaletteTheme::texteDiscret, 0xFF6D6A80, 0x8CECEEFA },
    { "grille", &PaletteTheme::grille, 0x203A32A8, 0x17A5A8FF },
    { "accent", &PaletteTheme::accent, 0xFF5B4FF0, 0xFF8C8FFF },
    { "separateurClair", &PaletteTheme::separateurClair, 0x00FFFFFF, 0x0AFFFFFF },
    { "teinteAiguille", &PaletteTheme::teinteAiguille, 0xFF000000, 0xFFFFFFFF },
    { "refletCarte", &PaletteTheme::refletCarte, 0x00FFFFFF, 0x0FFFFFFF },
    { "logoTexte", &PaletteTheme::logoTexte, 0xFF0B1220, 0xFFFFFFFF },
    { "logoDegradeFin", &PaletteTheme::logoDegradeFin, 0xFF4232D6, 0xFF5B4FF0 },
};
} // namespace

TEST (PalettesEditeur, CouleursDesDeuxPalettes)
{
    for (const auto& c : casCouleurs)
    {
        EXPECT_EQ ((paletteClaire.*(c.mot)).getARGB(), c.claire) << c.nom;
        EXPECT_EQ ((paletteSombre.*(c.mot)).getARGB(), c.sombre) << c.nom;
    }
    EXPECT_EQ (paletteClaire.doseTeinteAiguille, 0.12f);
    EXPECT_EQ (paletteSombre.doseTeinteAiguille, 0.45f);
    // 68 colours and one float, in that record and nothing else
    EXPECT_EQ (sizeof (PaletteTheme), 68 * sizeof (juce::Colour) + sizeof (float));
}

TEST (PalettesEditeur, AlphaArrondiAuPairLePlusProche)
{
    struct Cas { float fraction; int octet; };
    // 0.7 x 255 = 178.5 goes to the even 178, as the framework's colours do
    constexpr Cas cas[] = { { 0.0f, 0 }, { 1.0f, 255 }, { 0.7f, 178 }, { 0.42f, 107 }, { 0.6f, 153 },
                            { 0.55f, 140 }, { -0.2f, 0 }, { 1.5f, 255 } };
    for (const auto& c : cas)
    {
        EXPECT_EQ ((int) octetAlpha (c.fraction), c.octet) << c.fraction;
        EXPECT_EQ ((int) avecAlpha (paletteClaire.accent, c.fraction).getAlpha(), c.octet) << c.fraction;
    }
    EXPECT_EQ (avecAlpha (paletteClaire.accent, 0.7f).withAlpha ((juce::uint8) 255), paletteClaire.accent);
}

TEST (OutilsDessin, CouleurBipolaire)
{
    const auto* avant = paletteCourante;
    paletteCourante = &paletteClaire;
    const auto& p = paletteClaire;
    EXPECT_EQ (couleurBipolaire (-1.0), p.accent);
    EXPECT_EQ (couleurBipolaire (1.0), p.accentDroite);
    EXPECT_EQ (couleurBipolaire (-0.05), p.neutre);
    EXPECT_EQ (couleurBipolaire (0.05), p.neutre);
    EXPECT_EQ (couleurBipolaire (0.0), p.neutre);
    EXPECT_EQ (couleurBipolaire (std::numeric_limits<double>::quiet_NaN()), p.neutre);
    EXPECT_EQ (couleurBipolaire (-0.5), p.accent.interpolatedWith (p.neutre, 0.3f));
    EXPECT_EQ (couleurBipolaire (0.5), p.accentDroite.interpolatedWith (p.neutre, 0.3f));
    EXPECT_EQ (couleurBipolaire (-7.0), p.accent);   // beyond the ends: clamped
    paletteCourante = avant;
}

TEST (OutilsDessin, PointSurCercle)
{
    const juce::Point<float> centre (10.0f, 20.0f);
    const auto haut = pointSurCercle (centre, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ (haut.x, 10.0f);
    EXPECT_FLOAT_EQ (haut.y, 15.0f);
    const auto droite = pointSurCercle (centre, juce::MathConstants<float>::halfPi, 5.0f);
    EXPECT_NEAR (droite.x, 15.0f, 1.0e-5f);
    EXPECT_NEAR (droite.y, 20.0f, 1.0e-5f);
}

TEST (OutilsDessin, TexteOuVide)
{
    EXPECT_TRUE (utf8 (nullptr).isEmpty());
    const auto t = utf8 ("relié −12");
    EXPECT_EQ (t.length(), 9);
    EXPECT_EQ (t[4], (juce::juce_wchar) 0xE9);
    EXPECT_EQ (t[6], (juce::juce_wchar) 0x2212);
}

TEST (PolicesEditeur, StylesEtFaces)
{
    const auto etiquette = policeEtiquette (8.5f);
    EXPECT_TRUE (etiquette.isBold());
    EXPECT_FLOAT_EQ (etiquette.getHeight(), 8.5f);
    EXPECT_FLOAT_EQ (etiquette.getExtraKerningFactor(), 0.16f);

    const auto simple = police (11.0f, juce::Font::plain);
    EXPECT_FALSE (simple.isBold());
    EXPECT_FLOAT_EQ (simple.getExtraKerningFactor(), 0.0f);
    EXPECT_TRUE (police (11.5f, juce::Font::bold).isBold());

    const auto mono = policeMono (10.0f, juce::Font::bold);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_TRUE (mono.isBold());
    // the faces resolve to real fonts, bold included (an empty name would not, bold)
    EXPECT_GT (largeurTexte (policeEtiquette (10.5f), "AUTO  "), largeurTexte (police (10.5f, 1), "AUTO"));
    EXPECT_EQ (etiquette.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_GT (largeurTexte (mono, "000"), 0.0f);
}

TEST (PolicesEditeur, LargeurCompteLesEspacesFinaux)
{
    const auto f = police (11.0f, juce::Font::plain);
    EXPECT_GT (largeurTexte (f, "AUTO  "), largeurTexte (f, "AUTO") + 2.0f);
}

TEST (SansDessinEditeur, NeDessineAucunRotatif)
{
    juce::Slider curseur (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    curseur.setLookAndFeel (&sansDessin);
    curseur.setBounds (0, 0, 40, 40);
    auto image = curseur.createComponentSnapshot (curseur.getLocalBounds(), true, 1.0f);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    curseur.setLookAndFeel (nullptr);
}

TEST (SuiviTheme, AppelleSeulementAuChangement)
{
    std::vector<bool> appels;
    vantrel::theme::Suivi suivi ([&] (bool d) { appels.push_back (d); });
    EXPECT_EQ (suivi.etatRetenu(), vantrel::theme::modeSombreActif());

    // the framework's notice with the state unchanged calls nothing
    suivi.darkModeSettingChanged();
    suivi.constater (suivi.etatRetenu());
    EXPECT_TRUE (appels.empty());

    const auto initial = suivi.etatRetenu();
    suivi.constater (! initial);
    suivi.constater (! initial);
    ASSERT_EQ (appels.size(), 1u);
    EXPECT_EQ (appels[0], ! initial);
    EXPECT_EQ (suivi.etatRetenu(), ! initial);

    // back to what the system says
    suivi.darkModeSettingChanged();
    ASSERT_EQ (appels.size(), 2u);
    EXPECT_EQ (appels[1], initial);
}

TEST (SuiviTheme, SansRappelRetientSeulement)
{
    vantrel::theme::Suivi suivi (nullptr);
    const auto initial = suivi.etatRetenu();
    suivi.constater (! initial);
    EXPECT_EQ (suivi.etatRetenu(), ! initial);
}

namespace
{
void attendreCouleursClaires (const juce::LookAndFeel& a)
{
    const auto& p = paletteClaire;
    EXPECT_EQ (a.findColour (juce::TooltipWindow::backgroundColourId), p.surface);
    EXPECT_EQ (a.findColour (juce::TooltipWindow::textColourId), p.textePrincipal);
    EXPECT_EQ (a.findColour (juce::TooltipWindow::outlineColourId), p.contour);
    EXPECT_EQ (a.findColour (juce::PopupMenu::backgroundColourId), p.surface);
    EXPECT_EQ (a.findColour (juce::PopupMenu::textColourId), p.textePrincipal);
    EXPECT_EQ (a.findColour (juce::PopupMenu::highlightedBackgroundColourId), p.fondSurvol);
    EXPECT_EQ (a.findColour (juce::PopupMenu::highlightedTextColourId), p.textePrincipal);
    // the framework's light scheme underneath
    EXPECT_EQ (a.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFFEFEFEFu);
}
} // namespace

TEST (ThemeEditeur, ModeSombreGardeLesCouleursClaires)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    EXPECT_EQ (paletteCourante, &paletteClaire);
    EXPECT_EQ (&editeur.getLookAndFeel(), &editeur.apparence());
    attendreCouleursClaires (editeur.apparence());

    // the system switches to dark and back: the follower re-applies the same light theme
    const auto initial = editeur.suiviTheme().etatRetenu();
    paletteCourante = &paletteSombre;
    editeur.suiviTheme().constater (! initial);
    EXPECT_EQ (paletteCourante, &paletteClaire);
    attendreCouleursClaires (editeur.apparence());
    editeur.suiviTheme().constater (initial);
    attendreCouleursClaires (editeur.apparence());
    EXPECT_EQ (&editeur.infobulles().getLookAndFeel(), &editeur.apparence());
}

TEST (ThemeEditeur, DeuxEditeursMemePalette)
{
    ModulationProcessor a, b;
    auto premier = std::make_unique<ModulationEditor> (a);
    {
        ModulationEditor second (b);
        EXPECT_EQ (paletteCourante, &paletteClaire);
    }
    EXPECT_EQ (paletteCourante, &paletteClaire);
    premier->appliquerTheme();
    EXPECT_EQ (paletteCourante, &paletteClaire);
}
