#pragma once

#include "core/common/InstantaneParametres.h"
#include "core/engine/MoteurModulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** Signals and rendering helpers shared by the engine tests. */
namespace outilsMoteur
{
inline constexpr double pi = 3.141592653589793238462643383280;

struct Stereo
{
    std::vector<float> gauche, droite;

    explicit Stereo (size_t n = 0) : gauche (n, 0.0f), droite (n, 0.0f) {}
    size_t taille() const { return gauche.size(); }
};

inline Stereo sinus (size_t n, double frequence, double fs, double amplitude = 0.5)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.gauche[i] = (float) (amplitude * std::sin (2.0 * pi * frequence * (double) i / fs));
        s.droite[i] = (float) (amplitude * std::sin (2.0 * pi * frequence * (double) i / fs + 0.7));
    }
    return s;
}

/** Deterministic white noise, uniform in -amplitude..amplitude. */
inline Stereo bruit (size_t n, double amplitude, uint32_t graine = 12345u)
{
    Stereo s (n);
    uint32_t x = graine;
    auto suivant = [&x, amplitude]
    {
        x = x * 1664525u + 1013904223u;
        return (float) (amplitude * ((x >> 8) * (2.0 / 16777216.0) - 1.0));
    };
    for (size_t i = 0; i < n; ++i)
    {
        s.gauche[i] = suivant();
        s.droite[i] = suivant();
    }
    return s;
}

inline InstantaneParametres reglages (int mode)
{
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    return s;
}

/** Renders the whole signal in place, in blocks, with one snapshot and an optional transport
    whose position advances with the blocks at the snapshot's tempo. */
inline void rendre (MoteurModulation& moteur, Stereo& signal, const InstantaneParametres& s, int bloc = 512,
                    bool stereo = true, const PositionTransport* depart = nullptr, double fs = 48000.0)
{
    PositionTransport transport;
    if (depart != nullptr)
        transport = *depart;
    const double noiresParEchantillon = s.tempo / 60.0 / fs;

    for (size_t debut = 0; debut < signal.taille(); debut += (size_t) bloc)
    {
        const int n = (int) std::min ((size_t) bloc, signal.taille() - debut);
        float* canaux[2] = { signal.gauche.data() + debut, stereo ? signal.droite.data() + debut : nullptr };
        moteur.traiterBloc (canaux, stereo ? 2 : 1, n, s, depart != nullptr ? &transport : nullptr);
        transport.positionPpq += n * noiresParEchantillon;
    }
}

inline float crete (const std::vector<float>& v, size_t debut = 0)
{
    float c = 0.0f;
    for (size_t i = debut; i < v.size(); ++i)
        c = std::max (c, std::abs (v[i]));
    return c;
}
} // namespace outilsMoteur
