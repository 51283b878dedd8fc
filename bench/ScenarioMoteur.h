#pragma once

// What the engine benchmarks play, shared with the test that holds the engine's output on
// it to a reference: the source, the settings, the settling and the automation.

#include "core/common/InstantaneParametres.h"
#include "core/engine/MoteurModulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace scenarioMoteur
{
inline constexpr int tailleBloc = 512;
inline constexpr int blocsStabilisation = 200;   // the smoothing settles well within them

/** About one second of source at 48 kHz, cycled: two detuned partials and noise, -6 dBFS peaks. */
struct Source
{
    static constexpr int nombreBlocs = 94;
    std::vector<float> gauche, droite;

    explicit Source (double frequence)
        : gauche ((size_t) (tailleBloc * nombreBlocs)), droite ((size_t) (tailleBloc * nombreBlocs))
    {
        uint32_t x = 1;
        for (size_t i = 0; i < gauche.size(); ++i)
        {
            x = x * 1664525u + 1013904223u;
            const double bruit = (x >> 8) / 16777216.0 - 0.5;
            const double t = (double) i / frequence;
            gauche[i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t) + 0.1 * bruit);
            droite[i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 331.0 * t) + 0.1 * bruit);
        }
    }

    /** Copies source block `bloc` (cycled) into the two channels, as a host hands a fresh block. */
    void copier (int bloc, float* g, float* d) const
    {
        const size_t debut = (size_t) ((bloc % nombreBlocs) * tailleBloc);
        std::copy (gauche.begin() + (long) debut, gauche.begin() + (long) debut + tailleBloc, g);
        std::copy (droite.begin() + (long) debut, droite.begin() + (long) debut + tailleBloc, d);
    }
};

inline InstantaneParametres reglages (int mode, int voix)
{
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    s.voix = voix;
    s.depth = 60.0f;
    s.feedback = 60.0f;
    s.mix = 50.0f;
    return s;
}

/** A host automating the engine: mix and depth move at every block, so the smoothing never
    rests. `bloc` counts the automated blocks from 0. */
inline void automatiser (InstantaneParametres& s, int bloc)
{
    const bool bascule = bloc % 2 == 0;
    s.mix = bascule ? 40.0f : 60.0f;
    s.depth = bascule ? 55.0f : 65.0f;
}
} // namespace scenarioMoteur
