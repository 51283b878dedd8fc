#include "editor/Logo.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

TEST (LogoEditeur, CheminsAnalysesUneFoisPourTous)
{
    // concurrent first calls get the one record
    std::vector<std::future<const CheminsLogo*>> appels;
    for (int i = 0; i < 4; ++i)
        appels.push_back (std::async (std::launch::async, [] { return &cheminsLogo(); }));
    for (auto& a : appels)
        EXPECT_EQ (a.get(), &cheminsLogo());

    const auto& c = cheminsLogo();
    ASSERT_FALSE (c.marqueA.isEmpty());
    ASSERT_FALSE (c.marqueB.isEmpty());
    ASSERT_FALSE (c.mot.isEmpty());
}

TEST (LogoEditeur, CheminsDansLeursConventions)
{
    const auto& c = cheminsLogo();
    const auto marques = c.marqueA.getBounds().getUnion (c.marqueB.getBounds());
    EXPECT_NEAR (marques.getX(), 4.5f, 0.01f);
    EXPECT_NEAR (marques.getRight(), 95.5f, 0.01f);
    EXPECT_NEAR (marques.getY(), 10.0f, 0.01f);
    EXPECT_NEAR (marques.getBottom(), 90.0f, 0.01f);
    EXPECT_LT (c.marqueA.getBounds().getRight(), c.marqueB.getBounds().getX());   // side by side

    const auto mot = c.mot.getBounds();
    EXPECT_NEAR (mot.getX(), 73.0f, 0.5f);
    EXPECT_NEAR (mot.getWidth(), 4889.0f, 0.5f);
    EXPECT_NEAR (mot.getY(), -816.0f, 0.5f);
    EXPECT_NEAR (mot.getBottom(), 16.0f, 0.5f);
}

TEST (LogoEditeur, LargeurEtEchelle)
{
    EXPECT_FLOAT_EQ (echelleMarque (15.0f), 0.28125f);
    EXPECT_NEAR (largeurLogo (15.0f), 128.62375f, 1.0e-4f);

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    const auto bornes = dessinerLogo (g, { 16.0f, 30.0f }, 15.0f, juce::Colours::white, 1.0f,
                                      juce::Colours::green, juce::Colours::blue);
    EXPECT_FLOAT_EQ (bornes.getX(), 16.0f);
    EXPECT_NEAR (bornes.getWidth(), largeurLogo (15.0f), 1.0e-4f);
    EXPECT_FLOAT_EQ (bornes.getY(), 18.75f);
    EXPECT_FLOAT_EQ (bornes.getBottom(), 41.25f);
}

namespace
{
// The highest alpha inside a region: full coverage there gives the fill's own alpha.
int alphaMax (const juce::Image& image, juce::Rectangle<int> zone)
{
    int m = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
    return m;
}

struct Rendu
{
    juce::Image image { juce::Image::ARGB, 1400, 320, true };
    juce::Rectangle<float> bornes;
};

// A large logo on transparency, so that whole pixels lie inside each shape.
Rendu rendre (juce::Colour mot, float opacite)
{
    Rendu r;
    juce::Graphics g (r.image);
    r.bornes = dessinerLogo (g, { 10.0f, 160.0f }, 150.0f, mot, opacite, juce::Colours::white, juce::Colours::white);
    return r;
}
} // namespace

TEST (LogoEditeur, OpacitesDesMarquesEtDuMot)
{
    const auto r = rendre (juce::Colours::white, 0.5f);
    const auto e = echelleMarque (150.0f);
    const auto& c = cheminsLogo();
    const auto transfo = juce::AffineTransform::scale (e).translated (10.0f - 4.5f * e, 160.0f - 50.0f * e);
    const auto zoneA = c.marqueA.getBounds().transformedBy (transfo).toNearestIntEdges();
    const auto zoneB = c.marqueB.getBounds().transformedBy (transfo).toNearestIntEdges();
    const auto zoneMot = juce::Rectangle<int> (zoneB.getRight() + 20, 0, 1400 - zoneB.getRight() - 20, 320);

    EXPECT_EQ (alphaMax (r.image, zoneMot), 128);           // 127.5 to even
    EXPECT_NEAR (alphaMax (r.image, zoneA), 48, 1);          // 0.19 x 255
    EXPECT_NEAR (alphaMax (r.image, zoneB), 128, 1);         // 0.5 x 255

    // a wordmark colour already translucent keeps its share: 0x80 x 0.5
    const auto translucide = rendre (juce::Colours::white.withAlpha ((juce::uint8) 0x80), 0.5f);
    EXPECT_EQ (alphaMax (translucide.image, zoneMot), 64);
}

TEST (LogoEditeur, ClipVideNeDessineRien)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    g.reduceClipRegion (juce::Rectangle<int>());
    const auto bornes = dessinerLogo (g, { 16.0f, 30.0f }, 15.0f, juce::Colours::white, 1.0f,
                                      juce::Colours::green, juce::Colours::blue);
    EXPECT_NEAR (bornes.getWidth(), largeurLogo (15.0f), 1.0e-4f);
    EXPECT_EQ (alphaMax (image, image.getBounds()), 0);
}
