// The display's scales, grids, information lines and readouts, with the texts the user reads.

#include "core/common/Utf8.h"
#include "core/engine/Rythme.h"
#include "editor/EchelleMouvement.h"
#include "editor/EchellePrises.h"
#include "editor/LecturesStereo.h"

#include <gtest/gtest.h>

namespace
{
// One voice at 0.8 Hz. The delays are left at their defaults, which the texts below show as 10 ms
// for the chorus.
InstantaneParametres reglages (int mode, float depth = 50.0f)
{
    InstantaneParametres s;
    s.mode = modeDIndice (mode);
    s.voix = 1;
    s.depth = depth;
    s.rate = 0.8f;
    return s;
}

// Phaser ticks (mode 2) are labelled as frequencies; the other modes are labelled in milliseconds.
std::vector<juce::String> etiquettes (int mode, const EchelleMouvement& e)
{
    std::vector<juce::String> textes;
    for (const auto v : graduationsMouvement (modeDIndice (mode), e))
        textes.push_back (mode == 2 ? texteFrequence (v) : texteMs (v));
    return textes;
}

using Textes = std::vector<juce::String>;
} // namespace

class LoisMouvement : public ::testing::Test
{
protected:
    // The curves built below take their colours from the current palette.
    void SetUp() override { paletteCourante = &paletteClaire; }
};

TEST_F (LoisMouvement, UneVoixDeChorus)
{
    const auto s = reglages (0);
    const auto courbes = courbesMode (s, 48000.0, true);
    const auto e = echelleMouvement (Mode::chorus, courbes);
    EXPECT_FALSE (e.logarithmique);
    // Depth 50 % swings the 10 ms voice by ±2.5 ms, from 7.5 to 12.5 ms. The scale widens this to
    // 6..14 with ticks every 2 ms.
    EXPECT_EQ (e.lo, 6.0);
    EXPECT_EQ (e.hi, 14.0);
    EXPECT_EQ (graduationsMouvement (Mode::chorus, e), (std::vector<double> { 6, 8, 10, 12, 14 }));
    // Values under 10 ms keep one decimal; from 10 ms up they are whole numbers.
    EXPECT_EQ (etiquettes (0, e), (Textes { "6,0 ms", "8,0 ms", "10 ms", "12 ms", "14 ms" }));

    const auto f = frequenceLfo (s, 4.0);
    EXPECT_EQ (texteInfoMouvement (s, f, courbes), utf8 ("RATE 0,80 Hz  ·  ± 2,5 ms autour de 10 ms"));
    // 1 / 0.8 Hz = 1.25 s.
    EXPECT_EQ (texteCycle (s, f), "1 cycle = 1,25 s");

    EXPECT_FLOAT_EQ (positionEchelle (e, 6.0), 0.0f);
    // The scale is linear: 10 is halfway between 6 and 14. Values outside the scale are clamped to
    // 0 or 1.
    EXPECT_FLOAT_EQ (positionEchelle (e, 10.0), 0.5f);
    EXPECT_FLOAT_EQ (positionEchelle (e, 100.0), 1.0f);   // off the scale: at the edge
    EXPECT_FLOAT_EQ (positionEchelle (e, -3.0), 0.0f);
}

