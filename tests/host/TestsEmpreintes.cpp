// Golden renders through the real bundle: output, saved state, parameter info and greeting
// hashed against values taken from the plug-in as it was.
#include "Bundle.h"

#include "../Empreintes.h"

#include <cstdlib>
#include <map>
#include <string>

namespace
{
using namespace empreintes;

// Applies each setting by its text, in list order, and stops at the first one hote::reglerTexte
// refuses, so later settings stay unapplied and the caller sees false; an empty list applies
// nothing and returns true.
bool reglerTous (juce::AudioPluginInstance& instance, const std::vector<Reglage>& reglages)
{
    for (const auto& r : reglages)
        if (! hote::reglerTexte (instance, r.id, r.valeur))
            return false;
    return true;
}

/** The case rendered by the hosted bundle in blocks of 512, the settings changed between
    the blocks where the engine's test changes them. The instance is loaded for the case's
    rate and layout; each case starts from the state it had when loaded. */
uint64_t rendreBundle (juce::AudioPluginInstance& instance, const juce::MemoryBlock& etatInitial, const Cas& c)
{
    const int canaux = c.stereo ? 2 : 1;
    // The instance is reused for every case of the same rate and layout, so it is reset to the
    // state captured right after loading; without this a case would start from the settings the
    // previous case left behind.
    EXPECT_TRUE (hote::chargerEtatComposant (instance, etatInitial));
    // Applied after the state reload so the mode's starting settings override it; a failure is
    // reported but rendering carries on.
    EXPECT_TRUE (reglerTous (instance, reglagesDepart (c.mode)));
    // The block size of 512 matches the blocks hote::rendre is asked for below, and the segment
    // ends rounded to 512.
    instance.prepareToPlay (c.frequence, 512);

    // Length is duree seconds at the case's rate, truncated to whole samples; for example, 1.5 s
    // at 48000 Hz would give 72000 samples.
    juce::AudioBuffer<float> signal (canaux, (int) (duree * c.frequence));
    for (int k = 0; k < canaux; ++k)
    {
        // Each channel gets its own input from entree, copied from sample 0; the copy takes
        // x.size() samples, so entree must not produce more than the buffer holds.
        const auto x = entree (c.frequence, k);
        signal.copyFrom (k, 0, x.data(), (int) x.size());
    }

    hote::Transport transport;
    transport.actif = true;
    transport.tempo = tempo;
    transport.positionPpq = departPpq;

    // Only cases with sauts get setting changes; otherwise the list stays empty and the loop below
    // renders the whole signal in one segment.
    std::vector<Etape> suite;
    if (c.sauts)
        suite = etapes (c.mode);
    juce::AudioBuffer<float> sortie (canaux, signal.getNumSamples());
    int debut = 0;
    // Runs suite.size() + 1 times: one segment ending at each step, then a last one up to the end
    // of the signal.
    for (size_t e = 0; e <= suite.size(); ++e)
    {
        // A step's time is rounded up to a multiple of 512 so the change falls between blocks.
        // Example: 0.5 s at 44100 Hz is 22050 samples, 22050 / 512 = 43.07, rounded up to 44
        // blocks, so the segment ends at 22528.
        const int fin = e < suite.size() ? (int) std::ceil (suite[e].temps * c.frequence / 512.0) * 512
                                         : signal.getNumSamples();
        juce::AudioBuffer<float> morceau (canaux, fin - debut);
        for (int k = 0; k < canaux; ++k)
            morceau.copyFrom (k, 0, signal, k, debut, fin - debut);
        const auto rendu = hote::rendre (instance, morceau, c.frequence, 512, transport);
        for (int k = 0; k < canaux; ++k)
            sortie.copyFrom (k, debut, rendu, k, 0, fin - debut);
        // Advances the transport by the segment's length in quarter notes: seconds times beats per
        // second. At tempo 120 and 44100 Hz, 22528 samples move it by 22528 / 44100 × 2 ≈ 1.02.
        transport.positionPpq += (fin - debut) * tempo / 60.0 / c.frequence;
        debut = fin;

        // The step's settings take effect only after the segment before it is rendered. A looping
        // step also pulls the position back by retourBoucle, as a host does when it jumps to the
        // start of a loop.
        if (e < suite.size())
        {
            EXPECT_TRUE (reglerTous (instance, suite[e].reglages));
            if (suite[e].boucle)
                transport.positionPpq -= retourBoucle;
        }
    }
    // Releasing here lets the next case's prepareToPlay start from a fresh preparation on the same
    // instance.
    instance.releaseResources();

    // The hash of no bytes is the starting value; each channel's raw float bytes are then chained
    // in channel order, so any change to a single bit of the output changes the result.
    uint64_t h = fnv1a (nullptr, 0);
    for (int k = 0; k < canaux; ++k)
        h = fnv1a (sortie.getReadPointer (k), (size_t) sortie.getNumSamples() * sizeof (float), h);
    return h;
}

uint64_t empreinte (const juce::MemoryBlock& m)
{
    return fnv1a (m.getData(), m.getSize());
}

uint64_t empreinte (const juce::String& texte)
{
    // Hashes the UTF-8 bytes without the terminating zero.
    return fnv1a (texte.toRawUTF8(), texte.getNumBytesAsUTF8());
}

/** The first greeting a member sends to a raw listener on port, or empty text. */
juce::String premierSalut (juce::StreamingSocket& ecoute, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (juce::Time::getMillisecondCounterHiRes() < fin)
    {
        // Polls in 50 ms slices so the deadline is checked again even when no one connects;
        // anything other than 1 (ready) loops back.
        if (ecoute.waitUntilReady (true, 50) != 1)
            continue;
        // The connection is owned here and closed when this iteration ends, whether or not it
        // yields a greeting.
        std::unique_ptr<juce::StreamingSocket> lien (ecoute.waitForNextConnection());
        if (lien == nullptr)
            continue;

        // The frame: magic, payload length, both little-endian 32-bit words, then the payload.
        juce::uint32 entete[2] {};
        // A short header skips this connection and waits for the next one; only the length word is
        // used below.
        if (lien->read (entete, (int) sizeof (entete), true) != (int) sizeof (entete))
            continue;
        const auto longueur = (int) juce::ByteOrder::swapIfBigEndian (entete[1]);
        // Lengths of zero, negative after the cast, or above 1 << 20 (1,048,576 bytes) are
        // skipped, so a damaged header never allocates a huge block.
        if (longueur <= 0 || longueur > 1 << 20)
            continue;
        juce::MemoryBlock charge ((size_t) longueur);
        if (lien->read (charge.getData(), longueur, true) == longueur)
            return charge.toString();
    }
    // Empty when the deadline passes with no complete frame.
    return {};
}

// Taken from the bundle when these renders were introduced, on the AVX2 and AVX-512 paths.
const std::map<std::string, uint64_t> rendusBundle = {
    { "Chorus_stereo_44100_stable", 0x5959788660cf9798ull },
    { "Chorus_stereo_44100_sauts", 0x3f1ec10fc90dc901ull },
    { "Flanger_stereo_44100_stable", 0x5f33393af592edd2ull },
    { "Flanger_stereo_44100_sauts", 0xfc00307dc90cb751ull },
    { "Phaser_stereo_44100_stable", 0xb9a03ae602af266cull },
    { "Phaser_stereo_44100_sauts", 0x2f8011b534d8690cull },
    { "Doubler_stereo_44100_stable", 0x53f41433817bc33dull },
    { "Doubler_stereo_44100_sauts", 0x5aaa2ee7f69f5f8dull },
    { "Chorus_stereo_48000_stable", 0x1a7e4e5f992547aaull },
    { "Chorus_stereo_48000_sauts", 0x89d01d1e40394a86ull },
    { "Flanger_stereo_48000_stable", 0x52392ad734ad6bf2ull },
    { "Flanger_stereo_48000_sauts", 0xc013674e1c8e7baeull },
    { "Phaser_stereo_48000_stable", 0x227cbe3377217cb4ull },
    { "Phaser_stereo_48000_sauts", 0x2f9a893851fd966aull },
    { "Doubler_stereo_48000_stable", 0x10a8d121727acb86ull },
    { "Doubler_stereo_48000_sauts", 0x8cb385d0221e4a02ull },
    { "Chorus_stereo_96000_stable", 0x23f96606904e1d86ull },
    { "Chorus_stereo_96000_sauts", 0xc5ed4b7d429a7016ull },
    { "Flanger_stereo_96000_stable", 0x06da310d37f6daaaull },
    { "Flanger_stereo_96000_sauts", 0x836073d8762195b5ull },
    { "Phaser_stereo_96000_stable", 0xd5411791fbcae02full },
    { "Phaser_stereo_96000_sauts", 0x654dd53e46940e68ull },
    { "Doubler_stereo_96000_stable", 0xc4c0840718626da1ull },
    { "Doubler_stereo_96000_sauts", 0x270b57149ad561b3ull },
    { "Chorus_mono_44100_stable", 0x7daa008cfab75194ull },
    { "Chorus_mono_44100_sauts", 0x698de211fe106302ull },
    { "Flanger_mono_44100_stable", 0x13a09ca5035b2130ull },
    { "Flanger_mono_44100_sauts", 0x8c5015d114ad4909ull },
    { "Phaser_mono_44100_stable", 0x2dc1213a32a5c80eull },
    { "Phaser_mono_44100_sauts", 0x8ec4162b2d392634ull },
    { "Doubler_mono_44100_stable", 0x7cd524a171e40ea3ull },
    { "Doubler_mono_44100_sauts", 0x1dfa35f27ff7121cull },
    { "Chorus_mono_48000_stable", 0x6ccd2b13cc4029a0ull },
    { "Chorus_mono_48000_sauts", 0xeadc9338bcb24bdfull },
    { "Flanger_mono_48000_stable", 0x88915d17fc000428ull },
    { "Flanger_mono_48000_sauts", 0x48e82a1a92a2c2efull },
    { "Phaser_mono_48000_stable", 0x54fcdc7e8012f6d1ull },
    { "Phaser_mono_48000_sauts", 0x25fbb353dbec4494ull },
    { "Doubler_mono_48000_stable", 0x1f337eb8eb6a75ebull },
    { "Doubler_mono_48000_sauts", 0x9157907e9ae9a267ull },
    { "Chorus_mono_96000_stable", 0x30943b6e5bb6d10full },
    { "Chorus_mono_96000_sauts", 0x287f5f514c722f4eull },
    { "Flanger_mono_96000_stable", 0xf75b490afb92a2e5ull },
    { "Flanger_mono_96000_sauts", 0x40a0d89a58d747a6ull },
    { "Phaser_mono_96000_stable", 0x745d33659119beccull },
    { "Phaser_mono_96000_sauts", 0x4fa82a45346dea2dull },
    { "Doubler_mono_96000_stable", 0xa49b9bd761b8ebe0ull },
    { "Doubler_mono_96000_sauts", 0xac2ef1e7c7c68267ull },
};
} // namespace

