// The display's curves against the engine: what a curve plots at a phase is the delay or
// the all-pass frequency the engine used at that phase, in every mode and voice count.

#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"
#include "core/engine/MoteurModulation.h"
#include "core/engine/Rythme.h"
#include "editor/CourbesEcran.h"
#include "editor/Ecran.h"
#include "editor/EchelleMouvement.h"
#include "editor/PaletteTheme.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct CasMoteur
{
    int mode, voix;
    float depth, largeur, delaiChorus, rate;
    double frequence;
    bool stereo;
};

std::string nomCas (const CasMoteur& c)
{
    return std::string (nomsModes[c.mode]) + "_" + std::to_string (c.voix) + "voix_p" + std::to_string ((int) c.depth)
           + "_l" + std::to_string ((int) c.largeur) + "_d" + std::to_string ((int) c.delaiChorus) + "_"
           + std::to_string ((int) c.frequence) + (c.stereo ? "_stereo" : "_mono");
}

void PrintTo (const CasMoteur& c, std::ostream* flux)
{
    *flux << nomCas (c);
}

std::vector<CasMoteur> casMoteur()
{
    std::vector<CasMoteur> cas;
    for (int voix = 1; voix <= 4; ++voix)
        for (const bool stereo : { true, false })
        {
            cas.push_back ({ 0, voix, 50.0f, 100.0f, 10.0f, 2.3f, 48000.0, stereo });
            cas.push_back ({ 0, voix, 100.0f, 60.0f, 3.0f, 4.1f, 44100.0, stereo });   // near the 17-sample floor
            cas.push_back ({ 0, voix, 20.0f, 0.0f, 30.0f, 0.7f, 96000.0, stereo });
        }
    for (const int mode : { 1, 2 })
        for (const bool stereo : { true, false })
        {
            cas.push_back ({ mode, 2, 50.0f, 100.0f, 10.0f, 2.3f, 48000.0, stereo });
            cas.push_back ({ mode, 1, 100.0f, 35.0f, 10.0f, 5.3f, 44100.0, stereo });
            cas.push_back ({ mode, 4, 0.0f, 0.0f, 10.0f, 0.9f, 96000.0, stereo });
        }
    return cas;
}
} // namespace

class CourbesMoteur : public ::testing::TestWithParam<CasMoteur>
{
protected:
    void SetUp() override { paletteCourante = &paletteClaire; }
};

