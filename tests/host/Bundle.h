#pragma once

#include "HoteVst3.h"
#include "tests/PortsLibres.h"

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

