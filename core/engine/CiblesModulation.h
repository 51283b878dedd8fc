#pragma once

#include <cmath>
#include <cstdint>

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

/** One bit per smoothed setting, in the order of CiblesModulation. */
namespace champs
{
inline constexpr uint32_t frequence = 1u << 0, profondeur = 1u << 1, reinjection = 1u << 2, desaccord = 1u << 3,
                          retardChorus = 1u << 4, retardDoubler = 1u << 5, largeur = 1u << 6,
                          log2CoupeHaut = 1u << 7, log2CoupeBas = 1u << 8, melange = 1u << 9, gainSortie = 1u << 10;
inline constexpr uint32_t voixActive (int i) noexcept { return 1u << (11 + i); }
inline constexpr uint32_t panVoix (int i) noexcept { return 1u << (15 + i); }
inline constexpr uint32_t rampeMode (int i) noexcept { return 1u << (19 + i); }
inline constexpr uint32_t voix = 0xFu << 11, pans = 0xFu << 15, rampes = 0xFu << 19, tous = (1u << 23) - 1u;

/** Setting k (a bit index above) of a CiblesModulation. */
[[nodiscard]] inline double& champ (CiblesModulation& c, int k) noexcept
{
    static constexpr double CiblesModulation::*scalaires[11] = {
        &CiblesModulation::frequence,     &CiblesModulation::profondeur,    &CiblesModulation::reinjection,
        &CiblesModulation::desaccord,     &CiblesModulation::retardChorus,  &CiblesModulation::retardDoubler,
        &CiblesModulation::largeur,       &CiblesModulation::log2CoupeHaut, &CiblesModulation::log2CoupeBas,
        &CiblesModulation::melange,       &CiblesModulation::gainSortie
    };
    if (k < 11)
        return c.*scalaires[k];
    if (k < 15)
        return c.voixActive[k - 11];
    if (k < 19)
        return c.panVoix[k - 15];
    return c.rampeMode[k - 19];
}

/** The index of the lowest set bit of m (m not 0). */
[[nodiscard]] inline int premierBit (uint32_t m) noexcept
{
#if defined(__GNUC__)
    return __builtin_ctz (m);
#else
    int k = 0;
    while ((m & 1u) == 0)
    {
        m >>= 1;
        ++k;
    }
    return k;
#endif
}

/** Both stages hold the target itself (the same double, sign of zero included): a
    smoothing step would leave them as they are. */
[[nodiscard]] inline bool arrive (double courante, double intermediaire, double cible) noexcept
{
    return courante == cible && intermediaire == cible && std::signbit (courante) == std::signbit (cible)
           && std::signbit (intermediaire) == std::signbit (cible);
}

/** The settings whose stages are not yet at their targets. */
[[nodiscard]] inline uint32_t enMouvement (const CiblesModulation& a, const CiblesModulation& b,
                                           const CiblesModulation& t) noexcept
{
    uint32_t m = 0;
    auto noter = [&m] (uint32_t bit, double x, double y, double z)
    {
        if (! arrive (x, y, z))
            m |= bit;
    };
    noter (frequence, a.frequence, b.frequence, t.frequence);
    noter (profondeur, a.profondeur, b.profondeur, t.profondeur);
    noter (reinjection, a.reinjection, b.reinjection, t.reinjection);
    noter (desaccord, a.desaccord, b.desaccord, t.desaccord);
    noter (retardChorus, a.retardChorus, b.retardChorus, t.retardChorus);
    noter (retardDoubler, a.retardDoubler, b.retardDoubler, t.retardDoubler);
    noter (largeur, a.largeur, b.largeur, t.largeur);
    noter (log2CoupeHaut, a.log2CoupeHaut, b.log2CoupeHaut, t.log2CoupeHaut);
    noter (log2CoupeBas, a.log2CoupeBas, b.log2CoupeBas, t.log2CoupeBas);
    noter (melange, a.melange, b.melange, t.melange);
    noter (gainSortie, a.gainSortie, b.gainSortie, t.gainSortie);
    for (int i = 0; i < 4; ++i)
    {
        noter (voixActive (i), a.voixActive[i], b.voixActive[i], t.voixActive[i]);
        noter (panVoix (i), a.panVoix[i], b.panVoix[i], t.panVoix[i]);
        noter (rampeMode (i), a.rampeMode[i], b.rampeMode[i], t.rampeMode[i]);
    }
    return m;
}
} // namespace champs
