// Golden renders: the engine alone, the saved state and the greeting hashed against values
// taken from the code as it was, so that a change of structure shows any change of output.
#include "OutilsReseau.h"
#include "core/ModulationProcessor.h"
#include "core/common/ChampsInstantane.h"
#include "core/common/Parametres.h"
#include "core/engine/MoteurModulation.h"
#include "tests/Empreintes.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace empreintes;

void regler (InstantaneParametres& s, const Reglage& r)
{
    const juce::String id (r.id);
    int index = 0;
    while (index < nombreParametres && id != identifiantsParametres[index])
        ++index;
    if (index == nombreParametres)
        ADD_FAILURE() << "unknown ID " << r.id;
    else
        champsInstantane[index].ecrire (s, juce::String (r.valeur).getFloatValue());
}

/** The case rendered by the engine in blocks of uneven sizes; the fingerprint of the output
    and of the display values after every block. */
uint64_t rendreMoteur (const Cas& c, bool vecteursLarges)
{
    MoteurModulation moteur;
    moteur.choisirVecteurs (vecteursLarges);
    moteur.preparer (c.frequence);

    auto gauche = entree (c.frequence, 0), droite = entree (c.frequence, 1);
    InstantaneParametres s;
    s.tempo = tempo;
    for (const auto& r : reglagesDepart (c.mode))
        regler (s, r);
    PositionTransport transport { true, true, departPpq, 4.0 };

    const auto suite = etapes (c.mode);
    size_t prochaine = 0;
    const int tailles[] = { 512, 256, 77, 1024, 3, 480 };
    uint64_t h = fnv1a (nullptr, 0);
    for (size_t debut = 0, k = 0; debut < gauche.size(); ++k)
    {
        while (c.sauts && prochaine < suite.size() && (double) debut >= suite[prochaine].temps * c.frequence)
        {
            for (const auto& r : suite[prochaine].reglages)
                regler (s, r);
            if (suite[prochaine].boucle)
                transport.positionPpq -= retourBoucle;
            ++prochaine;
        }

        const int n = (int) std::min ((size_t) tailles[k % std::size (tailles)], gauche.size() - debut);
        float* canaux[2] = { gauche.data() + debut, c.stereo ? droite.data() + debut : nullptr };
        moteur.traiterBloc (canaux, c.stereo ? 2 : 1, n, s, &transport);
        transport.positionPpq += n * tempo / 60.0 / c.frequence;
        debut += (size_t) n;

        const double affichage[2] = { moteur.affichagePhaseDouble.load(), moteur.affichageFrequence.load() };
        h = fnv1a (affichage, sizeof (affichage), h);
        for (const auto& v : moteur.affichageVoix)
        {
            const float x = v.load();
            h = fnv1a (&x, sizeof (x), h);
        }
    }
    h = fnv1a (gauche.data(), gauche.size() * sizeof (float), h);
    if (c.stereo)
        h = fnv1a (droite.data(), droite.size() * sizeof (float), h);
    return h;
}

uint64_t empreinte (const juce::MemoryBlock& m)
{
    return fnv1a (m.getData(), m.getSize());
}

