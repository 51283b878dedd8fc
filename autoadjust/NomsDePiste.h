#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel::autoreglage
{
/** What a track name says about the track. */
enum class CategorieNom : int
{
    grosseCaisse = 0,
    caisseClaire = 1,
    cymbales = 2,
    basse = 3,
    subBasse = 4,
    voix = 5,
    choeurs = 6,
    melodie = 7,
    nappe = 8,
    effets = 9,
    batterie = 10,
    inconnu = 11,
    bus = 12
};

// Byte-string tests on track names (UTF-8 bytes). Pure; the auto-adjust's worker.

/** Only the bytes A to Z are lower-cased: accented capitals (É, Œ) are left as they are. */
[[nodiscard]] inline std::string enMinusculesAscii (std::string_view nom)
{
    std::string copie (nom);
    for (auto& octet : copie)
        if (octet >= 'A' && octet <= 'Z')
            octet = (char) (octet - 'A' + 'a');
    return copie;
}

[[nodiscard]] inline bool contientUnDe (std::string_view nom, std::initializer_list<std::string_view> motsCles) noexcept
{
    for (const auto mot : motsCles)
        if (nom.find (mot) != std::string_view::npos)
            return true;
    return false;
}

[[nodiscard]] inline bool commenceParUnDe (std::string_view nom, std::initializer_list<std::string_view> motsCles) noexcept
{
    for (const auto mot : motsCles)
        if (nom.substr (0, mot.size()) == mot)
            return true;
    return false;
}

/** "rim" at the start of the name or right after a byte that is not an ASCII letter:
    'rim 2', 'top rim', 'snare_rim' hold; 'prime', 'trim' do not. */
[[nodiscard]] inline bool rimEnDebutDeMot (std::string_view nom) noexcept
{
    if (nom.size() < 3)
        return false;
    const auto estLettre = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (auto position = nom.find ("rim"); position != std::string_view::npos; position = nom.find ("rim", position + 1))
        if (position == 0 || ! estLettre (nom[position - 1]))
            return true;
    return false;
}

/** A bus, group or master track: its name says nothing about one instrument. */
[[nodiscard]] inline bool estNomDeBus (std::string_view nom)
{
    const auto bas = enMinusculesAscii (nom);
    return contientUnDe (bas, { "st out", "stereo out", "master", "/", "bus", "aux", "somme", "sum", "stack", "group" })
           || commenceParUnDe (bas, { "out ", "out1", "output", "grp", "fx bus" });
}

/** English and French track-naming habits; the first matching test wins. */
[[nodiscard]] inline CategorieNom classerNomDePiste (std::string_view nom)
{
    const auto bas = enMinusculesAscii (nom);
    if (estNomDeBus (bas))
        return CategorieNom::bus;
    if (contientUnDe (bas, { "kick", "kck", "kic" }) || commenceParUnDe (bas, { "bd" }))
        return CategorieNom::grosseCaisse;
    if (contientUnDe (bas, { "snare", "snr", "clap", "clp", "snap" }) || rimEnDebutDeMot (bas)
        || commenceParUnDe (bas, { "sn" }))
        return CategorieNom::caisseClaire;
    if (contientUnDe (bas, { "kit", "drum", "drm", "batterie", "loop", "break" }))
        return CategorieNom::batterie;
    if (contientUnDe (bas, { "hh", "h-h", "hat", "cym", "ride", "crash", "shak", "shk", "tamb", "perc", "conga",
                             "bongo", "toms" }))
        return CategorieNom::cymbales;
    if (contientUnDe (bas, { "sub", "808" }))
        return CategorieNom::subBasse;
    if (contientUnDe (bas, { "bass", "bss" }))
        return CategorieNom::basse;
    if (contientUnDe (bas, { "choir", "choeur", "chœur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo" }))
        return CategorieNom::choeurs;
    if (contientUnDe (bas, { "vox", "voc", "voix", "vocal", "chant", "rap" }))
        return CategorieNom::voix;
    if (contientUnDe (bas, { "fx", "riser", "sweep", "impact", "noise", "uplift", "downlift", "whoosh", "atmo", "amb" }))
        return CategorieNom::effets;
    if (contientUnDe (bas, { "pad", "string", "str", "violin", "viol", "cello", "chord", "piano", "pno", "keys",
                             "organ", "orgue", "harp", "glsp", "glock", "bell", "orch", "rhodes" }))
        return CategorieNom::nappe;
    if (contientUnDe (bas, { "lead", "trmpt", "trump", "trp", "sax", "flute", "flsolo", "solo", "gtr", "guit",
                             "pluck", "brass", "brs", "horn", "tbn", "trombone", "melo", "arp" }))
        return CategorieNom::melodie;
    return CategorieNom::inconnu;
}

/** Contains one of the keywords, ignoring case (juce::String::indexOfIgnoreCase). */
[[nodiscard]] inline bool contientMotCle (const juce::String& nom, std::initializer_list<const char*> motsCles)
{
    for (const auto* mot : motsCles)
        if (nom.indexOfIgnoreCase (mot) >= 0)
            return true;
    return false;
}
} // namespace vantrel::autoreglage
