#include "autoadjust/Biquad.h"
#include "autoadjust/MesuresSon.h"

#include "SignauxSynthese.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantrel::autoreglage;

namespace
{
void attendreZeros (const MesuresSon& m, double fractionMedium)
{
    EXPECT_EQ (m.picsParSeconde, 0.0);
    EXPECT_EQ (m.fractionActive, 0.0);
    EXPECT_EQ (m.fractionGrave, 0.0);
    EXPECT_EQ (m.fractionMedium, fractionMedium);
    EXPECT_EQ (m.fractionAigu, 0.0);
    EXPECT_EQ (m.chuteMediane, 0.0);
    EXPECT_EQ (m.fluxParSeconde, 0.0);
    EXPECT_EQ (m.attaquesParSeconde, 0.0);
    EXPECT_EQ (m.secondesActives, 0.0);
}

/** Frame-aligned bursts of a 1 kHz tone after 5 silent frames: `salves` of them, `actives`
    frames on and `silence` frames off, then a last gap of `derniere` frames. */
juce::AudioBuffer<float> salvesAlignees (double fs, int salves, int actives, int silence, int derniere)
{
    const int trame = (int) std::lround (0.01 * fs);
    const int trames = 5 + salves * (actives + silence) - silence + derniere;
    juce::AudioBuffer<float> b (1, trames * trame);
    b.clear();
    for (int s = 0; s < salves; ++s)
        for (int i = 0; i < actives * trame; ++i)
        {
            const int t = (5 + s * (actives + silence)) * trame + i;
            b.setSample (0, t, (float) (0.5 * std::sin (signaux::deuxPi * 1000.0 * t / fs)));
        }
    return b;
}
} // namespace

TEST (MesuresSon, TropCourtOuSansFrequence)
{
    attendreZeros (mesurerSon (signaux::sinus (1000.0, 0.5, 48000.0, 4799.0 / 48000.0), 48000.0), 0.0);
    attendreZeros (mesurerSon (signaux::sinus (1000.0, 0.5, 48000.0, 1.0), 0.0), 0.0);
    attendreZeros (mesurerSon (signaux::sinus (1000.0, 0.5, 48000.0, 1.0), std::numeric_limits<double>::quiet_NaN()), 0.0);
    attendreZeros (mesurerSon (juce::AudioBuffer<float> (2, 0), 48000.0), 0.0);
}

TEST (MesuresSon, SilenceNumerique)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    attendreZeros (mesurerSon (silence, 48000.0), 1.0);

    // 4800 samples are exactly ten frames: measured
    const auto court = mesurerSon (signaux::sinus (1000.0, 0.5, 48000.0, 0.1), 48000.0);
    EXPECT_NEAR (court.secondesActives, 0.1, 1e-12);
}

TEST (MesuresSon, LongueurDesTrames)
{
    struct Cas { double fs; int echantillons; double secondes; };
    // 22050 Hz: lround (220.5) = 221, so 22000 samples are 99 frames, not 100
    const Cas cas[] = { { 22050.0, 22000, 0.99 }, { 44100.0, 44100, 1.0 }, { 44100.0, 44099, 0.99 },
                        { 48000.0, 48479, 1.0 } };
    for (const auto& c : cas)
    {
        const auto m = mesurerSon (signaux::sinus (1000.0, 0.5, c.fs, c.echantillons / c.fs), c.fs);
        EXPECT_NEAR (m.secondesActives, c.secondes, 1e-12) << c.fs << " Hz, " << c.echantillons;
        EXPECT_EQ (m.fractionActive, 1.0);
    }
}

TEST (MesuresSon, BandesDEnergie)
{
    struct Cas { double hz; double grave, medium, aigu; };
    const Cas cas[] = { { 55.0, 0.95, 0.0, 0.0 }, { 1000.0, 0.0, 0.99, 0.0 }, { 12000.0, 0.0, 0.0, 0.95 } };
    for (const double fs : { 44100.0, 48000.0 })
        for (const auto& c : cas)
        {
            const auto m = mesurerSon (signaux::sinus (c.hz, 0.5, fs, 2.0), fs);
            EXPECT_GE (m.fractionGrave, c.grave) << c.hz;
            EXPECT_GE (m.fractionMedium, c.medium) << c.hz;
            EXPECT_GE (m.fractionAigu, c.aigu) << c.hz;
            EXPECT_NEAR (m.fractionGrave + m.fractionMedium + m.fractionAigu, 1.0, 1e-9) << c.hz;
        }
}

TEST (MesuresSon, PausesEtPics)
{
    // six bursts of 10 frames, 15 frames apart, then a last gap: 24 frames are not a pause,
    // 25 are, and take 0.25 s off the sounding time
    for (const int derniere : { 24, 25 })
    {
        const auto m = mesurerSon (salvesAlignees (48000.0, 6, 10, 15, derniere), 48000.0);
        const int trames = 5 + 6 * 25 - 15 + derniere;
        const double sonnant = 0.01 * (trames - (derniere >= 25 ? derniere : 0));
        EXPECT_NEAR (m.picsParSeconde, 6.0 / sonnant, 1e-9) << derniere;
        EXPECT_NEAR (m.secondesActives, 0.6, 1e-12);
        EXPECT_NEAR (m.attaquesParSeconde, 6.0 / 0.6, 1e-9);
        EXPECT_GT (m.chuteMediane, 100.0);   // 120 ms after the peak the tone has stopped
    }
}

