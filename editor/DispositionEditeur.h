#pragma once

#include "editor/CacheFond.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The twelve knobs of the window, in the order the window declares and adds them. */
enum class IndexBouton : int
{
    mix, rate, depth, feedback, voix, detune, delaiChorus, delaiDoubler, largeur, coupeHaut, coupeBas, sortie
};
inline constexpr int nombreBoutons = 12;

/** The five layout zones of a window of width w and height h. */
struct ZonesEditeur
{
    juce::Rectangle<int> entete, modes, ecran, son, pied;
};

[[nodiscard]] inline ZonesEditeur zonesEditeur (int w, int h) noexcept
{
    juce::ignoreUnused (h);
    return { { 16, 12, w - 32, 36 },
             { 16, 56, w - 32, 60 },
             { 16, 124, w - 32, 230 },
             { 16, 364, w - 32, 300 },
             { 22, 670, w - 44, 18 } };
}

/** The AUTO button, right-aligned and vertically centred in the header. */
[[nodiscard]] inline juce::Rectangle<int> bornesBoutonAuto (juce::Rectangle<int> entete) noexcept
{
    return { entete.getX() + entete.getWidth() - 196, entete.getY() + entete.getHeight() / 2 - 16, 196, 32 };
}

/** The large MIX knob, left of the sound card's divider; shown in every mode. */
[[nodiscard]] inline juce::Rectangle<int> bornesBoutonMix (juce::Rectangle<int> son) noexcept
{
    return { son.getX() + 24, son.getY() + 28, 226, 236 };
}

/** Knob i of a row of n, centred in the strip right of the sound card's divider. */
[[nodiscard]] inline juce::Rectangle<int> bornesDansRangee (juce::Rectangle<int> son, int n, int i, int y) noexcept
{
    const auto x0 = son.getX() + 300 + ((son.getWidth() - 316) - 160 * n) / 2;
    return { x0 + 160 * i, y, 160, 128 };
}

/** The sync pill, under the rate knob's value. */
[[nodiscard]] inline juce::Rectangle<int> bornesSynchro (juce::Rectangle<int> boutonRate,
                                                          juce::Rectangle<int> son) noexcept
{
    return { boutonRate.getX() + 18, son.getY() + 138, 124, 20 };
}

/** The knob rows of one mode (up to four knobs each). */
struct RangeesMode
{
    std::array<IndexBouton, 4> rangee1;
    int taille1;
    std::array<IndexBouton, 4> rangee2;
    int taille2;
};

/** The knobs each mode shows besides MIX; mode clamped to 0..3. */
[[nodiscard]] inline const RangeesMode& rangeesMode (int mode) noexcept
{
    using B = IndexBouton;
    static constexpr RangeesMode rangees[] = {
        { { B::rate, B::depth, B::voix, B::delaiChorus }, 4, { B::largeur, B::coupeHaut, B::coupeBas, B::sortie }, 4 },
        { { B::rate, B::depth, B::feedback, B::mix }, 3, { B::largeur, B::sortie, B::mix, B::mix }, 2 },
        { { B::rate, B::depth, B::feedback, B::mix }, 3, { B::largeur, B::sortie, B::mix, B::mix }, 2 },
        { { B::voix, B::detune, B::delaiDoubler, B::mix }, 3, { B::largeur, B::coupeHaut, B::coupeBas, B::sortie }, 4 },
    };
    return rangees[juce::jlimit (0, 3, mode)];
}

/** The cards whose shadows the backdrop bakes in: the four mode cells, the display, the
    sound card and the AUTO button, in that order. */
[[nodiscard]] inline std::array<CarteOmbre, 7> cartesOmbre (const ZonesEditeur& zones,
                                                            juce::Rectangle<int> boutonAuto) noexcept
{
    const auto& m = zones.modes;
    const auto c = (float) (m.getWidth() - 30) * 0.25f;
    const auto carte = [] (juce::Rectangle<int> r, float rayon) {
        return CarteOmbre { (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight(), rayon };
    };
    std::array<CarteOmbre, 7> cartes {};
    for (int i = 0; i < 4; ++i)
        cartes[(size_t) i] = { (float) m.getX() + (float) i * (c + 10.0f), (float) m.getY(), c,
                               (float) m.getHeight(), 9.0f };
    cartes[4] = carte (zones.ecran, 10.0f);
    cartes[5] = carte (zones.son, 10.0f);
    cartes[6] = carte (boutonAuto, 7.0f);
    return cartes;
}