TEST_F (LoisMouvement, ChorusSansProfondeur)
{
    auto s = reglages (0, 0.0f);
    s.delaiChorus = 12.0f;
    const auto courbes = courbesMode (s, 48000.0, true);
    const auto e = echelleMouvement (Mode::chorus, courbes);
    // With no depth the curve is flat at 12 ms, and the scale still opens to ±1 ms around it.
    EXPECT_EQ (e.lo, 11.0);
    EXPECT_EQ (e.hi, 13.0);
    EXPECT_EQ (graduationsMouvement (Mode::chorus, e), (std::vector<double> { 11, 12, 13 }));
    EXPECT_TRUE (texteInfoMouvement (s, 0.8, courbes).contains (utf8 ("± 0,0 ms autour de 12 ms")));

    // a short delay: the scale never goes below 0
    s.depth = 100.0f;
    s.delaiChorus = 3.0f;
    s.voix = 4;
    EXPECT_EQ (echelleMouvement (Mode::chorus, courbesMode (s, 48000.0, true)).lo, 0.0);

    // step 5 beyond 16 ms of span, 2 beyond 6
    EXPECT_EQ (graduationsMouvement (Mode::chorus, { 3.0, 27.0, false }), (std::vector<double> { 5, 10, 15, 20, 25 }));
    EXPECT_EQ (graduationsMouvement (Mode::chorus, { 3.0, 10.0, false }), (std::vector<double> { 4, 6, 8, 10 }));
}

TEST_F (LoisMouvement, PhaserEtFlanger)
{
    const auto phaser = reglages (2);
    const auto ep = echelleMouvement (Mode::phaser, {});
    EXPECT_TRUE (ep.logarithmique);
    EXPECT_EQ (etiquettes (2, ep), (Textes { "100 Hz", "300 Hz", "1,0 kHz", "3,0 kHz" }));
    EXPECT_EQ (texteInfoMouvement (phaser, 0.8, {}), utf8 ("RATE 0,80 Hz  ·  247 Hz → 2,0 kHz"));
    EXPECT_FLOAT_EQ (positionEchelle (ep, 50.0), 0.0f);
    EXPECT_FLOAT_EQ (positionEchelle (ep, 8000.0), 1.0f);
    // On the log scale, 0.5 falls at the geometric mean of 50 Hz and 8 kHz: sqrt(50 × 8000) ≈
    // 632.46.
    EXPECT_NEAR (positionEchelle (ep, 632.45553), 0.5f, 1.0e-6f);   // the geometric middle
    // 0 Hz is clamped to the bottom of the scale and does not reach a logarithm of zero.
    EXPECT_FLOAT_EQ (positionEchelle (ep, 0.0), 0.0f);

    const auto flanger = reglages (1);
    const auto ef = echelleMouvement (Mode::flanger, {});
    // The flanger scale is fixed and does not depend on the curves, which are passed empty here.
    EXPECT_EQ (ef.lo, 0.3);
    EXPECT_EQ (ef.hi, 12.0);
    EXPECT_EQ (etiquettes (1, ef), (Textes { "0,5 ms", "1,0 ms", "2,0 ms", "5,0 ms", "10 ms" }));
    EXPECT_EQ (texteInfoMouvement (flanger, 0.8, {}), utf8 ("RATE 0,80 Hz  ·  0,9 ms → 4,1 ms"));
}

TEST_F (LoisMouvement, TempoEtCycle)
{
    auto s = reglages (1);
    s.sync = true;
    s.note = 5;   // 1/4
    s.tempo = 120.0;
    const auto f = frequenceLfo (s, 4.0);
    // A quarter note at 120 bpm lasts 0.5 s, which gives 2 cycles per second.
    EXPECT_DOUBLE_EQ (f, 2.0);
    EXPECT_TRUE (texteInfoMouvement (s, f, {}).startsWith (utf8 ("RATE 1/4 · 2,0 Hz  ·  ")));
    EXPECT_EQ (texteCycle (s, f), "1 cycle = 500 ms (1/4)");

    s.sync = false;
    EXPECT_EQ (texteCycle (s, 1.0), "1 cycle = 1,00 s");
    // Cycles under one second are shown in milliseconds: 1 / 1.01 Hz ≈ 0.990 s reads 990 ms. A
    // rate of 0 Hz shows a dash.
    EXPECT_EQ (texteCycle (s, 1.01), "1 cycle = 990 ms");
    EXPECT_EQ (texteCycle (s, 0.0), utf8 ("1 cycle = —"));
}

