#pragma once

#include <array>

/** The fixed voice tables of the chorus and the doubler; the editor's display draws the
    voices from the same tables. */

/** Each doubler voice's delay as a ratio of the doubler delay. */
inline constexpr std::array<double, 4> rapportsDoubler { 0.62, 1.0, 0.81, 0.71 };

/** Each chorus voice's centre delay offset, relative to the chorus delay. */
inline constexpr std::array<double, 4> variationsChorus { 0.0, 0.07, -0.14, 0.19 };

/** Each chorus voice's LFO phase offset, in cycles. */
inline constexpr std::array<double, 4> phasesChorus { 0.0, 0.5, 0.25, 0.75 };
