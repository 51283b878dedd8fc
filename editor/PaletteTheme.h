#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours shared by the editor window and every widget: 68 colours and one float.
    Two process-wide instances, built when the library loads and never written afterwards:
    paletteClaire (the widgets' colours) and paletteSombre (the text drawn over the dark
    backdrop picture). Message thread only. */
struct PaletteTheme
{
    juce::Colour fond, surface, contourCarte, contour, fondSurvol;
    juce::Colour textePrincipal, texteSecondaire, texteDiscret;
    juce::Colour titrePanneau, titreSection, etiquetteAxe, etiquetteGonio, graduation, arcInactif;
    juce::Colour statutSucces, statutErreur, statutAlerte;
    juce::Colour valeurBonne, valeurMauvaise, valeurLimite;
    juce::Colour carteHaut, carteBas, ecranHaut, ecranBas, grille, grilleTemps, rail;
    juce::Colour neutre, accent, pointGonio, accentDroite, pulsation, prefixeAuto, texteValeur;
    juce::Colour curseurPhase, repere, separateurSombre, separateurClair;
    juce::Colour modeChoisiHaut, modeChoisiBas, texteModeChoisi, sousTitreModeChoisi;
    juce::Colour synchroActif, texteSynchroActif;
    juce::Colour autoFiniHaut, autoFiniBas, texteAutoFini, survolAutoFini, ledEteinte;
    juce::Colour ombreBouton, corpsHaut, corpsBas, strieA, strieB, bordCapuchon;
    juce::Colour capuchonHaut, capuchonBas, refletCapuchon, ombreAiguille, aiguilleInactive;
    juce::Colour teinteAiguille;
    float doseTeinteAiguille;
    juce::Colour refletCarte, filetVertical, filetHorizontal, filetLumiere;
    juce::Colour logoTexte, logoDegradeDebut, logoDegradeFin;
};

extern const PaletteTheme paletteClaire;
extern const PaletteTheme paletteSombre;

/** The palette the widgets draw with: paletteSombre at load, paletteClaire as soon as an
    editor exists (every editor writes the same value). */
extern const PaletteTheme* paletteCourante;

/** The palette in use, for drawing. */
inline const PaletteTheme& palette() noexcept
{
    return *paletteCourante;
}

/** An alpha fraction as the alpha byte: fraction x 255, halves to even, within 0..255.
    The one rounding every "colour at alpha f" of the editor goes through. */
[[nodiscard]] inline juce::uint8 octetAlpha (float fraction) noexcept
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (fraction * 255.0f));
}

/** The colour with its alpha byte replaced by the rounded fraction (see octetAlpha). */
[[nodiscard]] inline juce::Colour avecAlpha (juce::Colour couleur, float fraction) noexcept
{
    return couleur.withAlpha (octetAlpha (fraction));
}