TEST (EmpreintesBundle, Rendus)
{
    std::string manquants;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MemoryBlock etatInitial;
    const Cas* precedent = nullptr;
    // Cases that share layout and rate must follow one another for the instance to be reused; each
    // change of either loads the bundle again.
    const auto cas = tousLesCas();
    for (const auto& c : cas)
    {
        if (precedent == nullptr || precedent->stereo != c.stereo || precedent->frequence != c.frequence)
        {
            instance = chargerBundle (c.frequence, 512).instance;
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (hote::disposerBus (*instance, c.stereo ? 2 : 1));
            // Captured once per load, before any case changes a setting, and handed to every case
            // rendered on this instance.
            etatInitial = hote::etatComposant (*instance);
        }
        // Points into cas, which outlives the loop, so it stays valid for the next comparison.
        precedent = &c;
        const auto h = rendreBundle (*instance, etatInitial, c);
        const auto attendu = rendusBundle.find (nom (c));
        // Every mismatch is collected as a line ready to paste into rendusBundle, so one run
        // reports all the changed cases rather than stopping at the first.
        if (attendu == rendusBundle.end() || attendu->second != h)
            manquants += "    { \"" + nom (c) + "\", " + hexa (h) + " },\n";
    }
    EXPECT_TRUE (manquants.empty()) << "renders that changed:\n" << manquants;
}

