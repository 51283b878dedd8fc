#include "network/FileEnvoi.h"
#include "network/FileReglages.h"
#include "network/Messages.h"

#include <gtest/gtest.h>

#include <string>

using vantrel::reseau::FileEnvoi;
using vantrel::reseau::FileReglages;
using vantrel::reseau::objet;

namespace
{
// One letter per type: b "bonjour", p "piste", l "parametres" (the list), a a type the
// member never sends, and "mesures" by its peaks: m silent (-150 dB in and out), e a peak at
// the input, s one at the output, M both.
const char* typeDe (char lettre)
{
    switch (lettre)
    {
        case 'b': return "bonjour";
        case 'p': return "piste";
        case 'l': return "parametres";
        case 'm': case 'e': case 's': case 'M': return "mesures";
        default: return "essai";
    }
}

juce::var messageDe (char lettre, int n)
{
    if (juce::String (typeDe (lettre)) != "mesures")
        return objet ({ { "type", typeDe (lettre) }, { "n", n } });

    const bool entree = lettre == 'e' || lettre == 'M', sortie = lettre == 's' || lettre == 'M';
    return objet ({ { "type", "mesures" }, { "n", n },
                    { "entree", entree ? -6.0 : -150.0 }, { "sortie", sortie ? -3.0 : -150.0 } });
}

char lettreDe (const juce::var& message)
{
    const auto type = message["type"].toString();
    if (type == "mesures")
    {
        const bool entree = (double) message["entree"] > -150.0, sortie = (double) message["sortie"] > -150.0;
        return entree && sortie ? 'M' : entree ? 'e' : sortie ? 's' : 'm';
    }
    for (const char c : { 'b', 'p', 'l' })
        if (type == typeDe (c))
            return c;
    return 'a';
}

/** Adds one message per letter, numbered from 0 in order, then empties the file and
    tells what came out, as "b0 m3 ..." */
std::string passer (const std::string& lettres)
{
    FileEnvoi file;
    for (size_t i = 0; i < lettres.size(); ++i)
    {
        file.ajouter (messageDe (lettres[i], (int) i));
        EXPECT_LE (file.taille(), FileEnvoi::capacite);
    }

    std::string sortis;
    while (const auto m = file.prendre())
        sortis += (sortis.empty() ? "" : " ") + std::string (1, lettreDe (*m))
                  + std::to_string ((int) (*m)["n"]);
    return sortis;
}

/** "m3 m4 m5" for ('m', 3, 5). */
std::string suite (char lettre, int de, int a)
{
    std::string s;
    for (int n = de; n <= a; ++n)
        s += (s.empty() ? "" : " ") + std::string (1, lettre) + std::to_string (n);
    return s;
}
} // namespace

TEST (ReseauFile, UneFilePleineNeJetteQueLePerimeEtLAccessoire)
{
    static_assert (FileEnvoi::capacite == 16, "the cases below count on 16");
    const std::string m15 (15, 'm');
    struct Cas { std::string lettres, sortis; };
    const Cas cas[] = {
        // within the capacity nothing goes, whatever the types
        { "bpmlap", "b0 p1 m2 l3 a4 p5" },
        { "b" + std::string (15, 'a'), "b0 " + suite ('a', 1, 15) },
        // older metering goes first; the greeting and the newest metering stay
        { "b" + std::string (20, 'm'), "b0 " + suite ('m', 6, 20) },
        // older lists and metering, oldest first, around a name that stays
        { "bp" + std::string (7, 'l') + std::string (7, 'm') + "lm",
          "b0 p1 " + suite ('l', 4, 8) + " " + suite ('m', 9, 15) + " l16 m17" },
        // messages of other types go before anything the leader needs
        { "lm" + std::string (20, 'a'), "l0 m1 " + suite ('a', 8, 21) },
        { "a" + m15 + "a", suite ('m', 1, 15) + " a16" },
        // only names can fill it: the oldest replaced name goes, the newest stays
        { "b" + std::string (15, 'p') + "m", "b0 " + suite ('p', 2, 15) + " m16" },
        // a dropped metering's peaks go to the next one, the larger of each kept
        { "bM" + std::string (15, 'm'), "b0 M2 " + suite ('m', 3, 16) },
        { "bes" + std::string (14, 'm'), "b0 M2 " + suite ('m', 3, 16) },
        { "bmM" + std::string (14, 'm'), "b0 M2 " + suite ('m', 3, 16) },
        // and on along the drops, past the other types, until one stays
        { "be" + std::string (19, 'm'), "b0 e6 " + suite ('m', 7, 20) },
        { "bel" + std::string (14, 'm'), "b0 l2 e3 " + suite ('m', 4, 16) },
    };
    for (const auto& c : cas)
        EXPECT_EQ (passer (c.lettres), c.sortis) << c.lettres;
}

