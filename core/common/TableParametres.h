#pragma once

#include <cstddef>

/** The fifteen parameters in one table, the one source of what the host sees of each (ID,
    name, range, step, skew, default, unit), of the snapshot's rounding and of the defaults
    of a snapshot. Plain data, no framework, so the engine's headers can read it. */

/** Index of each parameter in tableParametres, which is the order of the processor's
    parameters and of ModulationProcessor::valeursBrutes. */
enum IndexParametre : int
{
    pMode, pSync, pRate, pNote, pDepth, pFeedback, pVoix, pDetune,
    pDelaiChorus, pDelaiDoubler, pLargeur, pCoupeHaut, pCoupeBas, pMix, pSortie
};
inline constexpr int nombreParametres = 15;

/** Names of the modes ("mode" 0..3) and of the sync divisions ("note" 0..10). */
inline constexpr const char* nomsModes[] = { "Chorus", "Flanger", "Phaser", "Doubler" };
inline constexpr const char* nomsDivisions[] = { "1/16", "1/8T", "1/8", "1/8D", "1/4T", "1/4",
                                                 "1/4D", "1/2", "1 bar", "2 bars", "4 bars" };

/** How the host holds a parameter. */
enum class GenreParametre
{
    choix,          // an index into `choix`
    interrupteur,   // off or on
    entier,         // a whole number
    reel            // a value on a range with a step
};

struct DescriptionParametre
{
    const char* id;
    const char* nom;
    GenreParametre genre;
    float minimum, maximum, pas;
    float centre;            // the value at mid-travel; 0 for a linear range
    float defaut;
    const char* unite;
    const char* const* choix = nullptr;   // a choice's names, maximum + 1 of them
};

inline constexpr DescriptionParametre tableParametres[nombreParametres] = {
    { "mode", "Mode", GenreParametre::choix, 0.0f, 3.0f, 1.0f, 0.0f, 0.0f, "", nomsModes },
    { "sync", "Sync", GenreParametre::interrupteur, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, "" },
    { "rate", "Rate", GenreParametre::reel, 0.02f, 10.0f, 0.01f, 0.6f, 0.8f, "Hz" },
    { "note", "Sync Rate", GenreParametre::choix, 0.0f, 10.0f, 1.0f, 0.0f, 7.0f, "", nomsDivisions },
    { "depth", "Depth", GenreParametre::reel, 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%" },
    { "feedback", "Feedback", GenreParametre::reel, -95.0f, 95.0f, 1.0f, 0.0f, 50.0f, "%" },
    { "voix", "Voices", GenreParametre::entier, 1.0f, 4.0f, 1.0f, 0.0f, 2.0f, "" },
    { "detune", "Detune", GenreParametre::reel, 0.0f, 50.0f, 0.1f, 0.0f, 12.0f, "cents" },
    { "delaiChorus", "Chorus Delay", GenreParametre::reel, 3.0f, 30.0f, 0.1f, 0.0f, 10.0f, "ms" },
    { "delaiDoubler", "Doubler Delay", GenreParametre::reel, 10.0f, 40.0f, 0.1f, 0.0f, 22.0f, "ms" },
    { "largeur", "Width", GenreParametre::reel, 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%" },
    // The cuts centre on the geometric mean of their ends (the float square root of their product).
    { "coupeHaut", "High Cut", GenreParametre::reel, 1000.0f, 20000.0f, 1.0f, 4472.13595499958f, 12000.0f, "Hz" },
    { "coupeBas", "Low Cut", GenreParametre::reel, 20.0f, 1000.0f, 1.0f, 141.421356237309505f, 80.0f, "Hz" },
    { "mix", "Mix", GenreParametre::reel, 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%" },
    { "sortie", "Output", GenreParametre::reel, -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB" },
};

/** The fifteen IDs, in table order. */
inline constexpr const char* identifiantsParametres[nombreParametres] = {
    tableParametres[0].id,  tableParametres[1].id,  tableParametres[2].id,  tableParametres[3].id,
    tableParametres[4].id,  tableParametres[5].id,  tableParametres[6].id,  tableParametres[7].id,
    tableParametres[8].id,  tableParametres[9].id,  tableParametres[10].id, tableParametres[11].id,
    tableParametres[12].id, tableParametres[13].id, tableParametres[14].id
};

[[nodiscard]] constexpr float defautParametre (IndexParametre i) noexcept
{
    return tableParametres[i].defaut;
}

// The table's shape, checked where it is written: a missing row would otherwise compile as
// a null ID with a range of 0..0, and a swapped row would silently move the saved order.
namespace verificationTable
{
constexpr bool memesTextes (const char* a, const char* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return a == b;
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

constexpr bool lignesCompletes() noexcept
{
    for (const auto& d : tableParametres)
        if (d.id == nullptr || d.nom == nullptr || d.unite == nullptr || ! (d.minimum < d.maximum) || ! (d.pas > 0.0f)
            || d.defaut < d.minimum || d.defaut > d.maximum
            || (d.centre != 0.0f && ! (d.minimum < d.centre && d.centre < d.maximum))
            // a choice's names read through, not compared with null: a sanitizer build cannot
            // compare an array's address at compile time
            || (d.genre == GenreParametre::choix ? d.choix[0] == nullptr : d.choix != nullptr))
            return false;
    return true;
}

constexpr bool identifiantsUniques() noexcept
{
    for (int i = 0; i < nombreParametres; ++i)
        for (int j = i + 1; j < nombreParametres; ++j)
            if (memesTextes (tableParametres[i].id, tableParametres[j].id))
                return false;
    return true;
}

constexpr bool aLaPlace (IndexParametre i, const char* id) noexcept
{
    return memesTextes (tableParametres[i].id, id) && memesTextes (identifiantsParametres[i], id);
}
} // namespace verificationTable

static_assert (nombreParametres == 15 && pSortie + 1 == nombreParametres,
               "fifteen parameters, one per index");
static_assert (verificationTable::lignesCompletes(),
               "every row names its parameter, its default and centre lie inside its range, a choice has names");
static_assert (verificationTable::identifiantsUniques(), "each parameter ID once");
static_assert (verificationTable::aLaPlace (pMode, "mode") && verificationTable::aLaPlace (pSync, "sync")
                   && verificationTable::aLaPlace (pRate, "rate") && verificationTable::aLaPlace (pNote, "note")
                   && verificationTable::aLaPlace (pDepth, "depth") && verificationTable::aLaPlace (pFeedback, "feedback")
                   && verificationTable::aLaPlace (pVoix, "voix") && verificationTable::aLaPlace (pDetune, "detune")
                   && verificationTable::aLaPlace (pDelaiChorus, "delaiChorus")
                   && verificationTable::aLaPlace (pDelaiDoubler, "delaiDoubler")
                   && verificationTable::aLaPlace (pLargeur, "largeur") && verificationTable::aLaPlace (pCoupeHaut, "coupeHaut")
                   && verificationTable::aLaPlace (pCoupeBas, "coupeBas") && verificationTable::aLaPlace (pMix, "mix")
                   && verificationTable::aLaPlace (pSortie, "sortie"),
               "the IDs in the order of the index, which is the order of the saved state and of the host's parameters");
static_assert (sizeof (nomsModes) / sizeof (nomsModes[0]) == (size_t) tableParametres[pMode].maximum + 1
                   && sizeof (nomsDivisions) / sizeof (nomsDivisions[0]) == (size_t) tableParametres[pNote].maximum + 1,
               "a choice has one name per value");
