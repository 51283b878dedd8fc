#pragma once

/** The smoothstep (3 - 2x) x², 0..1, that shapes the crossfade between modes. */
[[nodiscard]] inline double courbeDouce (double x) noexcept
{
    return (3.0 - 2.0 * x) * (x * x);
}
