#pragma once

#include "HoteVst3.h"

#include <gtest/gtest.h>

extern juce::String cheminBundle;

/** The built bundle, loaded as a host loads it. */
inline hote::Greffon chargerBundle (double frequence = 48000.0, int bloc = 512)
{
    juce::String erreur;
    auto g = hote::charger (cheminBundle, frequence, bloc, erreur);
    EXPECT_NE (g.instance, nullptr) << erreur;
    return g;
}

/** Six consecutive free loopback ports, or 0. */
inline int sixPortsLibres()
{
    juce::Random aleatoire;
    for (int essai = 0; essai < 500; ++essai)
    {
        const int base = 20000 + 8 * aleatoire.nextInt (5000);
        bool libres = true;
        for (int k = 0; k < 6 && libres; ++k)
        {
            juce::StreamingSocket s;
            libres = s.createListener (base + k, "127.0.0.1");
        }
        if (libres)
            return base;
    }
    return 0;
}
