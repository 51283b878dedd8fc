#pragma once

#include <juce_core/juce_core.h>

#include <fstream>
#include <vector>

/** The ports a test may take for six in a row, inclusive: outside the range the system gives
    to the local end of outgoing connections, from which any connection on the machine may
    take a port after it was found free. */
inline std::vector<juce::Range<int>> plagesPortsEssai()
{
    // Below Windows' dynamic ports (49152 up) and, under Wine whose sockets are the Linux
    // host's, below Linux's default range (32768 up); also where the range cannot be read.
    const std::vector<juce::Range<int>> parDefaut { { 20000, 32768 } };
#if JUCE_LINUX
    std::ifstream fichier ("/proc/sys/net/ipv4/ip_local_port_range");
    int premier = 0, dernier = 0;
    if (! (fichier >> premier >> dernier) || premier < 1 || premier > dernier || dernier > 65535)
        return parDefaut;

    // Away from the registered services below 20000 while there is room for that.
    for (const int plancher : { 20000, 1025 })
    {
        std::vector<juce::Range<int>> plages;
        for (const auto p : { juce::Range<int> (plancher, premier), juce::Range<int> (juce::jmax (plancher, dernier + 1), 65536) })
            if (p.getLength() >= 6)
                plages.push_back (p);
        if (! plages.empty())
            return plages;
    }
    return parDefaut;
#else
    return parDefaut;
#endif
}

/** Six consecutive free loopback ports, or 0: the member's port and its five fall-backs, for a
    test's own leader. Drawn on multiples of 8, so that two draws share all six ports or none.
    Shared by the unit and the host tests. */
inline int sixPortsLibres()
{
    std::vector<int> bases;
    for (const auto& p : plagesPortsEssai())
        for (int b = (p.getStart() + 7) / 8 * 8; b + 6 <= p.getEnd(); b += 8)
            bases.push_back (b);
    if (bases.empty())
        return 0;

    juce::Random aleatoire;
    for (int essai = 0; essai < 500; ++essai)
    {
        const int base = bases[(size_t) aleatoire.nextInt ((int) bases.size())];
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
