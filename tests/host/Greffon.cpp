// The plug-in through JUCE's VST 3 hosting, as a host sees it: identity, the fifteen
// parameters, a render and the saved state.
#include "Bundle.h"

#include <cmath>

namespace
{
// One expected parameter: its ID, the name and unit label a host shows, and its default value as
// displayed text.
struct ParametreAttendu
{
    const char* id;
    const char* nom;
    const char* etiquette;
    const char* texteDefaut;
};

// The entries are in the order the plug-in must expose its parameters; the parameter test compares
// entry i with getParameters()[i].
const ParametreAttendu parametresAttendus[] = {
    { "mode", "Mode", "", "Chorus" },
    { "sync", "Sync", "", "Off" },
    { "rate", "Rate", "Hz", "0.80" },
    { "note", "Sync Rate", "", "1/2" },
    { "depth", "Depth", "%", "50" },
    { "feedback", "Feedback", "%", "+50" },
    { "voix", "Voices", "", "2" },
    { "detune", "Detune", "cents", "12" },
    { "delaiChorus", "Chorus Delay", "ms", "10.0" },
    { "delaiDoubler", "Doubler Delay", "ms", "22.0" },
    { "largeur", "Width", "%", "100" },
    { "coupeHaut", "High Cut", "Hz", "12000" },
    { "coupeBas", "Low Cut", "Hz", "80" },
    { "mix", "Mix", "%", "50" },
    { "sortie", "Output", "dB", "0.0" },
};

// Finds the bypass by its displayed name and returns null if no parameter is called "Bypass".
juce::AudioProcessorParameter* contournement (juce::AudioPluginInstance& instance)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == "Bypass")
            return p;
    return nullptr;
}

// Prepares the instance, renders the whole buffer in blocks of 512 at 48 kHz, then releases it, so
// each call starts from a fresh preparation.
juce::AudioBuffer<float> rendrePhrase (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& entree)
{
    instance.prepareToPlay (48000.0, 512);
    auto sortie = hote::rendre (instance, entree, 48000.0, 512, {});
    instance.releaseResources();
    return sortie;
}

// Reads the eight-byte little-endian integer at p, the form in which the state's trailer stores
// sizes.
int64_t lire64 (const char* p) { return (int64_t) juce::ByteOrder::littleEndianInt64 (p); }
} // namespace

TEST (Greffon, Identite)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    const auto& d = g.description;
    EXPECT_EQ (d.name, "Sirvane");
    EXPECT_EQ (d.manufacturerName, "Vantrel");
    EXPECT_EQ (d.category, "Fx|Modulation");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    // The preset header writes the component's ID as GUID text on every platform.
    EXPECT_EQ (hote::classeComposant (*g.instance), "ABCDEF019182FAEB566E746C5372766E");
    EXPECT_EQ (g.instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (g.instance->getTotalNumOutputChannels(), 2);
}

TEST (Greffon, QuinzeParametresEtLeContournement)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    const auto& tous = g.instance->getParameters();
    // Sixteen parameters: the fifteen listed, then the bypass last.
    ASSERT_EQ (tous.size(), 16);

    for (int i = 0; i < 15; ++i)
    {
        const auto& attendu = parametresAttendus[i];
        SCOPED_TRACE (attendu.id);
        auto* p = hote::parametre (*g.instance, attendu.id);
        ASSERT_NE (p, nullptr);
        // Matching both by ID and by position checks the order a host sees, not just that each
        // parameter exists.
        EXPECT_EQ (p, tous[i]) << "out of order";
        EXPECT_EQ (p->getName (64), attendu.nom);
        EXPECT_EQ (p->getLabel(), attendu.etiquette);
        EXPECT_EQ (p->getCurrentValueAsText(), attendu.texteDefaut);
        EXPECT_TRUE (p->isAutomatable());
    }
    EXPECT_EQ (tous[15], contournement (*g.instance));
}

