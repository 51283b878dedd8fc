#pragma once

// The French texts of the mode selector, the sync pill and the AUTO button, as UTF-8 bytes
// (read them with utf8).

/** Cell names and subtitles, by mode 0..3. */
inline constexpr const char* nomsCellulesModes[] = { "CHORUS", "FLANGER", "PHASER", "DOUBLER" };
inline constexpr const char* sousTitresModes[] = { "épais, qui ondule", "le souffle d'un avion",
                                                   "des creux qui tournent", "une 2e prise, en stéréo" };

inline constexpr const char* infobulleModes =
    "Le Mode. CHORUS : des copies du son qui ondulent — épais, large, doux (guitare, nappe, synthé). "
    "FLANGER : un peigne qui balaie, le « souffle d'avion » (batterie, guitare, effet). "
    "PHASER : des creux qui tournent dans le spectre (claviers, guitare). "
    "DOUBLER : comme une 2e prise enregistrée en plus — plus épais et plus large, sans ondulation (voix, guitare).";

inline constexpr const char* infobulleSynchro =
    "Sync : le LFO suit le tempo du morceau — un cycle dure une valeur de note (1/16 … 4 bars, T = triolet, "
    "D = pointé), et chaque cycle démarre avec la mesure. Off : le Rate en Hz (le bouton).";

inline constexpr const char* menuSynchroOff = "Off (le Rate en Hz)";
inline constexpr const char* menuSynchroTempo = "au tempo : ";
inline constexpr const char* legendeSynchro = "SYNC : ";
inline constexpr const char* legendeSynchroOff = "OFF";
inline constexpr const char* flecheSynchro = "  ▾";

// The tooltip is these two texts one after the other (the second begins with a space).
inline constexpr const char* infobulleAuto =
    "Auto : lance la lecture et clique. Il écoute ta piste 6 secondes, puis règle les boutons d'après le son. "
    "Clique encore pour revenir aux réglages d'avant.";
inline constexpr const char* infobulleAutoSuite =
    " Il reconnaît l'instrument (le nom de la piste, sinon le son), choisit le mode et son dosage, et suit le "
    "tempo du morceau.";

inline constexpr const char* libelleAutoEcoute = "ÉCOUTE… ";
inline constexpr const char* libelleAutoSecondes = " s";
inline constexpr const char* libelleAutoLecture = "LANCE LA LECTURE…";
inline constexpr const char* libelleAutoCalcul = "CALCUL…";
inline constexpr const char* libelleAutoAnnuler = "ANNULER L'AUTO";
inline constexpr const char* libelleAutoRepos = "AUTO";

/** Titles of the voices knob. */
inline constexpr const char* titreVoixChorus = "VOICES";
inline constexpr const char* titreVoixDoubler = "TAKES";