// Blocks of silence through a bare engine without smoothing; after each block the engine's
// display values hold the delays (or frequencies) of its last sample, taken one sample's
// phase step before the phase it publishes.
TEST_P (CourbesMoteur, LaCourbeSuitLeMoteur)
{
    const auto& c = GetParam();
    MoteurModulation moteur;
    moteur.preparer (c.frequence);
    moteur.reglerLissage (0.0);

    InstantaneParametres s;
    s.mode = modeDIndice (c.mode);
    s.voix = c.voix;
    s.depth = c.depth;
    s.largeur = c.largeur;
    s.delaiChorus = c.delaiChorus;
    s.rate = c.rate;

    const auto courbes = courbesMode (s, c.frequence, c.stereo);
    ASSERT_EQ (courbes.size(), (size_t) (c.mode == 0 ? c.voix : (c.stereo ? 2 : 1)));

    std::vector<float> gauche (480, 0.0f), droite (480, 0.0f);
    float* canaux[2] = { gauche.data(), droite.data() };
    const double pas = frequenceLfo (s, 4.0) / c.frequence;

    for (int bloc = 0; bloc < 97; ++bloc)   // over two cycles even at the slowest rate
    {
        moteur.traiterBloc (canaux, c.stereo ? 2 : 1, bloc % 3 == 2 ? 37 : 480, s, nullptr);
        const double phase = moteur.affichagePhaseDouble.load() - pas;
        for (size_t v = 0; v < courbes.size(); ++v)
        {
            const double attendu = moteur.affichageVoix[v].load();
            EXPECT_NEAR (courbes[v].fonction (phase), attendu, 2.0e-6 * attendu) << "bloc " << bloc << ", courbe " << v;
        }
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, CourbesMoteur, ::testing::ValuesIn (casMoteur()),
                          [] (const auto& cas) { return nomCas (cas.param); });

namespace
{
InstantaneParametres reglages (int mode, int voix, float largeur = 100.0f, float depth = 50.0f)
{
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    s.voix = voix;
    s.largeur = largeur;
    s.depth = depth;
    return s;
}
} // namespace

TEST (CourbesEcran, CouleursSelonLeBusEtLaLargeur)
{
    paletteCourante = &paletteClaire;
    const auto& p = paletteClaire;

    for (const int mode : { 1, 2 })
    {
        const auto mono = courbesMode (reglages (mode, 2), 48000.0, false);
        ASSERT_EQ (mono.size(), 1u);
        EXPECT_EQ (mono[0].couleur, p.neutre);

        const auto stereo = courbesMode (reglages (mode, 2), 48000.0, true);
        ASSERT_EQ (stereo.size(), 2u);
        EXPECT_EQ (stereo[0].couleur, p.accent);
        EXPECT_EQ (stereo[1].couleur, p.accentDroite);

        // no width: the right curve lies on the left one, still in its own colour
        const auto etroit = courbesMode (reglages (mode, 2, 0.0f), 48000.0, true);
        ASSERT_EQ (etroit.size(), 2u);
        EXPECT_EQ (etroit[1].couleur, p.accentDroite);
        for (double ph = 0.0; ph <= 2.0; ph += 0.0625)
            EXPECT_EQ (etroit[0].fonction (ph), etroit[1].fonction (ph)) << ph;

        // the right channel runs largeur x 0.5 % of a cycle ahead
        const auto quart = courbesMode (reglages (mode, 2, 50.0f), 48000.0, true);
        EXPECT_DOUBLE_EQ (quart[1].fonction (0.1), quart[0].fonction (0.35));
    }

    for (int voix = 1; voix <= 4; ++voix)
    {
        for (const auto& c : courbesMode (reglages (0, voix), 48000.0, false))
            EXPECT_EQ (c.couleur, p.neutre) << voix;
        for (const auto& c : courbesMode (reglages (0, voix, 0.0f), 48000.0, true))
            EXPECT_EQ (c.couleur, p.neutre) << voix;
    }

    const auto deux = courbesMode (reglages (0, 2), 48000.0, true);
    EXPECT_EQ (deux[0].couleur, p.accent);
    EXPECT_EQ (deux[1].couleur, p.accentDroite);
    const auto quatre = courbesMode (reglages (0, 4), 48000.0, true);
    EXPECT_EQ (quatre[2].couleur, couleurBipolaire (-1.0 / 3.0));
    EXPECT_EQ (quatre[3].couleur, couleurBipolaire (1.0 / 3.0));
}

TEST (CourbesEcran, BalayageDuChorus)
{
    paletteCourante = &paletteClaire;

    // no depth: every voice is flat at its centre delay
    const auto plat = courbesMode (reglages (0, 4, 100.0f, 0.0f), 48000.0, true);
    for (size_t v = 0; v < 4; ++v)
        for (double ph = 0.0; ph <= 2.0; ph += 0.125)
            EXPECT_DOUBLE_EQ (plat[v].fonction (ph), (1.0 + variationsChorus[v]) * 10.0);

    // one voice at 10 ms, depth 50 %: 7.5 to 12.5 ms
    EXPECT_NEAR (amplitudeChorus (10.0, 0.5, 48000.0), 2.49998, 1.0e-5);

    // at 4 kHz the floor is 4.25 ms: a 4 ms voice cannot swing, a 4.76 ms one can
    EXPECT_EQ (amplitudeChorus (4.0, 1.0, 4000.0), 0.0);
    EXPECT_GT (amplitudeChorus (4.76, 1.0, 4000.0), 0.3);
    InstantaneParametres bas = reglages (0, 4, 100.0f, 100.0f);
    bas.delaiChorus = 4.0f;
    const auto courbes = courbesMode (bas, 4000.0, true);
    EXPECT_EQ (courbes[0].fonction (0.25), 4.0);
    EXPECT_LT (courbes[3].fonction (0.0), courbes[3].fonction (0.5));

    // a sample rate not yet known counts as 48 kHz
    const auto inconnu = courbesMode (reglages (0, 1), 0.0, true);
    EXPECT_DOUBLE_EQ (inconnu[0].fonction (0.25), 10.0 + amplitudeChorus (10.0, 0.5, 48000.0));
}

// The display builds its curves from its processor's rate and main input bus.
TEST (CourbesEcran, DuProcesseur)
{
    ModulationProcessor processeur;
    ModulationEditor::Ecran ecran (processeur);
    paletteCourante = &paletteClaire;

    processeur.setRateAndBufferSizeDetails (4000.0, 512);
    auto bas = reglages (0, 1, 100.0f, 100.0f);
    bas.delaiChorus = 4.0f;
    EXPECT_EQ (ecran.construireCourbes (bas)[0].fonction (0.25), 4.0);
    EXPECT_EQ (ecran.construireCourbes (reglages (1, 2)).size(), 2u);

    auto disposition = processeur.getBusesLayout();
    disposition.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    disposition.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processeur.setBusesLayout (disposition));
    EXPECT_FALSE (ecran.enStereo());
    const auto mono = ecran.construireCourbes (reglages (2, 2));
    ASSERT_EQ (mono.size(), 1u);
    EXPECT_EQ (mono[0].couleur, paletteClaire.neutre);
}
