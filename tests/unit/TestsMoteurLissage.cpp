#include "OutilsMoteur.h"

#include "core/common/Parametres.h"
#include "core/engine/CourbeDouce.h"
#include "core/engine/FiltreSvf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace outilsMoteur;

namespace
{
constexpr double fs = 48000.0;

std::unique_ptr<MoteurModulation> moteurPret()
{
    auto m = std::make_unique<MoteurModulation>();
    m->preparer (fs);
    return m;
}

void traiter (MoteurModulation& m, const InstantaneParametres& s, int n, bool stereo = true)
{
    Stereo signal = sinus ((size_t) n, 220.0, fs, 0.3);
    rendre (m, signal, s, 256, stereo);
}

// Largest |y[n] - 2 y[n-1] + y[n-2]| of both channels from `debut`: a step of height h
// shows as h, a slow sine of amplitude A only as A (2 pi f / fs)^2.
double pireCourbure (const Stereo& s, size_t debut, size_t fin)
{
    double pire = 0.0;
    for (const auto* c : { &s.gauche, &s.droite })
        for (size_t i = std::max<size_t> (debut, 2); i < fin; ++i)
            pire = std::max (pire, std::abs ((double) (*c)[i] - 2.0 * (*c)[i - 1] + (*c)[i - 2]));
    return pire;
}
} // namespace

TEST (MoteurLissage, PremierBlocAtteintLesCiblesSansGlissement)
{
    auto m = moteurPret();
    auto s = reglages (2);
    s.depth = 80.0f;
    s.mix = 20.0f;
    s.voix = 3;
    s.coupeHaut = 5000.0f;
    s.delaiChorus = 25.0f;
    traiter (*m, s, 64);
    EXPECT_TRUE (memesCibles (m->courantes(), m->cibles()));
    EXPECT_TRUE (memesCibles (m->intermediaires(), m->cibles()));
    EXPECT_FALSE (m->lissageEnCours());
    EXPECT_EQ (m->courantes().retardChorus, 25.0 * fs / 1000.0);
    EXPECT_TRUE (m->modeActif (2));
    EXPECT_FALSE (m->modeActif (0));

    // The same after a reset, from other settings.
    m->reinitialiser();
    s.depth = 10.0f;
    s.mode = Mode::chorus;
    traiter (*m, s, 64);
    EXPECT_EQ (m->courantes().profondeur, 0.1);
    EXPECT_TRUE (m->modeActif (0));
    EXPECT_FALSE (m->modeActif (2));
}

TEST (MoteurLissage, ProfondeurGlisseSurDeuxEtagesDe50ms)
{
    auto m = moteurPret();
    auto s = reglages (0);
    traiter (*m, s, 512);
    const auto avant = m->courantes();

    s.depth = 100.0f;
    traiter (*m, s, 1);
    const double c = 1.0 - std::exp (-2.0 / (fs * 0.1));
    EXPECT_DOUBLE_EQ (m->coefLissageProfondeur(), c);
    const double b = 0.5 + 0.5 * c;
    EXPECT_DOUBLE_EQ (m->intermediaires().profondeur, b);
    EXPECT_DOUBLE_EQ (m->courantes().profondeur, 0.5 + (b - 0.5) * c);

    traiter (*m, s, (int) (0.5 * fs));
    EXPECT_NEAR (m->courantes().profondeur, 1.0, 5.0e-4);
    EXPECT_LT (m->courantes().profondeur, 1.0);
    EXPECT_EQ (m->courantes().melange, avant.melange);
    EXPECT_EQ (m->courantes().frequence, avant.frequence);
    EXPECT_EQ (m->courantes().retardChorus, avant.retardChorus);

    traiter (*m, s, (int) (1.5 * fs));
    EXPECT_EQ (m->courantes().profondeur, 1.0);
    EXPECT_FALSE (m->lissageEnCours());
}

TEST (MoteurLissage, DelaiChorusLimiteA003EchantillonParEchantillon)
{
    auto m = moteurPret();
    auto s = reglages (0);
    s.delaiChorus = 10.0f;
    traiter (*m, s, 256);

    s.delaiChorus = 30.0f;   // 480 to 1440 samples
    double precedente = m->intermediaires().retardChorus, precedenteCourante = m->courantes().retardChorus;
    int echantillons = 0;
    while (m->intermediaires().retardChorus < 1440.0 && echantillons < 40000)
    {
        traiter (*m, s, 1);
        ++echantillons;
        EXPECT_LE (m->intermediaires().retardChorus - precedente, 0.03 + 1.0e-9);
        EXPECT_LE (m->courantes().retardChorus - precedenteCourante, 0.03 + 1.0e-9);
        precedente = m->intermediaires().retardChorus;
        precedenteCourante = m->courantes().retardChorus;
    }
    EXPECT_GE (echantillons, 31999);   // 960 / 0.03 = 32000, to rounding
    EXPECT_LE (echantillons, 32001);
    EXPECT_EQ (m->intermediaires().retardChorus, 1440.0);
}