TEST (ReseauFile, RendDansLOrdreEtSeVide)
{
    FileEnvoi file;
    EXPECT_FALSE (file.prendre().has_value());

    file.ajouter (juce::var());   // a void message is a message all the same
    file.ajouter (objet ({ { "type", "piste" } }));
    ASSERT_EQ (file.taille(), 2u);
    const auto premier = file.prendre();
    ASSERT_TRUE (premier.has_value());
    EXPECT_TRUE (premier->isVoid());

    file.vider();
    EXPECT_EQ (file.taille(), 0u);
    EXPECT_FALSE (file.prendre().has_value());
}

TEST (ReseauFileReglages, GardeChaqueReglageTantQuIlYADeLaPlacePuisLeDernierDeChaqueParametre)
{
    FileReglages file;
    const auto texte = [&file]
    {
        std::string s;
        FileReglages copie;
        while (auto r = file.prendre())
        {
            s += (s.empty() ? "" : " ") + r->parametre.toStdString() + (r->brut ? "=" : "~") + std::to_string ((int) r->valeur);
            copie.ajouter (std::move (*r));
        }
        file = std::move (copie);
        return s;
    };

    // With room, each setting keeps its own place, a parameter's repeats included.
    for (const auto* id : { "a", "b", "a", "a" })
        ASSERT_TRUE (file.ajouter ({ id, (float) file.taille(), true }));
    EXPECT_EQ (texte(), "a=0 b=1 a=2 a=3");

    static_assert (FileReglages::capacite % 2 == 0, "the last two places hold a then b");
    while (file.taille() < FileReglages::capacite)
        ASSERT_TRUE (file.ajouter ({ file.taille() % 2 == 0 ? "a" : "b", (float) file.taille(), true }));

    // Full: a waiting parameter's newest setting takes the new value and form, in its place;
    // a parameter that does not wait is refused and nothing moves.
    EXPECT_TRUE (file.ajouter ({ "a", 1000.0f, false }));
    EXPECT_FALSE (file.ajouter ({ "c", 7.0f, true }));
    ASSERT_EQ (file.taille(), FileReglages::capacite);
    const auto plein = texte();
    EXPECT_EQ (plein.substr (0, 16), "a=0 b=1 a=2 a=3 ");
    const auto dernier = std::to_string (FileReglages::capacite - 1);
    EXPECT_EQ (plein.substr (plein.size() - 9 - dernier.size()), "a~1000 b=" + dernier);
    EXPECT_EQ (plein.find ("a=" + std::to_string (FileReglages::capacite - 2)), std::string::npos);

    // Room again after one is taken: the next parameter takes the last place.
    EXPECT_EQ (file.prendre()->parametre, "a");
    EXPECT_TRUE (file.ajouter ({ "c", 7.0f, true }));
    const auto apres = texte();
    EXPECT_EQ (apres.substr (apres.size() - 13 - dernier.size()), "a~1000 b=" + dernier + " c=7");

    file.vider();
    EXPECT_FALSE (file.prendre().has_value());
}
