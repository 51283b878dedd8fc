#pragma once

// What the golden renders share between the engine's own test and the bundle's: the cases,
// the input, the settings that jump and the fingerprint of the output.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace empreintes
{
/** FNV-1a over bytes, 64 bits: a fixed function of the bytes, the same on every machine. */
inline uint64_t fnv1a (const void* octets, size_t taille, uint64_t h = 0xcbf29ce484222325ull) noexcept
{
    const auto* p = static_cast<const unsigned char*> (octets);
    for (size_t i = 0; i < taille; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

inline std::string hexa (uint64_t h)
{
    char texte[24];
    std::snprintf (texte, sizeof (texte), "0x%016llxull", (unsigned long long) h);
    return texte;
}

/** One render: a mode, stereo or mono, a rate, settled or with jumps. Every case is synced
    to a transport that moves, 1/4 at 120 BPM from 1.25 quarter notes. */
struct Cas
{
    int mode;
    bool stereo;
    double frequence;
    bool sauts;
};

inline std::string nom (const Cas& c)
{
    static const char* const modes[] = { "Chorus", "Flanger", "Phaser", "Doubler" };
    return std::string (modes[c.mode]) + (c.stereo ? "_stereo_" : "_mono_") + std::to_string ((int) c.frequence)
           + (c.sauts ? "_sauts" : "_stable");
}

inline std::vector<Cas> tousLesCas()
{
    std::vector<Cas> cas;
    for (bool stereo : { true, false })
        for (double fs : { 44100.0, 48000.0, 96000.0 })
            for (int mode = 0; mode < 4; ++mode)
                for (bool sauts : { false, true })
                    cas.push_back ({ mode, stereo, fs, sauts });
    return cas;
}

inline constexpr double duree = 1.0;          // seconds
inline constexpr double tempo = 120.0;
inline constexpr double departPpq = 1.25;
inline constexpr double retourBoucle = 3.3;   // quarter notes the transport jumps back at the last step

/** A setting as a plain value in text, as a host would send it. */
struct Reglage
{
    const char* id;
    const char* valeur;
};

/** The settings of every case at the start. */
inline std::vector<Reglage> reglagesDepart (int mode)
{
    static const char* const modes[] = { "0", "1", "2", "3" };
    return { { "mode", modes[mode] }, { "sync", "1" }, { "note", "5" } };
}

/** A jumping case changes its settings at these times: everything else at once, free
    running; then the next mode (a crossfade) synced to another division; then its own mode
    back while the transport loops back. */
struct Etape
{
    double temps;   // seconds
    std::vector<Reglage> reglages;
    bool boucle;
};

inline std::vector<Etape> etapes (int mode)
{
    static const char* const modes[] = { "0", "1", "2", "3" };
    return { { 0.3,
               { { "sync", "0" }, { "rate", "2.5" }, { "depth", "90" }, { "feedback", "-70" }, { "voix", "4" },
                 { "detune", "40" }, { "delaiChorus", "18" }, { "delaiDoubler", "30" }, { "largeur", "30" },
                 { "coupeHaut", "5000" }, { "coupeBas", "200" }, { "mix", "80" }, { "sortie", "3" } },
               false },
             { 0.55, { { "mode", modes[(mode + 1) % 4] }, { "sync", "1" }, { "note", "3" } }, false },
             { 0.75, { { "mode", modes[mode] } }, true } };
}

/** The input: a chord of sines over deterministic noise, the right channel its own. */
inline std::vector<float> entree (double frequence, int canal)
{
    const auto n = (size_t) (duree * frequence);
    std::vector<float> x (n);
    uint32_t etat = canal == 0 ? 12345u : 67890u;
    const double pi = 3.141592653589793;
    for (size_t i = 0; i < n; ++i)
    {
        etat = etat * 1664525u + 1013904223u;
        const double bruit = (etat >> 8) * (2.0 / 16777216.0) - 1.0;
        const double t = (double) i / frequence;
        const double accord = 0.3 * std::sin (2.0 * pi * 220.0 * t + canal) + 0.2 * std::sin (2.0 * pi * 331.0 * t)
                              + 0.1 * std::sin (2.0 * pi * 1870.0 * t);
        x[i] = (float) (accord + 0.1 * bruit);
    }
    return x;
}
} // namespace empreintes
