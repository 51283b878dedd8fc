#pragma once

#include <juce_graphics/juce_graphics.h>

/** The maker's logo: two bar marks filled with a two-colour gradient, then the wordmark.
    Message thread (drawing); cheminsLogo from any thread. */

/** The three outlines, parsed from the embedded SVG path data on first use and kept
    until the process ends. An outline that does not parse is an empty path. */
struct CheminsLogo
{
    juce::Path marqueA;   // first bar mark, design space 4.5..95.5 x 10..90 around 50
    juce::Path marqueB;   // second bar mark, same space
    juce::Path mot;       // wordmark in font units: baseline 0, ink x 73..4962, y -816..16
};

/** The outlines, built once per process (safe under concurrent first calls). */
const CheminsLogo& cheminsLogo();

/** Design units to pixels for the bar marks at a logo size. */
[[nodiscard]] inline float echelleMarque (float taille) noexcept
{
    return taille * 1.5f / 80.0f;
}

/** The logo's width in pixels at a size: the marks, the gap and the wordmark's ink. */
[[nodiscard]] inline float largeurLogo (float taille) noexcept
{
    return 1.5f * taille / 80.0f * 91.0f + 0.35f * taille + taille / 750.0f * 4889.0f;
}

/** The two bar marks under a transformation: the first at opacite x 0.38, the second at
    opacite, both with the gradient from debut (bottom left) to fin (top right). */
void dessinerMarqueLogo (juce::Graphics& g, const juce::AffineTransform& transformation, float opacite,
                         juce::Colour debut, juce::Colour fin);

/** Draws the logo with its left edge at ancre.x and its vertical centre at ancre.y;
    returns its bounds, which do not depend on the outlines. */
juce::Rectangle<float> dessinerLogo (juce::Graphics& g, juce::Point<float> ancre, float taille,
                                     juce::Colour couleurMot, float opacite, juce::Colour debut, juce::Colour fin);
