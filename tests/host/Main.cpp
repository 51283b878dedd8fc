#include "Bundle.h"

#include <gtest/gtest.h>

juce::String cheminBundle;

// The bundle's path comes first on the command line; listing the cases needs none.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();
    if (argc < 2)
    {
        std::cerr << "usage: TestsHote BUNDLE\n";
        return 2;
    }
    cheminBundle = argv[1];
    hote::Initialisation initialisation;
    return RUN_ALL_TESTS();
}
