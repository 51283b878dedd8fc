/*
 * Tests how the base port is read: portDepuisTexte parses like atoi and falls back to 47860 for a
 * result of 1024 or less, with no upper bound and overflow held at INT_MAX, while portDeBase reads
 * its variable once per process.
 */
#include "OutilsReseau.h"

#include "network/Membre.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace vantrel::reseau;

TEST (ReseauPort, LitLaVariableCommeAtoi)
{
    // "30 00" parses as 30, which is 1024 or less and so gives the default.
    struct Cas { const char* texte; int base; };
    const Cas cas[] = {
        { "", 47860 },      { "abc", 47860 },    { "0", 47860 },        { "-5", 47860 },
        { "1024", 47860 },  { "1025", 1025 },    { "5000abc", 5000 },   { "70000", 70000 },
        { " \t2000", 2000 }, { "+3000", 3000 },  { "30 00", 47860 }, { "- 3000", 47860 },
        { "99999999999999999999", INT_MAX },
    };
    for (const auto& c : cas)
        EXPECT_EQ (portDepuisTexte (c.texte), c.base) << '"' << c.texte << '"';
}

TEST (ReseauPort, LaBaseEstLueUneFoisParProcessus)
{
    EXPECT_EQ (portDeBase(), essaisReseau::base());

    const auto avant = juce::SystemStats::getEnvironmentVariable ("VANTREL_PORT_ESSAI", {});
    // A change after the first read has no effect; the old value is then put back.
    setenv ("VANTREL_PORT_ESSAI", "5000", 1);
    EXPECT_EQ (portDeBase(), essaisReseau::base());
    setenv ("VANTREL_PORT_ESSAI", avant.toRawUTF8(), 1);
}