TEST (MesuresSon, LesTauxDivisentParUneDemiSecondeAuMoins)
{
    // one 200 ms burst in a second of silence: one peak, one onset, 0.2 s of sound
    const auto m = mesurerSon (salvesAlignees (48000.0, 1, 20, 0, 75), 48000.0);
    EXPECT_NEAR (m.secondesActives, 0.2, 1e-12);
    EXPECT_NEAR (m.picsParSeconde, 1.0 / 0.5, 1e-9);
    EXPECT_NEAR (m.attaquesParSeconde, 1.0 / 0.5, 1e-9);
}

TEST (MesuresSon, FluxSpectral)
{
    // ten bursts of noise, each after 200 ms of silence: one flux peak per burst
    const double fs = 48000.0;
    signaux::Bruit bruit;
    juce::AudioBuffer<float> b (1, 192000);
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (0, i, i % 19200 >= 9600 ? 0.5f * bruit.suivant() : 0.0f);
    const auto m = mesurerSon (b, fs);
    EXPECT_NEAR (m.secondesActives, 2.0, 1e-12);
    EXPECT_NEAR (m.fluxParSeconde, 10.0 / 2.0, 1e-9);

    // one hop only: a flux series of one zero, no peak
    const auto une = mesurerSon (signaux::remplir (1, 8000.0, 2048.0 / 8000.0, [&] (double) { return bruit.suivant(); }),
                                 8000.0);
    EXPECT_GT (une.secondesActives, 0.0);
    EXPECT_EQ (une.fluxParSeconde, 0.0);

    // a steady chord has no flux peaks
    EXPECT_EQ (mesurerSon (signaux::nappe (fs), fs).fluxParSeconde, 0.0);
}

TEST (MesuresSon, CanauxMoyennes)
{
    const double fs = 48000.0;
    auto oppose = signaux::sinus (1000.0, 0.5, fs, 1.0);
    oppose.applyGain (1, 0, oppose.getNumSamples(), -1.0f);
    attendreZeros (mesurerSon (oppose, fs), 1.0);   // the mean of L and -L is silence

    auto trois = juce::AudioBuffer<float> (3, 48000);
    const auto stereo = signaux::guitare (fs);
    signaux::Bruit bruit;
    for (int c = 0; c < 2; ++c)
        trois.copyFrom (c, 0, stereo, c, 0, 48000);
    for (int i = 0; i < 48000; ++i)
        trois.setSample (2, i, bruit.suivant());
    juce::AudioBuffer<float> deux (2, 48000);
    for (int c = 0; c < 2; ++c)
        deux.copyFrom (c, 0, stereo, c, 0, 48000);

    const auto a = mesurerSon (trois, fs), b = mesurerSon (deux, fs);
    EXPECT_EQ (a.picsParSeconde, b.picsParSeconde);
    EXPECT_EQ (a.fractionAigu, b.fractionAigu);
    EXPECT_EQ (a.fluxParSeconde, b.fluxParSeconde);
    EXPECT_EQ (a.chuteMediane, b.chuteMediane);
}

TEST (MesuresSon, Deterministe)
{
    const auto b = signaux::batterie (44100.0);
    const auto a = mesurerSon (b, 44100.0), c = mesurerSon (b, 44100.0);
    EXPECT_EQ (std::memcmp (&a, &c, sizeof (MesuresSon)), 0);
}

TEST (MesuresSon, Mediane)
{
    EXPECT_EQ (mediane ({}), 0.0);
    EXPECT_EQ (mediane ({ 3.0 }), 3.0);
    EXPECT_EQ (mediane ({ 8.0, 2.0, 6.0, 4.0 }), 6.0);   // the upper middle value
    EXPECT_EQ (mediane ({ 5.0, -1.0, 2.0 }), 2.0);
}

TEST (MesuresSon, Biquads)
{
    // a low-pass passes DC with gain 1; a high-pass removes it
    auto bas = biquadConcevoir (1, 150.0, 48000.0, 0.70710678);
    auto haut = biquadConcevoir (0, 300.0, 48000.0, 0.70710678);
    double yb = 0.0, yh = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        yb = biquadPas (bas, 1.0);
        yh = biquadPas (haut, 1.0);
    }
    EXPECT_NEAR (yb, 1.0, 1e-9);
    EXPECT_NEAR (yh, 0.0, 1e-9);
    // the cutoff is limited to 0.45 x fs: 5 kHz at 8 kHz designs as 3.6 kHz
    const auto limite = biquadConcevoir (0, 5000.0, 8000.0, 0.70710678);
    const auto attendu = biquadConcevoir (0, 3600.0, 8000.0, 0.70710678);
    EXPECT_EQ (limite.b0, attendu.b0);
    EXPECT_EQ (limite.a2, attendu.a2);
    // the first step's output is b0 x (zero state)
    auto premier = biquadConcevoir (1, 3000.0, 48000.0, 0.70710678);
    EXPECT_EQ (biquadPas (premier, 2.0), 2.0 * premier.b0);
}