TEST (Greffon, RenduFiniEtReproductible)
{
    // One second of the demo phrase at 48 kHz, the same input for both renders.
    const auto entree = hote::phraseDemo (48000.0, 1.0);
    auto a = chargerBundle();
    auto b = chargerBundle();
    ASSERT_NE (a.instance, nullptr);
    ASSERT_NE (b.instance, nullptr);
    // Both instances get the same buses and settings, so any difference in their output comes from
    // processing, not from setup.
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
            // Samples are compared exactly: with equal settings the render must be deterministic,
            // so the smallest difference counts.
            differents += sortieA.getSample (c, i) == sortieB.getSample (c, i) ? 0 : 1;
        }
    EXPECT_EQ (nonFinis, 0);
    EXPECT_EQ (differents, 0) << "two instances with the same settings render differently";

    const auto niveauEntree = hote::mesurer (entree), niveauSortie = hote::mesurer (sortieA);
    // The output's RMS must stay within 20 dB below the input's and its peak under +12 dB: a loose
    // check that the render is neither near silent nor running away.
    EXPECT_GT (niveauSortie.rmsDb, niveauEntree.rmsDb - 20.0);
    EXPECT_LT (niveauSortie.creteDb, 12.0);
}

TEST (Greffon, EtatAllerRetour)
{
    auto source = chargerBundle();
    ASSERT_NE (source.instance, nullptr);
    const char* const reglages[][2] = { { "mode", "Phaser" }, { "sync", "on" }, { "note", "1/8T" },
                                        { "feedback", "-40" }, { "voix", "4" }, { "mix", "30" },
                                        { "coupeHaut", "8000" }, { "sortie", "-3.5" } };
    for (const auto& r : reglages)
        ASSERT_TRUE (hote::reglerTexte (*source.instance, r[0], r[1])) << r[0];
    auto* bypass = contournement (*source.instance);
    ASSERT_NE (bypass, nullptr);
    // Bypass is switched on too, so the round trip shows it is saved along with the fifteen
    // parameters, as checked at the end.
    bypass->setValueNotifyingHost (1.0f);

    const auto etat = hote::etatComposant (*source.instance);
    const auto* d = static_cast<const char*> (etat.getData());
    const auto taille = (int64_t) etat.getSize();

    // The processor's bytes, then the wrapper's trailer: int64 0, its private tree,
    // int64 P and "JUCEPrivateData".
    ASSERT_GT (taille, 9 + 8 + 8 + 15);
    ASSERT_EQ (juce::String (d + taille - 15, 15), "JUCEPrivateData");
    // Worked example of the layout: in a 1000-byte state with P = 200, P sits at 977, the tree at
    // 777 to 976 and the zero int64 at 769, so the processor's bytes end at 769.
    const auto prive = lire64 (d + taille - 23);
    const auto finProcesseur = taille - 23 - prive - 8;
    ASSERT_GT (finProcesseur, 9);
    EXPECT_EQ (lire64 (d + finProcesseur), 0);

    // The processor's block opens with a 32-bit constant, then the 32-bit length n of its XML text
    // at offset 4. The text starts at 8 and a zero byte follows it, so n is the block's size minus
    // 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (d), 0x21324356u);
    const auto n = (int64_t) juce::ByteOrder::littleEndianInt (d + 4);
    EXPECT_EQ (n, finProcesseur - 9);
    EXPECT_EQ (d[finProcesseur - 1], 0);
    const juce::String texte (juce::CharPointer_UTF8 (d + 8), (size_t) n);
    // The text must start with the XML declaration and the root element, with coupeBas as the
    // first parameter written.
    EXPECT_TRUE (texte.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SIRVANE><PARAM id=\"coupeBas\""))
        << texte;
    EXPECT_FALSE (texte.containsAnyOf ("\r\n")) << "the state is one line on every platform";

    auto cible = chargerBundle();
    ASSERT_NE (cible.instance, nullptr);
    // A fresh instance loading the state must then show the same text for every parameter as the
    // source, and the bypass still on.
    ASSERT_TRUE (hote::chargerEtatComposant (*cible.instance, etat));
    for (const auto& attendu : parametresAttendus)
        EXPECT_EQ (hote::parametre (*cible.instance, attendu.id)->getCurrentValueAsText(),
                   hote::parametre (*source.instance, attendu.id)->getCurrentValueAsText())
            << attendu.id;
    EXPECT_EQ (contournement (*cible.instance)->getValue(), 1.0f);
}
