/*
 * Runs the host test suite: gtest takes its own flags first, then the bundle path is kept for the
 * tests, the port base from sixPortsLibres goes to VANTREL_PORT_ESSAI when positive, and
 * hote::Initialisation lasts the whole run.
 */
#include "Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

juce::String cheminBundle;
int basePortsEssai = 0;

// The bundle's path comes first on the command line; listing the cases needs none.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();
    // InitGoogleTest has already removed the flags it knows, so argv[1] is the first argument left
    // after them.
    if (argc < 2)
    {
        std::cerr << "usage: TestsHote BUNDLE\n";
        return 2;
    }
    cheminBundle = argv[1];
    basePortsEssai = sixPortsLibres();
    if (basePortsEssai > 0)
    {
#if JUCE_WINDOWS
        _putenv_s ("VANTREL_PORT_ESSAI", std::to_string (basePortsEssai).c_str());
#else
        setenv ("VANTREL_PORT_ESSAI", std::to_string (basePortsEssai).c_str(), 1);
#endif
    }
    hote::Initialisation initialisation;
    return RUN_ALL_TESTS();
}
