#pragma once

#include <algorithm>
#include <cmath>

namespace vantrel::autoreglage
{
/** One second-order section of the analysis filters: coefficients, then the state of the
    transposed direct form II. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};

/** Butterworth-style section, type 0 high-pass or 1 low-pass, cutoff limited to 0.45 x fs. */
[[nodiscard]] inline Biquad biquadConcevoir (int type, double fc, double fs, double q) noexcept
{
    const double k = std::tan (3.14159265358979323846 * std::min (fc, 0.45 * fs) / fs);
    const double norme = 1.0 + k / q + k * k;
    Biquad section;
    if (type == 0)
    {
        section.b0 = 1.0 / norme;
        section.b1 = -2.0 / norme;
    }
    else
    {
        section.b0 = k * k / norme;
        section.b1 = 2.0 * k * k / norme;
    }
    section.b2 = section.b0;
    section.a1 = (2.0 * k * k - 2.0) / norme;
    section.a2 = (k * k - k / q + 1.0) / norme;
    return section;
}

/** One sample through the section; the new s1 uses the old s2. */
[[nodiscard]] inline double biquadPas (Biquad& section, double x) noexcept
{
    const double y = section.b0 * x + section.s1;
    const double s2Avant = section.s2;
    section.s2 = section.b2 * x - section.a2 * y;
    section.s1 = section.b1 * x - section.a1 * y + s2Avant;
    return y;
}
} // namespace vantrel::autoreglage
