#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstddef>
#include <vector>

/** A card whose soft shadow is baked into the backdrop: bounds in window coordinates and
    corner radius. */
struct CarteOmbre
{
    float x = 0.0f, y = 0.0f, largeur = 0.0f, hauteur = 0.0f, rayon = 0.0f;

    bool operator== (const CarteOmbre& o) const noexcept
    {
        return x == o.x && y == o.y && largeur == o.largeur && hauteur == o.hauteur && rayon == o.rayon;
    }
};

/** The framework's drop shadow of a path (juce::DropShadow::drawForPath), pixel for pixel,
    for a fraction of its cost on a long rounded card: the blur runs on the mask with its
    uniform middle bands cut short, and its result is stretched back. */
void dessinerOmbreCarte (juce::Graphics& g, const juce::DropShadow& ombre, const juce::Path& chemin);

/** The window's backdrop: the embedded picture, decoded once, and the picture rendered at
    the window's pixel size with the card shadows baked in.
    Threads: message thread only (painting and layout). */
class CacheFond
{
public:
    /** The embedded picture's bytes, which outlive the cache; decoded at the next render. */
    void definirJpeg (const void* donnees, std::size_t taille) noexcept
    {
        jpeg = donnees;
        tailleJpeg = taille;
    }

    /** True when imageRendue can be copied as it is for a window of wp x hp pixels. */
    bool estValide (int wp, int hp) const noexcept
    {
        return imageRendue.isValid() && imageRendue.getWidth() == wp && imageRendue.getHeight() == hp;
    }

    /** Takes the cards of a new layout; the rendered image goes only when they moved, so a
        layout that changes nothing but the knobs (a mode change) keeps it. */
    void prendreCartes (const CarteOmbre* debut, const CarteOmbre* fin)
    {
        if (! std::equal (debut, fin, cartes.begin(), cartes.end()))
        {
            cartes.assign (debut, fin);
            imageRendue = {};
        }
    }

    /** Renders imageRendue at wp x hp pixels for a scale s (physical pixels per window
        pixel): the picture covering the image, then the shadows of the cards. Decodes the
        picture first when it is not yet decoded; a picture that does not decode leaves a
        plain dark colour under the shadows, and is tried again at the next render. */
    void rendre (int wp, int hp, float s);

    /** Lets the decoded picture go, so that the next render decodes it again (for the
        benchmarks' cold case). */
    void oublierImageChargee() noexcept { imageChargee = {}; }

    // Queries
    [[nodiscard]] const juce::Image& rendue() const noexcept { return imageRendue; }
    [[nodiscard]] const juce::Image& chargee() const noexcept { return imageChargee; }
    [[nodiscard]] const std::vector<CarteOmbre>& cartesPrises() const noexcept { return cartes; }
    [[nodiscard]] const void* donneesJpeg() const noexcept { return jpeg; }
    [[nodiscard]] std::size_t octetsJpeg() const noexcept { return tailleJpeg; }

private:
    const void* jpeg = nullptr;
    std::size_t tailleJpeg = 0;
    juce::Image imageChargee;
    juce::Image imageRendue;
    std::vector<CarteOmbre> cartes;
};
