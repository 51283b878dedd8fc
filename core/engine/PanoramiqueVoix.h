#pragma once

/** Pan of voice `voix` among `nombre` voices (clamped to 1..4), -1 full left .. +1 full
    right; 0 for a single voice or an index outside the count. The engine scales it by the width. */
[[nodiscard]] inline double panoramiqueVoix (int voix, int nombre) noexcept
{
    static constexpr double pans[5][4] = {
        { 0.0, 0.0, 0.0, 0.0 },
        { 0.0, 0.0, 0.0, 0.0 },
        { -1.0, 1.0, 0.0, 0.0 },
        { -1.0, 1.0, 0.0, 0.0 },
        { -1.0, 1.0, -1.0 / 3.0, 1.0 / 3.0 },
    };

    const int n = nombre < 1 ? 1 : (nombre > 4 ? 4 : nombre);
    if (voix < 0 || voix >= n)
        return 0.0;
    return pans[n][voix];
}
