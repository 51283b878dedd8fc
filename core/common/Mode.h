#pragma once

#include <cstdint>

/** The four modes, in the order of the "mode" parameter's choices. */
enum class Mode : int32_t
{
    chorus,
    flanger,
    phaser,
    doubler
};

inline constexpr int nombreModes = 4;

/** The mode's place in per-mode arrays and in the "mode" parameter. */
[[nodiscard]] constexpr int indice (Mode mode) noexcept
{
    return static_cast<int> (mode);
}

/** The mode at a place, clamped to the four (a value from outside is never trusted). */
[[nodiscard]] constexpr Mode modeDIndice (int i) noexcept
{
    return static_cast<Mode> (i < 0 ? 0 : (i > 3 ? 3 : i));
}

/** The mode itself when it is one of the four, else the nearest. */
[[nodiscard]] constexpr Mode bornerMode (Mode mode) noexcept
{
    return modeDIndice (indice (mode));
}
