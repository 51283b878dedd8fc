#pragma once

#include "core/common/Utf8.h"
#include "editor/PaletteTheme.h"

#include <cmath>

/** The colour of a voice at pan v (-1 left .. +1 right): the left accent or the right
    accent, pulled toward neutre as the pan nears the centre; neutre within +-0.05 and for NaN. */
[[nodiscard]] inline juce::Colour couleurBipolaire (double v) noexcept
{
    const auto& p = palette();
    if (v < -0.05)
        return p.accent.interpolatedWith (p.neutre, 0.6f * (float) juce::jlimit (0.0, 1.0, v + 1.0));
    if (v > 0.05)
        return p.accentDroite.interpolatedWith (p.neutre, 0.6f * (float) juce::jlimit (0.0, 1.0, 1.0 - v));
    return p.neutre;
}

/** The point at angle a (radians, 0 up, clockwise on screen) and radius r around the centre. */
[[nodiscard]] inline juce::Point<float> pointSurCercle (juce::Point<float> centre, float a, float r) noexcept
{
    return { centre.x + r * std::sin (a), centre.y - r * std::cos (a) };
}