// Doubler delay and detune with a voice count, then the expected scale bottom, top and step, the
// information line (also used as the failure label), and the tick labels. An empty label list
// skips the label check.
struct CasPrises
{
    float delai, detune;
    int n;
    double bas, haut, pas;
    const char* info;
    std::vector<const char*> etiquettes;
};

TEST (LoisPrises, EchellesEtInformation)
{
    const CasPrises cas[] = {
        { 22.0f, 12.0f, 2, 5.0, 30.0, 5.0, "± 3,4 ms et ± 12 cents, au hasard",
          { "5,0 ms", "10 ms", "15 ms", "20 ms", "25 ms", "30 ms" } },
        { 40.0f, 50.0f, 4, 10.0, 50.0, 10.0, "± 8,0 ms et ± 50 cents, au hasard",
          { "10 ms", "20 ms", "30 ms", "40 ms", "50 ms" } },
        { 10.0f, 0.0f, 1, 0.0, 15.0, 5.0, "± 2,0 ms et ± 0,0 cents, au hasard", { "0,0 ms", "5,0 ms", "10 ms", "15 ms" } },
        { 22.0f, 12.3f, 2, 5.0, 30.0, 5.0, "± 3,5 ms et ± 12,3 cents, au hasard", {} },
        { 22.0f, 9.5f, 2, 5.0, 30.0, 5.0, "± 3,1 ms et ± 9,5 cents, au hasard", {} },
    };
    for (const auto& c : cas)
    {
        InstantaneParametres s;
        s.delaiDoubler = c.delai;
        s.detune = c.detune;
        const auto plage = plagePrises (s, c.n);
        const auto e = echellePrises (plage);
        EXPECT_EQ (e.bas, c.bas) << c.info;
        EXPECT_EQ (e.haut, c.haut) << c.info;
        EXPECT_EQ (e.pas(), c.pas) << c.info;
        // Detune keeps its decimal when it has one (12.3, 9.5) and shows 0 as 0,0. The ms figure
        // is the widest limit over the voices.
        EXPECT_EQ (texteInfoPrises (plage.plusLarge, (double) s.detune), utf8 (c.info));
        if (c.etiquettes.empty())
            continue;
        Textes attendues, lues;
        for (const auto* t : c.etiquettes)
            attendues.push_back (t);
        // The small tolerance keeps the top tick when repeated adding of the step lands just above
        // the top.
        for (double v = e.bas; v <= e.haut + 1.0e-9; v += e.pas())
            lues.push_back (texteMs (v));
        EXPECT_EQ (lues, attendues) << c.info;
    }

    InstantaneParametres s;
    EXPECT_NEAR (retardPrise (s, 0), 13.64, 1.0e-12);
    EXPECT_NEAR (limitePrise (s, 0), 3.44, 1.0e-12);
    s.delaiDoubler = 10.0f;
    s.detune = 0.0f;
    EXPECT_NEAR (retardPrise (s, 0), 6.2, 1.0e-12);
    // Delay 10 ms with no detune gives a 2.0 ms limit, the ± 2,0 ms of the third case above.
    EXPECT_EQ (limitePrise (s, 0), 2.0);

    // a narrow range still gets a 5 ms span
    EchellePrises etroite { 10.0, 10.0 };
    EXPECT_EQ (etroite.etendue(), 5.0);
    EXPECT_FLOAT_EQ (etroite.position (12.5), 0.5f);
    EXPECT_FLOAT_EQ (etroite.position (0.0), 0.0f);
    EXPECT_FLOAT_EQ (etroite.position (99.0), 1.0f);
}

struct CasLecture
{
    float valeur;
    const char* texte;
    // Points to the palette member holding the expected colour, so one table serves any palette.
    juce::Colour PaletteTheme::*couleur;
};

