#pragma once

// Pictures compared with the reviewed references in tests/reference/. With
// SIRVANE_ECRIRE_REFERENCES=1 the references are written instead (look at them before
// committing). Every render is also written to a folder beside the test binary.

#include "core/common/Utf8.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** The reviewed references: the build names the source tree's folder, so a binary run from
    anywhere finds them. */
inline juce::File dossierReferences()
{
    return juce::File (utf8 (SIRVANE_DOSSIER_REFERENCES));
}

/** A folder beside the test binary for the renders of one suite. */
inline juce::File dossierRendus (const char* nom)
{
    auto d = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (nom);
    d.createDirectory();
    return d;
}

inline bool ecrirePng (const juce::Image& image, const juce::File& fichier)
{
    fichier.deleteFile();
    juce::FileOutputStream sortie (fichier);
    juce::PNGImageFormat png;
    return sortie.openedOk() && png.writeImageToStream (image, sortie);
}

/** How far a render is from its reference: the mean difference per channel, and the count
    of pixels of which a channel moved by more than 40 (text or a shape that changed). */
struct Ecart
{
    double moyen = 0.0;
    int pixelsForts = 0;
};

inline Ecart comparer (const juce::Image& a, const juce::Image& b)
{
    Ecart e;
    double somme = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d[] = { std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                              std::abs (p.getBlue() - q.getBlue()) };
            somme += d[0] + d[1] + d[2];
            if (juce::jmax (d[0], d[1], d[2]) > 40)
                ++e.pixelsForts;
        }
    e.moyen = somme / (3.0 * a.getWidth() * a.getHeight());
    return e;
}

/** Writes the render into `rendus`, then compares it with its reference (or writes the
    reference): a mean difference under 1 and at most `pixelsFortsMax` strong pixels. */
inline void verifierReference (const juce::Image& rendu, const juce::String& nom, const juce::File& rendus,
                               int pixelsFortsMax)
{
    ASSERT_TRUE (ecrirePng (rendu, rendus.getChildFile (nom + ".png")));
    const auto dossier = dossierReferences();
    const auto reference = dossier.getChildFile (nom + ".png");
    const auto* ecrire = std::getenv ("SIRVANE_ECRIRE_REFERENCES");
    if (ecrire != nullptr && juce::String (ecrire) == "1")
    {
        dossier.createDirectory();
        ASSERT_TRUE (ecrirePng (rendu, reference));
        return;
    }
    ASSERT_TRUE (reference.existsAsFile()) << reference.getFullPathName();
    const auto attendu = juce::ImageFileFormat::loadFrom (reference);
    ASSERT_EQ (attendu.getBounds(), rendu.getBounds()) << nom;
    const auto e = comparer (rendu, attendu);
    EXPECT_LT (e.moyen, 1.0) << nom;
    EXPECT_LE (e.pixelsForts, pixelsFortsMax) << nom << ": see " << rendus.getFullPathName();
}
