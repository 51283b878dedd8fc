#include "core/engine/LignesRetard.h"

#include <algorithm>

int32_t LignesRetard::tailleLigne (double frequence) noexcept
{
    // Stops at 2^30 so an absurd rate cannot overflow the index; delays are clamped to the line.
    int32_t taille = 1;
    while (taille < 0.08 * frequence + 128.0 && taille < (1 << 30))
        taille *= 2;
    return taille;
}

void LignesRetard::preparer (double frequence)
{
    const auto taille = tailleLigne (frequence);
    // Two floats a frame, counted in size_t: at 2^30 frames the int doubled overflowed.
    stereo.assign (2 * (size_t) taille, 0.0f);
    for (auto& ligne : flanger)
        ligne.assign ((size_t) taille, 0.0f);
    masque = taille - 1;

    table.assign ((size_t) (lignesTableSinc * tapsSinc), 0.0);
    ecarts.assign ((size_t) ((lignesTableSinc - 1) * tapsSinc), 0.0);
    remplirTableSinc (table.data());
    remplirEcartsSinc (table.data(), ecarts.data());
}

void LignesRetard::vider() noexcept
{
    std::fill (stereo.begin(), stereo.end(), 0.0f);
    for (auto& ligne : flanger)
        std::fill (ligne.begin(), ligne.end(), 0.0f);
    position = 0;
}
