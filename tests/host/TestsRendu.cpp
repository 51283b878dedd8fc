// A render through the hosted bundle: finite, at a sane level, and the same from two instances.
#include "Bundle.h"

#include <cmath>

namespace
{
// Prepares at 48 kHz with 512-sample blocks and renders the whole input through hote::rendre at
// that same rate and block size. It then releases resources, so each call leaves the instance
// unprepared and the second instance's render starts from the same point as the first's.
juce::AudioBuffer<float> rendrePhrase (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& entree)
{
    instance.prepareToPlay (48000.0, 512);
    auto sortie = hote::rendre (instance, entree, 48000.0, 512, {});
    instance.releaseResources();
    return sortie;
}
} // namespace

TEST (Rendu, FiniEtReproductible)
{
    const auto entree = hote::phraseDemo (48000.0, 1.0);
    auto a = chargerBundle(), b = chargerBundle();
    ASSERT_NE (a.instance, nullptr);
    ASSERT_NE (b.instance, nullptr);
    // Both instances get the same stereo bus layout, Phaser mode and feedback at 70, so any
    // difference between their outputs comes from the instances themselves.
    for (auto* g : { &a, &b })
    {
        ASSERT_TRUE (hote::disposerBus (*g->instance, 2));
        ASSERT_TRUE (hote::reglerTexte (*g->instance, "mode", "Phaser"));
        ASSERT_TRUE (hote::reglerTexte (*g->instance, "feedback", "70"));
    }

    const auto sortieA = rendrePhrase (*a.instance, entree);
    const auto sortieB = rendrePhrase (*b.instance, entree);
    ASSERT_EQ (sortieA.getNumChannels(), 2);
    ASSERT_EQ (sortieA.getNumSamples(), entree.getNumSamples());

    int nonFinis = 0, differents = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sortieA.getNumSamples(); ++i)
        {
            nonFinis += std::isfinite (sortieA.getSample (c, i)) ? 0 : 1;
            // Exact float equality, with no tolerance: the same settings and input must give
            // bit-identical samples on every channel.
            differents += sortieA.getSample (c, i) == sortieB.getSample (c, i) ? 0 : 1;
        }
    EXPECT_EQ (nonFinis, 0);
    EXPECT_EQ (differents, 0) << "two instances with the same settings render differently";

    const auto niveauEntree = hote::mesurer (entree), niveauSortie = hote::mesurer (sortieA);
    // The output's RMS may sit at most 20 dB under the input's, and its peak must stay below 12
    // dB.
    EXPECT_GT (niveauSortie.rmsDb, niveauEntree.rmsDb - 20.0);
    EXPECT_LT (niveauSortie.creteDb, 12.0);
}
