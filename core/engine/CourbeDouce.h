#pragma once

/** The smoothstep (3 - 2x) x², 0..1, that shapes the crossfade between modes. */
[[nodiscard]] inline double courbeDouce (double x) noexcept
{
    return (3.0 - 2.0 * x) * (x * x);
}

/** The crossfade weights of the four modes from their ramps 0..1: each ramp through the
    curve, normalised to a sum of 1; with every ramp at 0, the Chorus alone. */
inline void poidsDesModes (const double* rampes, double* poids) noexcept
{
    double w[4], somme = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        w[i] = courbeDouce (rampes[i]);
        somme += w[i];
    }
    for (int i = 0; i < 4; ++i)
        poids[i] = somme > 0.0 ? w[i] / somme : (i == 0 ? 1.0 : 0.0);
}
