#pragma once

#include "core/engine/Avx2.h"

#include <cmath>

/** 0 when |x| is below 1e-30, else x (a NaN stays NaN). Every recursive state of the engine
    goes through it, so a decaying tail reaches exact zero whatever the FPU's denormal mode. */
[[nodiscard]] SIRVANE_EN_LIGNE double ecraserDenormal (double x) noexcept
{
    return std::abs (x) < 1.0e-30 ? 0.0 : x;
}