TEST (MoteurLissage, PassageChorusFlanger)
{
    auto m = moteurPret();
    auto s = reglages (0);
    s.feedback = 60.0f;
    traiter (*m, s, 4800);   // the inactive flanger's source detectors follow the input meanwhile
    ASSERT_FALSE (m->modeActif (1));
    ASSERT_GT (m->garde().enveloppeSource (1), 0.0);

    s.mode = Mode::flanger;
    m->appliquerParametres (s, 2);
    EXPECT_TRUE (m->modeActif (1));
    EXPECT_TRUE (m->modeActif (0));
    const auto& source = m->garde().detecteur (0);
    const auto& effet = m->garde().detecteur (1);
    for (int k = 0; k < 4; ++k)
        for (int voie = 0; voie < 4; ++voie)
            EXPECT_EQ (effet.sorties[k][0][voie], source.sorties[k][0][voie]);
    EXPECT_EQ (effet.entree[0][1], source.entree[0][1]);
    EXPECT_EQ (effet.precedentA[1], source.precedentA[1]);
    EXPECT_EQ (m->garde().enveloppeEffet (1), m->garde().enveloppeSource (1));
    EXPECT_EQ (m->garde().gain (1), 1.0);

    const double pas = 1.0 / (fs * 0.04);
    traiter (*m, s, 960);
    EXPECT_NEAR (m->courantes().rampeMode[1], 960 * pas, 1.0e-12);
    EXPECT_NEAR (m->courantes().rampeMode[0], 1.0 - 960 * pas, 1.0e-12);
    EXPECT_NEAR (m->poidsMode (1), 0.5, 1.0e-9);

    traiter (*m, s, 480);
    const double r = 1440 * pas;
    EXPECT_NEAR (m->poidsMode (1), courbeDouce (r) / (courbeDouce (r) + courbeDouce (1.0 - r)), 1.0e-9);
    EXPECT_TRUE (m->modeActif (0));

    traiter (*m, s, 481);   // 1921 samples: the 40 ms ramp is over
    EXPECT_FALSE (m->modeActif (0));
    EXPECT_EQ (m->poidsMode (1), 1.0);
    EXPECT_EQ (m->courantes().rampeMode[0], 0.0);

    // Back to the Chorus once it has stopped: its filters start from silence.
    ASSERT_NE (m->voix().coupeBas (0, 0).s1, 0.0);
    s.mode = Mode::chorus;
    m->appliquerParametres (s, 2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (m->voix().coupeBas (0, c).s1, 0.0);
        EXPECT_EQ (m->voix().coupeHaut (0, c).s2, 0.0);
    }
}

TEST (MoteurLissage, VoixQuiPartentGardentLeurPlace)
{
    auto m = moteurPret();
    auto s = reglages (0);
    s.voix = 3;   // voice 2 in the centre
    traiter (*m, s, 256);
    ASSERT_EQ (m->courantes().panVoix[2], 0.0);

    s.voix = 2;
    traiter (*m, s, 2400);
    EXPECT_GT (m->courantes().voixActive[2], 0.0);
    EXPECT_LT (m->courantes().voixActive[2], 0.2);
    EXPECT_EQ (m->courantes().panVoix[2], 0.0);   // fading out where it stood

    // Back to four before it is silent: voice 2 glides to its new place.
    s.voix = 4;
    traiter (*m, s, 1);
    EXPECT_GT (m->courantes().panVoix[2], -1.0 / 3.0);
    EXPECT_LT (m->courantes().panVoix[2], 0.0);

    // Two, then four once voices 2 and 3 are silent: their pans jump before they fade in.
    s.voix = 2;
    traiter (*m, s, 48000);
    ASSERT_EQ (m->courantes().voixActive[2], 0.0);
    ASSERT_EQ (m->intermediaires().voixActive[3], 0.0);
    s.voix = 4;
    m->appliquerParametres (s, 2);
    EXPECT_EQ (m->courantes().panVoix[2], -1.0 / 3.0);
    EXPECT_EQ (m->courantes().panVoix[3], 1.0 / 3.0);
    EXPECT_EQ (m->intermediaires().panVoix[3], 1.0 / 3.0);
}

