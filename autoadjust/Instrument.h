#pragma once

#include "autoadjust/MesuresSon.h"

namespace vantrel::autoreglage
{
/** The nine instruments the auto-adjust knows, each with its preset. */
enum class Instrument : int
{
    voixLead = 0,
    voixRap = 1,
    choeurs = 2,
    guitare = 3,
    nappePad = 4,
    leadSynthe = 5,
    basse = 6,
    batterie = 7,
    effets = 8
};

/** The instrument's name in the summary (UTF-8). */
[[nodiscard]] inline const char* nomInstrument (Instrument instrument) noexcept
{
    constexpr const char* noms[] = { "Voix lead",     "Voix rap", "Chœurs",   "Guitare", "Nappe / pad",
                                     "Lead / synthé", "Basse",    "Batterie", "Effets" };
    return noms[juce::jlimit (0, 8, (int) instrument)];
}

/** The preset's name in the summary (UTF-8). */
[[nodiscard]] inline const char* nomReglage (Instrument instrument) noexcept
{
    constexpr const char* noms[] = { "Doubler discret",
                                     "Doubler serré",
                                     "Doubler épais",
                                     "Chorus léger",
                                     "Chorus large",
                                     "Chorus",
                                     "Chorus, le grave reste net (Low Cut 250 Hz)",
                                     "Flanger lent",
                                     "Phaser" };
    return noms[juce::jlimit (0, 8, (int) instrument)];
}

/** The instrument from the sound alone; the first rule that holds wins. Never gives
    choeurs or effets. */
[[nodiscard]] inline Instrument classerAuSon (const MesuresSon& m) noexcept
{
    if (m.fractionGrave > 0.6)
        return Instrument::basse;
    if (m.picsParSeconde >= 2.0 && (m.fractionGrave >= 0.3 || m.fractionAigu >= 0.4))
        return Instrument::batterie;
    if (m.picsParSeconde >= 2.5 && m.fractionMedium >= 0.6 && (m.chuteMediane >= 8.0 || m.fractionActive < 0.85))
        return m.picsParSeconde >= 4.5 ? Instrument::voixRap : Instrument::voixLead;
    if (m.chuteMediane > 15.0 && m.picsParSeconde >= 1.5)
        return Instrument::batterie;
    if (m.attaquesParSeconde >= 1.0 && m.chuteMediane >= 2.5)
        return Instrument::guitare;
    if (m.fluxParSeconde < 1.0 && m.attaquesParSeconde < 0.5 && m.fractionActive > 0.85)
        return Instrument::nappePad;
    return Instrument::leadSynthe;
}
} // namespace vantrel::autoreglage