// Taken from the engine when these renders were introduced, on the AVX2 and AVX-512 paths.
const std::map<std::string, uint64_t> rendusMoteur = {
    { "Chorus_stereo_44100_stable", 0x4b6fc85a96077e68ull },
    { "Chorus_stereo_44100_sauts", 0x3fa0103bd1121872ull },
    { "Chorus_stereo_48000_stable", 0x8755b35d59b2474cull },
    { "Chorus_stereo_48000_sauts", 0x4aa74997e9255eafull },
    { "Chorus_stereo_96000_stable", 0xbbad3a074e9c633dull },
    { "Chorus_stereo_96000_sauts", 0x87d277b345b9895full },
    { "Chorus_mono_44100_stable", 0xcfdc2d764a3623e2ull },
    { "Chorus_mono_44100_sauts", 0x0d668fde0c548b87ull },
    { "Chorus_mono_48000_stable", 0x14afe5b31f0c51ecull },
    { "Chorus_mono_48000_sauts", 0xa8f501a02c5600edull },
    { "Chorus_mono_96000_stable", 0x6b2e97995c943b34ull },
    { "Chorus_mono_96000_sauts", 0x0e66634657401367ull },
    { "Flanger_stereo_44100_stable", 0xd921fa8558063a8bull },
    { "Flanger_stereo_44100_sauts", 0xa6e15c93d05d456aull },
    { "Flanger_stereo_48000_stable", 0x9bb237da87115560ull },
    { "Flanger_stereo_48000_sauts", 0x9bfb5060107e637dull },
    { "Flanger_stereo_96000_stable", 0x3faf81593aa26638ull },
    { "Flanger_stereo_96000_sauts", 0x88ca74b5fb327001ull },
    { "Flanger_mono_44100_stable", 0xec5daf2d1c2af121ull },
    { "Flanger_mono_44100_sauts", 0xa431823fddcc84edull },
    { "Flanger_mono_48000_stable", 0x492e5045463565faull },
    { "Flanger_mono_48000_sauts", 0xd26631d53ac00762ull },
    { "Flanger_mono_96000_stable", 0x7c7c912191062df0ull },
    { "Flanger_mono_96000_sauts", 0x338416e9731ae430ull },
    { "Phaser_stereo_44100_stable", 0xb144d77eb21e38edull },
    { "Phaser_stereo_44100_sauts", 0x13cb92e185baca6aull },
    { "Phaser_stereo_48000_stable", 0x4dab648049b25ed7ull },
    { "Phaser_stereo_48000_sauts", 0x5d31b1a9b8f6b385ull },
    { "Phaser_stereo_96000_stable", 0x9dfb7397f8ba6119ull },
    { "Phaser_stereo_96000_sauts", 0xb18044664d56699eull },
    { "Phaser_mono_44100_stable", 0x1ed196f10d80a036ull },
    { "Phaser_mono_44100_sauts", 0x1b17263b966e4a5full },
    { "Phaser_mono_48000_stable", 0xeeb1ddd865816f6dull },
    { "Phaser_mono_48000_sauts", 0x8ba0b5ce90e0083dull },
    { "Phaser_mono_96000_stable", 0x1bfe1b2750c8f742ull },
    { "Phaser_mono_96000_sauts", 0x7fe8a85054631d4dull },
    { "Doubler_stereo_44100_stable", 0x049e9973ec18376aull },
    { "Doubler_stereo_44100_sauts", 0xf8c6c33650c92e53ull },
    { "Doubler_stereo_48000_stable", 0x19d6e0f862947cc9ull },
    { "Doubler_stereo_48000_sauts", 0x13317e122bceedacull },
    { "Doubler_stereo_96000_stable", 0x48003e8380be8a09ull },
    { "Doubler_stereo_96000_sauts", 0x171c7d58768f40ebull },
    { "Doubler_mono_44100_stable", 0x6fb9d6640303ca9cull },
    { "Doubler_mono_44100_sauts", 0xc6e7a5c1cd4998adull },
    { "Doubler_mono_48000_stable", 0xf3d6e1b87b8d0cc0ull },
    { "Doubler_mono_48000_sauts", 0x11867ef9d772bfa5ull },
    { "Doubler_mono_96000_stable", 0xb7baef20a651cec8ull },
    { "Doubler_mono_96000_sauts", 0x8c2b23615b979849ull },
};

/** The renders whose fingerprint moved, as rows of rendusMoteur. */
std::string rendusChanges (bool vecteursLarges)
{
    std::string manquants;
    for (const auto& c : tousLesCas())
    {
        const auto h = rendreMoteur (c, vecteursLarges);
        const auto attendu = rendusMoteur.find (nom (c));
        if (attendu == rendusMoteur.end() || attendu->second != h)
            manquants += "    { \"" + nom (c) + "\", " + hexa (h) + " },\n";
    }
    return manquants;
}
} // namespace

TEST (Empreintes, RendusDuMoteur)
{
    const auto manquants = rendusChanges (true);
    EXPECT_TRUE (manquants.empty()) << "renders that changed (AVX2 " << avx2Disponible << ", AVX-512 "
                                    << avx512Disponible << "):\n" << manquants;
}

// The loops a processor without AVX2 runs give the same bits, so the same fingerprints.
TEST (Empreintes, RendusDuMoteurSansAvx2)
{
    const auto manquants = rendusChanges (false);
    EXPECT_TRUE (manquants.empty()) << "renders that changed on the plain loops:\n" << manquants;
}

TEST (Empreintes, EtatSauve)
{
    ModulationProcessor p;
    juce::MemoryBlock defaut, regle;
    p.getStateInformation (defaut);
    for (const auto& e : etapes (2))
        for (const auto& r : e.reglages)
            reglerValeurPlaine (p.arbreParametres(), r.id, juce::String (r.valeur).getFloatValue());
    p.getStateInformation (regle);

    EXPECT_EQ (hexa (empreinte (defaut)), "0xec5d060b6141dbbcull") << defaut.getSize() << " bytes";
    EXPECT_EQ (hexa (empreinte (regle)), "0xebe1f8bdc2d925b4ull") << regle.getSize() << " bytes";
}

TEST (Empreintes, Salut)
{
    using namespace essaisReseau;
    PairBrut pair (base());
    ASSERT_TRUE (pair.ecoute());
    ModulationProcessor p;
    ASSERT_TRUE (pair.accepter (3000));
    auto texte = pair.lireTexte (3000);
    ASSERT_TRUE (texte.contains (p.membre().identifiant())) << texte;
    texte = texte.replace (p.membre().identifiant(), "ID");   // drawn at random for every instance

    EXPECT_EQ (hexa (fnv1a (texte.toRawUTF8(), texte.getNumBytesAsUTF8())), "0x62bf1a9290c4e170ull") << texte;
}
