#pragma once

#include "editor/DispositionEditeur.h"

#include <array>

// The editor's own French texts, as UTF-8 bytes (read them with utf8).

/** What the window gives each knob besides its formatter: parameter ID, title, size,
    end texts, sub-title (empty for none) and tooltip; in IndexBouton order. */
struct TextesBouton
{
    const char* identifiant;
    const char* titre;
    bool grand;
    const char* texteDebut;
    const char* texteFin;
    const char* sousTitre;
    const char* infobulle;
};

inline constexpr std::array<TextesBouton, nombreBoutons> textesBoutons { {
    { "mix", "MIX", true, "DRY", "WET", "le mélange : ton son ↔ l'effet",
      "Mix : le mélange entre ton son et l'effet. Chorus / Doubler : à volume constant (sur une voix, 20 à 35 % ; sur une nappe, 35 à 50 %). Flanger / Phaser : 50 % = l'effet le plus marqué (les creux les plus profonds)." },
    { "rate", "RATE", false, "LENT", "VITE", "",
      "Rate : la vitesse du LFO, le mouvement (0,02 à 10 Hz). Lent (0,2 à 1 Hz) pour un chorus ou un flanger qui respire ; vite pour un vibrato. Avec Sync, il suit le tempo du morceau." },
    { "depth", "DEPTH", false, "0", "100", "",
      "Depth : l'ampleur du mouvement. Chorus : jusqu'à ± 5 ms ; Flanger : le balayage (jusqu'à 4,5 octaves, de 0,4 à 9 ms) ; Phaser : jusqu'à 6 octaves (de 87 Hz à 5,6 kHz)." },
    { "feedback", "FEEDBACK", false, "−95", "+95", "",
      "Feedback : l'effet réinjecté en lui-même — le son devient plus métallique, plus résonant. Négatif : un creux plus « creux ». Le volume ne monte pas et ne s'emballe jamais." },
    { "voix", "VOICES", false, "1", "4", "",
      "Voices : le nombre de copies. Chorus : 1 à 4 voix, réparties de gauche à droite. Doubler : 1 à 4 « 2e prises » (2 = une à gauche, une à droite)." },
    { "detune", "DETUNE", false, "0", "50", "",
      "Detune : jusqu'où la hauteur de chaque prise s'écarte, au hasard et lentement (en cents : 100 cents = un demi-ton). 5 à 10 : une vraie 2e prise ; 15 à 25 : des chœurs épais." },
    { "delaiChorus", "DELAY", false, "3", "30", "",
      "Delay : le retard des voix du chorus (3 à 30 ms). Court : plus serré, presque flanger ; long : plus large, plus « ensemble »." },
    { "delaiDoubler", "DELAY", false, "10", "40", "",
      "Delay : le retard des prises (10 à 40 ms ; la 1re prise à 62 % de ce temps). 15 à 25 ms : une prise doublée naturelle ; plus : on entend deux chanteurs." },
    { "largeur", "WIDTH", false, "MONO", "LARGE", "",
      "Width : la largeur. 0 % = tout au centre (mono) ; 100 % = les voix (ou les deux côtés du LFO) tout à gauche et tout à droite. Le mono reste solide : les voix ne s'annulent pas." },
    { "coupeHaut", "HIGH CUT", false, "1k", "OFF", "",
      "High Cut : adoucit l'aigu de l'effet seulement (pas de ton son) — sur une voix doublée, les « s » ne claquent pas en double. 8 à 10 kHz sur une voix ; Off : tout passe." },
    { "coupeBas", "LOW CUT", false, "20", "1k", "",
      "Low Cut : retire le grave de l'effet seulement — le grave de ton son reste net et centré (basse, kick, voix grave). 150 Hz sur une voix, 250 Hz sur une basse." },
    { "sortie", "OUTPUT", false, "−12", "+12", "",
      "Output : le volume de sortie (−12 à +12 dB)." },
} };

[[nodiscard]] inline const TextesBouton& textesBouton (IndexBouton b) noexcept
{
    return textesBoutons[(size_t) b];
}

/** The display's tooltip. */
inline constexpr const char* infobulleEcran =
    "À gauche, LE MOUVEMENT : ce que fait le LFO pendant deux cycles — le temps de chaque voix (Chorus, Flanger) ou la fréquence des creux (Phaser), la gauche en indigo, la droite en menthe — et le curseur qui avance en direct. En Doubler : les 6 dernières secondes de chaque prise, qui dérive au hasard. À droite, LA STÉRÉO de la sortie : le goniomètre (vertical = mono, à plat = très large), la corrélation, ce que perd la somme mono, la largeur.";

/** The header's subtitle. */
inline constexpr const char* sousTitreEntete = "chorus, flanger, phaser et doubler : épaissir, élargir, faire bouger";