TEST (MoteurLissage, CoefficientsLimites)
{
    auto m = moteurPret();

    const double rampes[4] {};   // every mode's ramp at 0: the Chorus alone
    double poids[4];
    poidsDesModes (rampes, poids);
    EXPECT_EQ (poids[0], 1.0);
    EXPECT_EQ (poids[1], 0.0);
    EXPECT_EQ (poids[3], 0.0);

    // High cut at its "Off" end: 2^log2 (20000) falls just short of 20000 and takes the fade
    // branch with t = 1, whose g is +inf: the low-pass then returns its input unchanged.
    auto s = reglages (0);
    s.coupeHaut = 20000.0f;
    traiter (*m, s, 16);
    EXPECT_TRUE (std::isinf (m->voix().coefsCoupeHaut().g));
    EtatSvf etat;
    auto bruitBlanc = bruit (1000, 1.0);
    for (float x : bruitBlanc.gauche)
        ASSERT_EQ (svfPasseBas (etat, m->voix().coefsCoupeHaut(), x), (double) x);

    // 18 kHz at 48 kHz lies in the fade zone above 16 kHz.
    m->reinitialiser();
    s.coupeHaut = 18000.0f;
    traiter (*m, s, 16);
    const double g = m->voix().coefsCoupeHaut().g;
    EXPECT_TRUE (std::isfinite (g));
    EXPECT_GT (g, std::tan (pi * 16000.0 / fs));
    EXPECT_GT (coupureVersG (19000.0, fs), g);
    EXPECT_EQ (coupureVersG (16000.0, fs), std::tan (pi * 16000.0 / fs));
    EXPECT_EQ (coupureVersG (20000.0, fs), HUGE_VAL);
    EXPECT_EQ (coupureVersG (500.0, fs), std::tan (pi * 500.0 / fs));
    EXPECT_EQ (coupureVersG (0.25, fs), std::tan (pi * 1.0 / fs));
}

//==============================================================================
// A jump of one setting, heard on a slow sine: the default smoothing must keep the output's
// curvature near that of the steady signal, while the same jump without smoothing (time 0)
// shows as a step. The second check proves the measure sees clicks.
struct Saut
{
    const char* nom;
    std::function<void (InstantaneParametres&)> avant, apres;
};

class MoteurSansClic : public ::testing::TestWithParam<int>
{
};

TEST_P (MoteurSansClic, SautDeReglageSansMarche)
{
    const Saut sauts[] = {
        { "mix", [] (auto& s) { s.mix = 0.0f; }, [] (auto& s) { s.mix = 100.0f; } },
        { "depth", [] (auto& s) { s.depth = 0.0f; }, [] (auto& s) { s.depth = 100.0f; } },
        { "output", [] (auto& s) { s.sortie = -12.0f; }, [] (auto& s) { s.sortie = 12.0f; } },
        { "mode", [] (auto&) {}, [] (auto& s) { s.mode = modeDIndice ((indice (s.mode) + 2) % 4); } },
        { "voices", [] (auto& s) { s.voix = 1; }, [] (auto& s) { s.voix = 4; } },
    };

    const int mode = GetParam();
    for (const auto& saut : sauts)
    {
        const std::string nom = saut.nom;
        if ((nom == "voices" && (mode == 1 || mode == 2)) || (nom == "depth" && mode == 3))
            continue;   // the flanger and the phaser have no voices, the doubler no depth
        double courbure[2] = {};
        double repos = 0.0;
        for (int lisse = 0; lisse < 2; ++lisse)
        {
            MoteurModulation m;
            m.preparer (fs);
            if (lisse == 0)
                m.reglerLissage (0.0);

            auto s = reglages (mode);
            s.rate = 0.5f;
            s.depth = 40.0f;
            s.sortie = -3.0f;
            saut.avant (s);
            const size_t n = (size_t) (0.6 * fs), changement = (size_t) (0.3 * fs);
            auto signal = sinus (n, 110.0, fs, 0.4);
            for (size_t debut = 0; debut < n; debut += 480)
            {
                if (debut == changement)
                    saut.apres (s);
                float* canaux[2] = { signal.gauche.data() + debut, signal.droite.data() + debut };
                m.traiterBloc (canaux, 2, 480, s, nullptr);
            }
            courbure[lisse] = pireCourbure (signal, changement, n);
            if (lisse == 1)   // the steady signal before the jump and once settled after it
                repos = std::max (pireCourbure (signal, changement / 2, changement),
                                  pireCourbure (signal, n - changement / 3, n));
        }
        EXPECT_LT (courbure[1], 3.0 * repos + 2.0e-4) << saut.nom << ", steady " << repos;
        EXPECT_GT (courbure[0], 10.0 * courbure[1]) << saut.nom << ": the measure must see the unsmoothed step";
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, MoteurSansClic, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& cas) { return std::string (nomsModes[cas.param]); });
