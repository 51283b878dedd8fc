// The built bundle driven through JUCE's VST 3 hosting, as a DAW drives it.
#include "Bundle.h"

namespace
{
// Each parameter as "name=text", names cut to 64 characters, in parameter order; two instances
// compare equal only when every parameter shows the same text.
juce::StringArray textes (juce::AudioPluginInstance& i)
{
    juce::StringArray t;
    for (auto* p : i.getParameters())
        t.add (p->getName (64) + "=" + p->getCurrentValueAsText());
    return t;
}
} // namespace

TEST (Bundle, IdentiteEtParametres)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    EXPECT_EQ (g.description.name, "Sirvane");
    EXPECT_EQ (g.description.manufacturerName, "Vantrel");
    EXPECT_EQ (g.description.category, "Fx|Modulation");
    EXPECT_EQ (g.description.version, "1.0.0");
    EXPECT_FALSE (g.description.isInstrument);
    // The component's class ID as hex text; hosts tell plug-ins apart by this ID, so changing it
    // makes saved sessions look for another plug-in.
    EXPECT_EQ (hote::classeComposant (*g.instance), "ABCDEF019182FAEB566E746C5372766E");
    EXPECT_EQ (g.instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (g.instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (g.instance->getLatencySamples(), 0);
    EXPECT_FALSE (g.instance->acceptsMidi());

    // Sixteen default texts in parameter order; Bypass is last, which the state test relies on
    // through getLast().
    const juce::StringArray attendu { "Mode=Chorus", "Sync=Off", "Rate=0.80", "Sync Rate=1/2", "Depth=50",
                                      "Feedback=+50", "Voices=2", "Detune=12", "Chorus Delay=10.0",
                                      "Doubler Delay=22.0", "Width=100", "High Cut=12000", "Low Cut=80",
                                      "Mix=50", "Output=0.0", "Bypass=Off" };
    EXPECT_EQ (textes (*g.instance), attendu);

    // Fifteen labels cover every parameter but the last, Bypass; Mode has four modes and Sync Rate
    // eleven step values.
    const char* labels[] = { "", "", "Hz", "", "%", "%", "", "cents", "ms", "ms", "%", "Hz", "Hz", "%", "dB" };
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (g.instance->getParameters()[i]->getLabel(), labels[i]) << i;
    EXPECT_EQ (g.instance->getParameters()[0]->getNumSteps(), 4);
    EXPECT_EQ (g.instance->getParameters()[3]->getNumSteps(), 11);
}

TEST (Bundle, TextesDesValeursReglees)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    struct Cas { const char* id; const char* valeur; const char* texte; };
    // The rows run in order on one instance, so each starts from the previous row's values;
    // out-of-range input clamps, e.g. feedback 120 reads back "+95", and "3" selects Mode's fourth
    // choice, Doubler.
    const Cas cas[] = { { "mode", "Phaser", "Phaser" }, { "mode", "3", "Doubler" }, { "rate", "10", "10.0" },
                        { "feedback", "-95", "-95" }, { "feedback", "120", "+95" }, { "detune", "12.34", "12.3" },
                        { "coupeHaut", "20000", "Off" }, { "coupeHaut", "Off", "1000" }, { "sortie", "0.1", "+0.1" },
                        { "note", "1 bar", "1 bar" }, { "voix", "4", "4" }, { "sync", "1", "On" } };
    for (const auto& c : cas)
    {
        // ASSERT stops at the first id or text that reglerTexte refuses, before its read-back is
        // checked.
        ASSERT_TRUE (hote::reglerTexte (*g.instance, c.id, c.valeur));
        EXPECT_EQ (hote::parametre (*g.instance, c.id)->getCurrentValueAsText(), c.texte) << c.id << " " << c.valeur;
    }
}

TEST (Bundle, EtatAllerRetourAvecContournement)
{
    // Two separate instances: b keeps its defaults until a's state is loaded into it.
    auto a = chargerBundle(), b = chargerBundle();
    ASSERT_NE (a.instance, nullptr);
    ASSERT_NE (b.instance, nullptr);
    for (const auto& [id, v] : { std::pair { "mode", "Flanger" }, { "rate", "3.3" }, { "mix", "71" },
                                 { "sortie", "-6.5" }, { "note", "1/8T" }, { "voix", "3" } })
        hote::reglerTexte (*a.instance, id, v);
    // The last parameter is Bypass; 1.0 makes it read "On" after the round trip.
    a.instance->getParameters().getLast()->setValueNotifyingHost (1.0f);

    const auto etat = hote::etatComposant (*a.instance);
    ASSERT_GT (etat.getSize(), 40u);
    const auto* o = static_cast<const char*> (etat.getData());
    // Layout checked: the 4-byte tag, a little-endian 32-bit length n at offset 4, a zero byte at
    // 8 + n and a zero 64-bit value at 9 + n; with n = 100 those sit at 108 and 109..116.
    EXPECT_EQ (std::memcmp (o, "VC2!", 4), 0);
    EXPECT_EQ (std::memcmp (o + etat.getSize() - 15, "JUCEPrivateData", 15), 0);
    const auto n = juce::ByteOrder::littleEndianInt (o + 4);
    EXPECT_EQ (o[8 + n], 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (o + 9 + n), 0);

    ASSERT_TRUE (hote::chargerEtatComposant (*b.instance, etat));
    EXPECT_EQ (textes (*b.instance), textes (*a.instance));
    EXPECT_EQ (b.instance->getParameters().getLast()->getCurrentValueAsText(), "On");
}

