#pragma once

#include "core/engine/Avx2.h"
#include "core/engine/InterpolationSinc.h"

#include <cstdint>
#include <vector>

/** The engine's delay lines and their windowed-sinc reads: the stereo line the voices read
    (left and right interleaved) and the flanger's two lines, which share one write position
    and one sinc table.
    Threads: its engine's. Only preparer allocates. */
class LignesRetard
{
public:
    //==============================================================================
    // Setup

    /** Sizes the lines for 80 ms and the sinc's reach at this rate (a power of two) and
        builds the sinc table. Allocates. */
    void preparer (double frequence);

    /** The frames of each line at this rate: a power of two, at most 2^30. */
    [[nodiscard]] static int32_t tailleLigne (double frequence) noexcept;

    /** Silences the lines and restarts the write position. */
    void vider() noexcept;

    /** The vector loops the sinc reads take. */
    void choisirVecteurs (CheminVecteurs c) noexcept { chemin = c; }

    //==============================================================================
    // Per sample

    /** The stereo line read `retard` samples behind the write position, or behind the one
        `avance` samples later. */
    SIRVANE_EN_LIGNE void lireStereo (double retard, double& gauche, double& droite, int avance = 0) const noexcept
    {
        lireSincStereo (stereo.data(), masque, (position + avance) & masque, retard, table.data(), ecarts.data(),
                        gauche, droite, chemin);
    }

    /** One of the flanger's lines read `retard` samples behind the write position. */
    [[nodiscard]] SIRVANE_EN_LIGNE double lireFlanger (int canal, double retard) const noexcept
    {
        return lireSincMono (flanger[canal].data(), masque, position, retard, table.data(), ecarts.data(), chemin);
    }

    SIRVANE_EN_LIGNE void ecrireFlanger (int canal, float x) noexcept { flanger[canal][(size_t) position] = x; }

    /** Writes the stereo line's sample, then moves every line on by one sample. */
    SIRVANE_EN_LIGNE void ecrireStereoEtAvancer (float gauche, float droite) noexcept
    {
        stereo[(size_t) (2 * position)] = gauche;
        stereo[(size_t) (2 * position + 1)] = droite;
        position = (position + 1) & masque;
    }

    /** Writes the stereo line's sample `avance` samples ahead of the write position. A read
        never reaches the slots from the write position to 48 samples ahead (the longest
        delay stops 64 samples short of the line), so up to 48 samples of dry input may be
        written before they are read, and reads see the same line. */
    SIRVANE_EN_LIGNE void ecrireStereoEnAvance (int avance, float gauche, float droite) noexcept
    {
        const auto i = (size_t) ((position + avance) & masque);
        stereo[2 * i] = gauche;
        stereo[2 * i + 1] = droite;
    }

    /** Moves every line on by one sample. */
    SIRVANE_EN_LIGNE void avancer() noexcept { position = (position + 1) & masque; }

    /** The longest delay a read may use, in samples: the line less the sinc's reach. */
    [[nodiscard]] int32_t retardMaximum() const noexcept { return masque - 64; }

    //==============================================================================
    // Queries

    [[nodiscard]] int taille() const noexcept { return masque + 1; }
    [[nodiscard]] int positionEcriture() const noexcept { return position; }
    [[nodiscard]] const std::vector<float>& ligneStereo() const noexcept { return stereo; }
    [[nodiscard]] const std::vector<float>& ligneFlanger (int canal) const noexcept { return flanger[canal]; }
    [[nodiscard]] const std::vector<double>& tableSinc() const noexcept { return table; }

private:
    std::vector<float> stereo;       // interleaved left/right, 2 x N
    std::vector<float> flanger[2];   // N each
    int32_t masque = 0;
    int32_t position = 0;
    std::vector<double> table;       // 513 x 32
    std::vector<double> ecarts;      // 512 x 32, row r + 1 minus row r
    CheminVecteurs chemin;
};
