#pragma once

#include "core/common/InstantaneParametres.h"

#include <iterator>
#include <type_traits>

/** Where each parameter lives in the snapshot, in the order of identifiantsParametres: the
    one map from a parameter to its field, read and written as the parameter's plain value
    (a mode's index, a switch's 0 or 1, a whole number, a real in its units). */
struct ChampInstantane
{
    float (*lire) (const InstantaneParametres&) noexcept;
    void (*ecrire) (InstantaneParametres&, float valeur) noexcept;   // valeur as the host holds it
};

namespace champs
{
template <auto membre>
float lire (const InstantaneParametres& s) noexcept
{
    using Type = std::decay_t<decltype (s.*membre)>;
    if constexpr (std::is_same_v<Type, Mode>)
        return (float) indice (s.*membre);
    else if constexpr (std::is_same_v<Type, bool>)
        return s.*membre ? 1.0f : 0.0f;
    else
        return (float) (s.*membre);
}

template <auto membre>
void ecrire (InstantaneParametres& s, float valeur) noexcept
{
    using Type = std::decay_t<decltype (s.*membre)>;
    if constexpr (std::is_same_v<Type, Mode>)
        s.*membre = modeDIndice ((int) valeur);
    else if constexpr (std::is_same_v<Type, bool>)
        s.*membre = valeur > 0.5f;   // strictly: a raw 0.5 is off
    else if constexpr (std::is_same_v<Type, int32_t>)
        s.*membre = (int32_t) valeur;
    else
    {
        static_assert (std::is_same_v<Type, float>, "a parameter's field is a mode, a switch, a whole number or a float");
        s.*membre = valeur;
    }
}

template <auto membre>
constexpr ChampInstantane champ() noexcept
{
    return { &lire<membre>, &ecrire<membre> };
}
} // namespace champs

inline constexpr ChampInstantane champsInstantane[] = {
    champs::champ<&InstantaneParametres::mode>(),         champs::champ<&InstantaneParametres::sync>(),
    champs::champ<&InstantaneParametres::rate>(),         champs::champ<&InstantaneParametres::note>(),
    champs::champ<&InstantaneParametres::depth>(),        champs::champ<&InstantaneParametres::feedback>(),
    champs::champ<&InstantaneParametres::voix>(),         champs::champ<&InstantaneParametres::detune>(),
    champs::champ<&InstantaneParametres::delaiChorus>(),  champs::champ<&InstantaneParametres::delaiDoubler>(),
    champs::champ<&InstantaneParametres::largeur>(),      champs::champ<&InstantaneParametres::coupeHaut>(),
    champs::champ<&InstantaneParametres::coupeBas>(),     champs::champ<&InstantaneParametres::mix>(),
    champs::champ<&InstantaneParametres::sortie>(),
};
static_assert (std::size (champsInstantane) == nombreParametres, "one field per parameter");