TEST (EmpreintesBundle, EtatEtParametres)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    const auto defaut = hote::etatComposant (*g.instance);
    // Applies every step's settings for mode 2 in sequence, so the second state holds the values
    // left after the last step.
    for (const auto& e : etapes (2))
        ASSERT_TRUE (reglerTous (*g.instance, e.reglages));
    const auto regle = hote::etatComposant (*g.instance);
    // Hashes are compared as hex text so a failure shows the new value in the same form as the map
    // above; the size helps tell a format change from a value change.
    EXPECT_EQ (hexa (empreinte (defaut)), "0x3d3f7f830b5ddffaull") << defaut.getSize() << " bytes";
    EXPECT_EQ (hexa (empreinte (regle)), "0xd212397dd4f474d2ull") << regle.getSize() << " bytes";

    // What a host shows of each parameter: name, label, steps, default, texts along the range.
    auto h = chargerBundle();
    ASSERT_NE (h.instance, nullptr);
    juce::String infos;
    // Parameters are read in the order the host gets them, and that order is part of the hash.
    for (auto* p : h.instance->getParameters())
    {
        infos << p->getName (100) << "|" << p->getLabel() << "|" << p->getNumSteps() << "|"
              << (p->isDiscrete() ? 1 : 0) << (p->isBoolean() ? 1 : 0) << (p->isAutomatable() ? 1 : 0) << "|"
              << juce::String (p->getDefaultValue(), 9) << "|";
        // Texts at seven normalised points, both ends included, so changes to a parameter's range
        // or formatting show.
        for (float v : { 0.0f, 0.1f, 0.25f, 0.333f, 0.5f, 0.77f, 1.0f })
            infos << p->getText (v, 100) << ";";
        infos << "\n";
    }
    EXPECT_EQ (hexa (empreinte (infos)), "0x9ba6db4d37cd19a9ull") << infos;
}

TEST (EmpreintesBundle, Salut)
{
    // The child inherits the process's ports and greets on the first of them.
    ASSERT_GT (basePortsEssai, 0);
    juce::StreamingSocket ecoute;
    // Listening on loopback at the base port only; the child's greeting has to arrive there.
    ASSERT_TRUE (ecoute.createListener (basePortsEssai, "127.0.0.1"));
    juce::ChildProcess joueur;
    ASSERT_TRUE (joueur.start (juce::StringArray { SIRVANE_HOTE_CONSOLE, "jouer", cheminBundle, "3" }));

    // Up to 8 s for a greeting; on timeout the text is empty, the JSON parse below finds no id and
    // the length check fails, showing the text.
    auto texte = premierSalut (ecoute, 8000);
    // Waits for the child to exit before parsing, within 10 s.
    joueur.waitForProcessToFinish (10000);
    const auto id = juce::JSON::parse (texte)["id"].toString();
    ASSERT_EQ (id.length(), 32) << texte;
    // Every occurrence of the id is replaced, so a text that repeats it still hashes the same.
    texte = texte.replace (id, "ID");   // drawn at random for every instance
    EXPECT_EQ (hexa (empreinte (texte)), "0x62bf1a9290c4e170ull") << texte;
}
