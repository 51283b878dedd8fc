#include "editor/PaletteTheme.h"

namespace
{
/** One colour of both palettes: the light value beside the dark one. */
struct LigneCouleur
{
    juce::Colour PaletteTheme::* couleur;
    juce::uint32 claire, sombre;
};

constexpr LigneCouleur lignesCouleurs[] = {
    { &PaletteTheme::fond,                0xfff4f3f8u, 0xff06060cu },
    { &PaletteTheme::surface,             0xffffffffu, 0xff0d0d18u },
    { &PaletteTheme::contourCarte,        0xffdddbe6u, 0xff1b1b2cu },
    { &PaletteTheme::contour,             0xffd0cddcu, 0xff2a2a40u },
    { &PaletteTheme::fondSurvol,          0xffeeedf4u, 0xff2a2a40u },
    { &PaletteTheme::textePrincipal,      0xff17151fu, 0xffeceefau },
    { &PaletteTheme::texteSecondaire,     0xff4b485eu, 0xffc0c3dau },
    { &PaletteTheme::texteDiscret,        0xff6d6a80u, 0x8ceceefau },
    { &PaletteTheme::titrePanneau,        0xff6d6a80u, 0xb2eceefau },
    { &PaletteTheme::titreSection,        0xff6d6a80u, 0x73eceefau },
    { &PaletteTheme::etiquetteAxe,        0xff6d6a80u, 0x80eceefau },
    { &PaletteTheme::etiquetteGonio,      0xff6d6a80u, 0x8ceceefau },
    { &PaletteTheme::graduation,          0xffb7b4c6u, 0x80eceefau },
    { &PaletteTheme::arcInactif,          0xffbdbacbu, 0x73eceefau },
    { &PaletteTheme::statutSucces,        0xff1d8f50u, 0xff22c55eu },
    { &PaletteTheme::statutErreur,        0xffc93a45u, 0xffef4444u },
    { &PaletteTheme::statutAlerte,        0xffad650au, 0xfff59e0bu },
    { &PaletteTheme::valeurBonne,         0xff177a45u, 0xff22c55eu },
    { &PaletteTheme::valeurMauvaise,      0xffc93a45u, 0xffef4444u },
    { &PaletteTheme::valeurLimite,        0xff985806u, 0xfff59e0bu },
    { &PaletteTheme::carteHaut,           0xffffffffu, 0xff131325u },
    { &PaletteTheme::carteBas,            0xfffaf9fcu, 0xff08080fu },
    { &PaletteTheme::ecranHaut,           0xfffdfdffu, 0xff0c0c1au },
    { &PaletteTheme::ecranBas,            0xfff6f5fau, 0xff04040au },
    { &PaletteTheme::grille,              0x203a32a8u, 0x17a5a8ffu },
    { &PaletteTheme::grilleTemps,         0x463a32a8u, 0x30a5a8ffu },
    { &PaletteTheme::rail,                0xffe6e4eeu, 0xff1c1c2eu },
    { &PaletteTheme::neutre,              0xff2e2b4du, 0xffe2e3ffu },
    { &PaletteTheme::accent,              0xff5b4ff0u, 0xff8c8fffu },
    { &PaletteTheme::pointGonio,          0xff5b4ff0u, 0xffc9ccffu },
    { &PaletteTheme::accentDroite,        0xff0f9a76u, 0xff6ff2c9u },
    { &PaletteTheme::pulsation,           0xff0f9a76u, 0xffbafbe7u },
    { &PaletteTheme::prefixeAuto,         0xff4232d6u, 0xff8c8fffu },
    { &PaletteTheme::texteValeur,         0xff4232d6u, 0xffc9ccffu },
    { &PaletteTheme::curseurPhase,        0x4c17151fu, 0x59ffffffu },
    { &PaletteTheme::repere,              0xff17151fu, 0xffffffffu },
    { &PaletteTheme::separateurSombre,    0xffe3e1eau, 0x80000000u },
    { &PaletteTheme::separateurClair,     0x00ffffffu, 0x0affffffu },
    { &PaletteTheme::modeChoisiHaut,      0xffc9ccffu, 0xffc9ccffu },
    { &PaletteTheme::modeChoisiBas,       0xff5b4ff0u, 0xff5b4ff0u },
    { &PaletteTheme::texteModeChoisi,     0xff0b0930u, 0xff0b0930u },
    { &PaletteTheme::sousTitreModeChoisi, 0xff221d66u, 0xff221d66u },
    { &PaletteTheme::synchroActif,        0xffe9e8ffu, 0xff1d1a4du },
    { &PaletteTheme::texteSynchroActif,   0xff2a2380u, 0xffeceefau },
    { &PaletteTheme::autoFiniHaut,        0xffbafbe7u, 0xffbafbe7u },
    { &PaletteTheme::autoFiniBas,         0xff8c8fffu, 0xff8c8fffu },
    { &PaletteTheme::texteAutoFini,       0xff0b0930u, 0xff0b0930u },
    { &PaletteTheme::survolAutoFini,      0x33ffffffu, 0x26ffffffu },
    { &PaletteTheme::ledEteinte,          0xffd6d4dfu, 0xff22223au },
    { &PaletteTheme::ombreBouton,         0x332a2640u, 0x73000000u },
    { &PaletteTheme::corpsHaut,           0xffffffffu, 0xff33334au },
    { &PaletteTheme::corpsBas,            0xffd3d1dcu, 0xff050509u },
    { &PaletteTheme::strieA,              0x1a000000u, 0x1cffffffu },
    { &PaletteTheme::strieB,              0x08000000u, 0x08ffffffu },
    { &PaletteTheme::bordCapuchon,        0x382a2640u, 0xb2000000u },
    { &PaletteTheme::capuchonHaut,        0xffffffffu, 0xff3c3c56u },
    { &PaletteTheme::capuchonBas,         0xffe1dfe9u, 0xff0a0a12u },
    { &PaletteTheme::refletCapuchon,      0xbfffffffu, 0x14ffffffu },
    { &PaletteTheme::ombreAiguille,       0x1f000000u, 0x80000000u },
    { &PaletteTheme::aiguilleInactive,    0xff4b485eu, 0xfff2f2fau },
    { &PaletteTheme::teinteAiguille,      0xff000000u, 0xffffffffu },
    { &PaletteTheme::refletCarte,         0x00ffffffu, 0x0fffffffu },
    { &PaletteTheme::filetVertical,       0xffe3e1eau, 0x8c000000u },
    { &PaletteTheme::filetHorizontal,     0xffe3e1eau, 0x73000000u },
    { &PaletteTheme::filetLumiere,        0x00ffffffu, 0x0dffffffu },
    { &PaletteTheme::logoTexte,           0xff0b1220u, 0xffffffffu },
    { &PaletteTheme::logoDegradeDebut,    0xff14a982u, 0xff6ff2c9u },
    { &PaletteTheme::logoDegradeFin,      0xff4232d6u, 0xff5b4ff0u },
};

// every colour has its row: a missing one would draw transparent
static_assert (sizeof (PaletteTheme) == std::size (lignesCouleurs) * sizeof (juce::Colour) + sizeof (float));

PaletteTheme creerPalette (bool sombre)
{
    PaletteTheme p;
    for (const auto& l : lignesCouleurs)
        p.*l.couleur = juce::Colour (sombre ? l.sombre : l.claire);
    p.doseTeinteAiguille = sombre ? 0.45f : 0.12f;
    return p;
}
} // namespace

// Both palettes are defined in this one file, so they are built in this order at load.
const PaletteTheme paletteSombre = creerPalette (true);
const PaletteTheme paletteClaire = creerPalette (false);

const PaletteTheme* paletteCourante = &paletteSombre;
