// JUCE's JPEG and PNG codecs as this build links them (on Windows, the libjpeg-turbo and
// libpng cross-built for the module): pictures survive a round trip, bad JPEG data fails cleanly.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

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

TEST (Decodeurs, PngSansPerte)
{
    juce::PNGImageFormat png;
    const auto image = degrade (juce::Image::ARGB);
    const auto donnees = encoder (png, image);
    ASSERT_GT (donnees.getSize(), 8u);
    EXPECT_EQ (std::memcmp (donnees.getData(), "\x89PNG", 4), 0);

    const auto lue = juce::ImageFileFormat::loadFrom (donnees.getData(), donnees.getSize());
    ASSERT_TRUE (lue.isValid());
    ASSERT_EQ (lue.getBounds(), image.getBounds());
    EXPECT_TRUE (lue.hasAlphaChannel());
    // Both sides keep premultiplied pixels: half-transparent channels round by up to two steps.
    EXPECT_LE (ecartMax (lue, image), 2);
    const auto opaque = degrade (juce::Image::RGB);
    const auto donneesOpaques = encoder (png, opaque);
    EXPECT_EQ (ecartMax (juce::ImageFileFormat::loadFrom (donneesOpaques.getData(), donneesOpaques.getSize()), opaque), 0);
}

TEST (Decodeurs, JpegFidele)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    const auto image = degrade (juce::Image::RGB);
    const auto donnees = encoder (jpeg, image);
    ASSERT_GT (donnees.getSize(), 3u);
    EXPECT_EQ (std::memcmp (donnees.getData(), "\xFF\xD8\xFF", 3), 0);

    const auto lue = juce::ImageFileFormat::loadFrom (donnees.getData(), donnees.getSize());
    ASSERT_TRUE (lue.isValid());
    ASSERT_EQ (lue.getBounds(), image.getBounds());
    EXPECT_LE (ecartMax (lue, image), 12);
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
