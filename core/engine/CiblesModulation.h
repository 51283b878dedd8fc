#pragma once

#include <cmath>

/** The 23 smoothed settings of the engine. It holds three of them: the targets, the first
    smoothing stage and the second, which the sample loops read. */
struct CiblesModulation
{
    double frequence = 0.8;       // LFO rate, Hz
    double profondeur = 0.5;      // 0..1
    double reinjection = 0.5;     // -0.95..0.95
    double desaccord = 12.0;      // cents, 0..50
    double retardChorus = 0.0;    // samples
    double retardDoubler = 0.0;   // samples
    double largeur = 1.0;         // 0..1
    double log2CoupeHaut = 0.0;   // log2 of Hz
    double log2CoupeBas = 0.0;    // log2 of Hz
    double melange = 0.5;         // 0..1
    double gainSortie = 1.0;      // linear
    double voixActive[4] = { 1.0, 1.0, 0.0, 0.0 };
    double panVoix[4] = { -1.0, 1.0, 0.0, 0.0 };
    double rampeMode[4] = { 1.0, 0.0, 0.0, 0.0 };   // index = mode
};

/** All 23 values exactly equal (a NaN is never equal). */
[[nodiscard]] inline bool memesCibles (const CiblesModulation& a, const CiblesModulation& b) noexcept
{
    bool egales = a.frequence == b.frequence && a.profondeur == b.profondeur && a.reinjection == b.reinjection
                  && a.desaccord == b.desaccord && a.retardChorus == b.retardChorus
                  && a.retardDoubler == b.retardDoubler && a.largeur == b.largeur
                  && a.log2CoupeHaut == b.log2CoupeHaut && a.log2CoupeBas == b.log2CoupeBas
                  && a.melange == b.melange && a.gainSortie == b.gainSortie;
    for (int i = 0; i < 4; ++i)
        egales = egales && a.voixActive[i] == b.voixActive[i] && a.panVoix[i] == b.panVoix[i]
                 && a.rampeMode[i] == b.rampeMode[i];
    return egales;
}

/** One step of a two-stage one-pole glide: the first stage B toward the target T, the
    second A toward B; each snaps to its goal once within 1e-7, A only after B has arrived. */
inline void lisserDeux (double& a, double& b, double t, double coefficient) noexcept
{
    b += (t - b) * coefficient;
    if (std::abs (t - b) < 1.0e-7)
        b = t;
    a += (b - a) * coefficient;
    if (b == t && std::abs (t - a) < 1.0e-7)
        a = t;
}
