#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>

/** Recordings synthesised for the auto-adjust's tests, each built to sound like one
    instrument to the analysis. Deterministic: the noise is a fixed xorshift sequence. */
namespace signaux
{
constexpr double deuxPi = 6.283185307179586;

/** Uniform noise in [-1, 1) from a fixed seed. */
struct Bruit
{
    uint32_t etat = 0x12345678u;

    float suivant() noexcept
    {
        etat ^= etat << 13;
        etat ^= etat >> 17;
        etat ^= etat << 5;
        return (float) ((etat >> 8) * (1.0 / 8388608.0) - 1.0);
    }
};

/** A buffer of the given length whose every channel holds f (t in seconds). */
inline juce::AudioBuffer<float> remplir (int canaux, double frequence, double secondes,
                                         const std::function<double (double)>& f)
{
    const int n = (int) std::lround (secondes * frequence);
    juce::AudioBuffer<float> tampon (canaux, n);
    for (int i = 0; i < n; ++i)
    {
        const auto v = (float) f (i / frequence);
        for (int c = 0; c < canaux; ++c)
            tampon.setSample (c, i, v);
    }
    return tampon;
}

inline juce::AudioBuffer<float> sinus (double hz, double amplitude, double frequence, double secondes, int canaux = 2)
{
    return remplir (canaux, frequence, secondes,
                    [=] (double t) { return amplitude * std::sin (deuxPi * hz * t); });
}

/** A bass line: a low sine. */
inline juce::AudioBuffer<float> basse (double frequence) { return sinus (55.0, 0.5, frequence, 4.0); }

/** Drum hits: four bursts of white noise per second, each decaying in about 30 ms. */
inline juce::AudioBuffer<float> batterie (double frequence)
{
    Bruit bruit;
    return remplir (2, frequence, 4.0, [&] (double t) {
        const double depuisCoup = std::fmod (t, 0.25);
        return 0.8 * std::exp (-depuisCoup / 0.03) * bruit.suivant();
    });
}

/** Syllables: bursts of a 200 Hz tone with harmonics up to 2.6 kHz under a raised-cosine
    envelope, sylParSeconde of them per second, each dureeSyllabe long. */
inline juce::AudioBuffer<float> syllabes (double frequence, double sylParSeconde, double dureeSyllabe)
{
    double cycles = 0.0;
    return remplir (1, frequence, 5.0, [=] (double t) mutable {
        cycles += 200.0 * (1.0 + 0.05 * std::sin (deuxPi * 3.0 * t)) / frequence;   // a little vibrato
        const double dansSyllabe = std::fmod (t * sylParSeconde, 1.0) / sylParSeconde;
        if (dansSyllabe >= dureeSyllabe)
            return 0.0;
        const double enveloppe = 0.5 - 0.5 * std::cos (deuxPi * dansSyllabe / dureeSyllabe);
        double s = 0.0;
        for (int h = 1; h <= 13; ++h)
            s += std::sin (deuxPi * h * cycles) / h;
        return 0.4 * enveloppe * s;
    });
}

/** Lead voice: about three and a half syllables a second. */
inline juce::AudioBuffer<float> voixLead (double frequence) { return syllabes (frequence, 3.5, 0.15); }

/** Rap: six syllables a second. */
inline juce::AudioBuffer<float> voixRap (double frequence) { return syllabes (frequence, 6.0, 0.1); }

/** Plucked strings: two notes a second, each with harmonics decaying in about 150 ms. */
inline juce::AudioBuffer<float> guitare (double frequence, double secondes)
{
    const double notes[] = { 196.0, 247.0, 294.0, 330.0 };
    return remplir (2, frequence, secondes, [=] (double t) {
        const int index = (int) (t * 2.0);
        const double depuis = t - index * 0.5;
        const double f0 = notes[index % 4];
        double s = 0.0;
        for (int h = 1; h <= 8; ++h)
            s += std::exp (-depuis * h / 0.15) * std::sin (deuxPi * f0 * h * depuis) / h;
        return 0.5 * s;
    });
}

inline juce::AudioBuffer<float> guitare (double frequence) { return guitare (frequence, 5.0); }

/** A slow wide pad: a steady chord swelling gently by about 2 dB. */
inline juce::AudioBuffer<float> nappe (double frequence)
{
    const double accord[] = { 220.0, 277.18, 329.63, 440.0, 554.37 };
    return remplir (2, frequence, 6.0, [=] (double t) {
        double s = 0.0;
        for (const double f : accord)
            s += std::sin (deuxPi * f * t);
        return 0.12 * (1.0 + 0.12 * std::sin (deuxPi * 0.3 * t)) * s;
    });
}

/** A steady lead: a sawtooth-like tone at a constant level changing note four times a second. */
inline juce::AudioBuffer<float> leadSynthe (double frequence)
{
    const double notes[] = { 440.0, 587.33, 493.88, 659.25, 392.0 };
    double phase = 0.0;
    return remplir (2, frequence, 5.0, [=] (double t) mutable {
        const double f0 = notes[(int) (t * 4.0) % 5];
        phase += f0 / frequence;
        double s = 0.0;
        for (int h = 1; h <= 12; ++h)
            s += std::sin (deuxPi * h * phase) / h;
        return 0.3 * s;
    });
}
} // namespace signaux