TEST (Bundle, EtatCorrompuIgnore)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    const auto avant = textes (*g.instance);
    // strlen stops at the first zero byte, so the third entry hands over only the tag, one length
    // byte and the terminator, six bytes in all.
    const char* corrompus[] = { "VC2!", "pas un etat du tout, mais assez long", "VC2!\x10\0\0\0<SIRVANE><PARAM" };
    for (const auto* c : corrompus)
    {
        // The result is not checked; what matters is that every parameter text stays as it was.
        hote::chargerEtatComposant (*g.instance, juce::MemoryBlock (c, std::strlen (c) + 1));
        EXPECT_EQ (textes (*g.instance), avant);
    }
}

TEST (Bundle, DispositionsDeBus)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    EXPECT_TRUE (hote::disposerBus (*g.instance, 1));
    EXPECT_EQ (g.instance->getTotalNumInputChannels(), 1);
    // After the mono request, a stereo request has to bring the outputs back to two channels.
    EXPECT_TRUE (hote::disposerBus (*g.instance, 2));
    EXPECT_EQ (g.instance->getTotalNumOutputChannels(), 2);

    using CS = juce::AudioChannelSet;
    // A mono/stereo mismatch either way and 5.1 on both sides must all be refused.
    for (const auto& [entree, sortie] : { std::pair { CS::mono(), CS::stereo() }, { CS::stereo(), CS::mono() },
                                          { CS::create5point1(), CS::create5point1() } })
    {
        juce::AudioProcessor::BusesLayout d;
        d.inputBuses.add (entree);
        d.outputBuses.add (sortie);
        EXPECT_FALSE (g.instance->checkBusesLayoutSupported (d)) << entree.getDescription();
    }
}

namespace
{
// A fresh instance for each call, so nothing carries over between renders; returns an empty buffer
// when the bundle fails to load.
juce::AudioBuffer<float> rendreAvec (std::initializer_list<std::pair<const char*, const char*>> reglages,
                                     const hote::Transport& transport)
{
    auto g = chargerBundle();
    if (g.instance == nullptr)
        return {};
    for (const auto& [id, v] : reglages)
        EXPECT_TRUE (hote::reglerTexte (*g.instance, id, v)) << id;
    g.instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> entree (2, 48000);
    for (int i = 0; i < entree.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            entree.setSample (c, i, 0.5f * (float) std::sin (i * 2.0 * juce::MathConstants<double>::pi * (330.0 + 110 * c) / 48000.0));
    auto sortie = hote::rendre (*g.instance, entree, 48000.0, 512, transport);
    g.instance->releaseResources();
    return sortie;
}

// Largest absolute sample difference over all channels; a's size is used, so b must be at least as
// large.
double ecart (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double e = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            e = std::max (e, (double) std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return e;
}
} // namespace

TEST (Bundle, QuatreModesEtVerrouDeTempo)
{
    hote::Transport sansTete;
    // Mix 0 gives the dry reference each mode is compared with.
    const auto sec = rendreAvec ({ { "mix", "0" } }, sansTete);
    for (const auto* mode : { "Chorus", "Flanger", "Phaser", "Doubler" })
    {
        const auto humide = rendreAvec ({ { "mode", mode }, { "mix", "100" } }, sansTete);
        ASSERT_EQ (humide.getNumSamples(), 48000);
        bool fini = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < humide.getNumSamples(); ++i)
                fini = fini && std::isfinite (humide.getSample (c, i));
        EXPECT_TRUE (fini) << mode;
        EXPECT_GT (ecart (humide, sec), 0.05) << mode;
    }

    // Synced, the LFO follows the host's bar position; free, it does not.
    hote::Transport debut, decale;
    debut.actif = decale.actif = true;
    debut.tempo = decale.tempo = 120.0;
    // positionPpq counts quarter notes, so 1.0 at 120 BPM starts the render half a second later in
    // the bar.
    decale.positionPpq = 1.0;
    const std::initializer_list<std::pair<const char*, const char*>> synchro { { "mode", "Flanger" }, { "sync", "1" },
                                                                              { "note", "1/2" }, { "mix", "100" } };
    EXPECT_GT (ecart (rendreAvec (synchro, debut), rendreAvec (synchro, decale)), 0.01);
    const std::initializer_list<std::pair<const char*, const char*>> libre { { "mode", "Flanger" }, { "mix", "100" } };
    // Exactly zero: in free mode the host's position must not reach the audio at all.
    EXPECT_EQ (ecart (rendreAvec (libre, debut), rendreAvec (libre, decale)), 0.0);
}
