// JUCE's JPEG and PNG codecs as this build links them (on Windows, the libjpeg-turbo and
// libpng cross-built for the module): pictures survive a round trip, bad JPEG data fails cleanly.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
juce::Image degrade (juce::Image::PixelFormat format)
{
    juce::Image image (format, 96, 64, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 4),
                                                  (juce::uint8) (255 - x - y),
                                                  (juce::uint8) (format == juce::Image::ARGB ? 128 + y : 255)));
    return image;
}

juce::MemoryBlock encoder (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream flux;
    EXPECT_TRUE (format.writeImageToStream (image, flux));
    return flux.getMemoryBlock();
}

/** Largest difference of a channel between two pictures of the same size. */
int ecartMax (const juce::Image& a, const juce::Image& b)
{
    int ecart = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            ecart = std::max ({ ecart, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return ecart;
}
} // namespace

TEST (Decodeurs, AllerRetour)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    struct Cas
    {
        juce::ImageFileFormat& format;
        juce::Image::PixelFormat pixels;
        const char* signature;
        int ecartPermis;
    };
    // Premultiplied pixels on both sides round half-transparent channels by up to two steps;
    // an opaque PNG comes back exact.
    const Cas cas[] = { { png, juce::Image::ARGB, "\x89PNG", 2 },
                        { png, juce::Image::RGB, "\x89PNG", 0 },
                        { jpeg, juce::Image::RGB, "\xFF\xD8\xFF", 12 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.format.getFormatName() + (c.pixels == juce::Image::ARGB ? " ARGB" : " RGB"));
        const auto image = degrade (c.pixels);
        const auto donnees = encoder (c.format, image);
        const auto longueur = std::strlen (c.signature);
        ASSERT_GT (donnees.getSize(), longueur);
        EXPECT_EQ (std::memcmp (donnees.getData(), c.signature, longueur), 0);

        const auto lue = juce::ImageFileFormat::loadFrom (donnees.getData(), donnees.getSize());
        ASSERT_TRUE (lue.isValid());
        ASSERT_EQ (lue.getBounds(), image.getBounds());
        EXPECT_EQ (lue.hasAlphaChannel(), c.pixels == juce::Image::ARGB);
        EXPECT_LE (ecartMax (lue, image), c.ecartPermis);
    }
}

// JUCE 7.0.5 cannot recover from a broken PNG when libpng is the system's (its error
// callback returns into a dead setjmp): only the JPEG path is exercised with bad data.
TEST (Decodeurs, JpegTronqueOuFauxSansPlantage)
{
    juce::JPEGImageFormat jpeg;
    const auto donnees = encoder (jpeg, degrade (juce::Image::RGB));

    // Cut inside the compressed data: either a partial picture or none, never a crash.
    const auto image = juce::ImageFileFormat::loadFrom (donnees.getData(), donnees.getSize() / 2);
    if (image.isValid())
    {
        EXPECT_EQ (image.getWidth(), 96);
    }
    const char bruit[] = "\xFF\xD8\xFF\xE0 not a picture at all";
    EXPECT_FALSE (juce::ImageFileFormat::loadFrom (bruit, sizeof (bruit)).isValid());
}
