#pragma once

#include "HoteVst3.h"
#include "tests/PortsLibres.h"

#include <gtest/gtest.h>

#include <functional>

extern juce::String cheminBundle;

/** The first of the six loopback ports where this process's tests run their leaders, or 0 when
    none were free. Put in VANTREL_PORT_ESSAI before any test runs: the bundle reads it once per
    process, at its first instance, and the console hosts started here inherit it. */
extern int basePortsEssai;

/** Runs this thread's message loop until the condition holds (true) or delaiMs has passed. */
inline bool attendre (const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        hote::pomperMessages();
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        juce::Thread::sleep (2);
    }
}

/** The built bundle, loaded as a host loads it. */
inline hote::Greffon chargerBundle (double frequence = 48000.0, int bloc = 512)
{
    juce::String erreur;
    auto g = hote::charger (cheminBundle, frequence, bloc, erreur);
    EXPECT_NE (g.instance, nullptr) << erreur;
    return g;
}

