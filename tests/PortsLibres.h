#pragma once

#include <juce_core/juce_core.h>

/** Six consecutive free loopback ports, or 0: the member's port and its five fall-backs, for a
    test's own leader. Shared by the unit and the host tests. */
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