TEST (LecturesStereo, SeuilsDeCouleurEtTextes)
{
    const auto& p = paletteClaire;
    const CasLecture correlations[] = {
        { 1.0f, "+1,00", &PaletteTheme::valeurBonne },      { 0.3f, "+0,30", &PaletteTheme::valeurBonne },
        { 0.299f, "+0,30", &PaletteTheme::valeurLimite },   { 0.0f, "0,00", &PaletteTheme::valeurLimite },
        { -0.004f, "−0,00", &PaletteTheme::valeurMauvaise }, { -1.0f, "−1,00", &PaletteTheme::valeurMauvaise },
    };
    for (const auto& c : correlations)
    {
        const auto l = lectureCorrelation (p, c.valeur, false);
        EXPECT_EQ (l.texte, utf8 (c.texte)) << c.valeur;
        EXPECT_EQ (l.couleur, p.*c.couleur) << c.valeur;
    }

    const CasLecture pertes[] = {
        { 0.0f, "0,0 dB", &PaletteTheme::valeurBonne },        { -1.49f, "−1,5 dB", &PaletteTheme::valeurBonne },
        { -1.5f, "−1,5 dB", &PaletteTheme::valeurLimite },      { -3.49f, "−3,5 dB", &PaletteTheme::valeurLimite },
        { -3.5f, "−3,5 dB", &PaletteTheme::valeurMauvaise },    { -60.0f, "−60,0 dB", &PaletteTheme::valeurMauvaise },
    };
    for (const auto& c : pertes)
    {
        const auto l = lecturePerteMono (p, c.valeur, false);
        EXPECT_EQ (l.texte, utf8 (c.texte)) << c.valeur;
        EXPECT_EQ (l.couleur, p.*c.couleur) << c.valeur;
    }

    // 62.5 % rounds to 62 and 37.5 % rounds to 38: the percentages round half to even.
    EXPECT_EQ (lectureLargeur (p, 0.625f, false).texte, "62 %");   // half to even
    EXPECT_EQ (lectureLargeur (p, 0.375f, false).texte, "38 %");
    EXPECT_EQ (lectureLargeur (p, 0.0f, false).couleur, p.texteValeur);

    // silence: a dash in the secondary colour for all three
    EXPECT_TRUE (silenceStereo (-150.0f));
    EXPECT_TRUE (silenceStereo (-90.01f));
    // Silence is strictly below -90 dB.
    EXPECT_FALSE (silenceStereo (-90.0f));
    for (const auto& l : { lectureCorrelation (p, -1.0f, true), lecturePerteMono (p, -60.0f, true),
                           lectureLargeur (p, 1.0f, true) })
    {
        EXPECT_EQ (l.texte, utf8 ("—"));
        EXPECT_EQ (l.couleur, p.texteSecondaire);
    }
}

TEST (LecturesStereo, EchelleDuGoniometre)
{
    // up at once, then 8 % of the gap per paint
    float e = suivreEchelleGonio (0.0f, 0.5f);
    EXPECT_EQ (e, 0.5f);
    EXPECT_EQ (suivreEchelleGonio (e, 0.7f), 0.7f);
    e = suivreEchelleGonio (e, 0.1f);
    // A lower peak decays by 8 % of the gap per paint: 0.5 - 0.4 × 0.08 = 0.468. The unassigned
    // call above leaves e at 0.5.
    EXPECT_FLOAT_EQ (e, 0.5f - 0.4f * 0.08f);

    // on silence the floor peak is below the dots' threshold: they vanish after a while
    const float plancher = 1.0e-6f * 0.70710677f;
    e = 0.5f;
    int peintures = 0;
    // The cap of 1000 paints stops the loop if the dots never vanish, so the test fails instead of
    // hanging.
    while (facteurGonio (89.0f, e) > 0.0f && peintures < 1000)
    {
        e = suivreEchelleGonio (e, plancher);
        ++peintures;
    }
    EXPECT_GT (peintures, 100);
    EXPECT_LT (peintures, 200);   // 0.92^n x 0.5 <= 1e-5 near n = 130
    // 89 × 0.92 / 0.5 = 163.76.
    EXPECT_FLOAT_EQ (facteurGonio (89.0f, 0.5f), 89.0f * 0.92f / 0.5f);
}
