#include "OutilsProcesseur.h"
#include "core/ModulationProcessor.h"
#include "core/TexteEtat.h"
#include "core/common/Parametres.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock sauver (ModulationProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

juce::String texteXml (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}

juce::MemoryBlock emballer (const juce::String& xml)
{
    juce::MemoryOutputStream s;
    s.writeInt (0x21324356);
    s.writeInt ((int) xml.getNumBytesAsUTF8());
    s.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    s.writeByte (0);
    return s.getMemoryBlock();
}

std::vector<float> valeurs (ModulationProcessor& p)
{
    std::vector<float> v;
    for (int i = 0; i < nombreParametres; ++i)
        v.push_back (valeurBrute (p, i).load());
    return v;
}

void charger (ModulationProcessor& p, const juce::MemoryBlock& m)
{
    p.setStateInformation (m.getData(), (int) m.getSize());
}

const juce::String ordreCroissant[] = { "coupeBas", "coupeHaut", "delaiChorus", "delaiDoubler", "depth",
                                        "detune", "feedback", "largeur", "mix", "mode", "note", "rate",
                                        "sortie", "sync", "voix" };
} // namespace

TEST (Etat, OctetsDUneNouvelleInstance)
{
    ModulationProcessor p;
    const auto m = sauver (p);
    const auto* o = static_cast<const uint8_t*> (m.getData());
    ASSERT_GT (m.getSize(), 9u);
    EXPECT_EQ (o[0], 0x56); EXPECT_EQ (o[1], 0x43); EXPECT_EQ (o[2], 0x32); EXPECT_EQ (o[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (o + 4), m.getSize() - 9);
    EXPECT_EQ (o[m.getSize() - 1], 0);

    const auto xml = texteXml (m);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SIRVANE>")) << xml;
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));

    int position = 0;
    for (const auto& id : ordreCroissant)
    {
        const auto ici = xml.indexOf (position, "<PARAM id=\"" + id + "\" value=\"");
        EXPECT_GT (ici, position) << id;
        position = ici;
    }
    EXPECT_TRUE (xml.contains ("<PARAM id=\"coupeBas\" value=\"80.0\"/>")) << xml;
    EXPECT_TRUE (xml.endsWith ("</SIRVANE>"));
}

TEST (Etat, AllerRetourEntreDeuxInstances)
{
    ModulationProcessor a, b;
    const float nouvelles[] = { 2, 1, 3.3f, 4, 71, -40, 3, 33.3f, 5.5f, 37.1f, 12, 8000, 300, 0, -6.5f };
    for (int i = 0; i < 15; ++i)
    {
        auto* r = a.arbreParametres().getParameter (identifiantsParametres[i]);
        r->setValueNotifyingHost (r->convertTo0to1 (nouvelles[i]));
    }
    charger (b, sauver (a));
    const auto attendu = valeurs (a), obtenu = valeurs (b);
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ (obtenu[(size_t) i], attendu[(size_t) i]) << identifiantsParametres[i];
    EXPECT_EQ (texteXml (sauver (b)), texteXml (sauver (a)));
}

TEST (Etat, EtatsRefusesNeChangentRien)
{
    ModulationProcessor source;
    auto bon = sauver (source);
    const auto xmlBon = texteXml (bon).replace ("\"mix\" value=\"50.0\"", "\"mix\" value=\"30.0\"");

    auto magieFausse = emballer (xmlBon);
    static_cast<uint8_t*> (magieFausse.getData())[0] = 0x57;
    auto longueurNulle = emballer (xmlBon);
    juce::ByteOrder::littleEndianInt (longueurNulle.getData());
    static_cast<uint32_t*> (longueurNulle.getData())[1] = 0;
    auto longueurNegative = emballer (xmlBon);
    static_cast<uint32_t*> (longueurNegative.getData())[1] = 0x80000010u;
    const juce::MemoryBlock court (emballer (xmlBon).getData(), 8);

    const juce::MemoryBlock refuses[] = {
        magieFausse, longueurNulle, longueurNegative, court,
        emballer (xmlBon.replace ("SIRVANE", "AUTRE")),
        emballer ("ceci n'est pas du XML"),
        emballer ("<SIRVANE><PARAM id=\"mix\" value=\"30\""),
    };
    for (const auto& m : refuses)
    {
        ModulationProcessor p;
        const auto avant = valeurs (p);
        charger (p, m);
        EXPECT_EQ (valeurs (p), avant);
    }

    ModulationProcessor p;
    charger (p, emballer (xmlBon));
    EXPECT_FLOAT_EQ (valeurBrute (p, pMix).load(), 30.0f);
}

TEST (Etat, RacineEnMinusculesAcceptee)
{
    ModulationProcessor p;
    charger (p, emballer ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <sirvane><PARAM id=\"depth\" value=\"20\"/></sirvane>"));
    EXPECT_FLOAT_EQ (valeurBrute (p, pDepth).load(), 20.0f);
    EXPECT_TRUE (texteXml (sauver (p)).contains ("<sirvane>"));
}

TEST (Etat, ArbrePartielEtValeursHorsPlage)
{
    ModulationProcessor p;
    p.arbreParametres().getParameter ("depth")->setValueNotifyingHost (0.2f);
    charger (p, emballer ("<SIRVANE><PARAM id=\"mix\" value=\"30\"/><PARAM id=\"feedback\" value=\"120\"/>"
                          "<PARAM id=\"mode\" value=\"2.6\"/><PARAM id=\"voix\"/><PARAM id=\"inconnu\" value=\"3\"/>"
                          "<AUTRE x=\"1\"/></SIRVANE>"));
    EXPECT_FLOAT_EQ (valeurBrute (p, pMix).load(), 30.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pFeedback).load(), 95.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pMode).load(), 3.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pVoix).load(), 2.0f);    // no "value": kept
    EXPECT_FLOAT_EQ (valeurBrute (p, pDepth).load(), 20.0f);  // absent: kept

    const auto xml = texteXml (sauver (p));
    // Loaded elements keep their place, written with the parameter's own value; what names no
    // parameter is not written back.
    EXPECT_TRUE (xml.contains ("<SIRVANE><PARAM id=\"mix\" value=\"30.0\"/><PARAM id=\"feedback\" value=\"95.0\"/>"
                               "<PARAM id=\"mode\" value=\"3.0\"/><PARAM id=\"voix\" value=\"2.0\"/>"))
        << xml;
    EXPECT_FALSE (xml.contains ("inconnu") || xml.contains ("AUTRE")) << xml;
    int position = xml.indexOf ("<PARAM id=\"voix\"");
    for (const auto& id : ordreCroissant)
    {
        if (id == "mix" || id == "feedback" || id == "mode" || id == "voix")
            continue;
        const auto ici = xml.indexOf (position, "<PARAM id=\"" + id + "\" value=\"");
        EXPECT_GT (ici, position) << id << " " << xml;
        position = ici;
    }
    EXPECT_TRUE (xml.contains ("<PARAM id=\"depth\" value=\"20.0\"/>")) << xml;
}

TEST (Etat, LectureStricteDuTexte)
{
    const auto imbrique = [] (int niveaux)
    {
        return juce::String::repeatedString ("<a>", niveaux) + juce::String::repeatedString ("</a>", niveaux);
    };
    juce::String attributs;
    for (int a = 0; a < 64; ++a)
        attributs << " a" << a << "='1'";
    const auto remplissage = [] (size_t total)   // a comment that brings the text to `total` bytes
    {
        return "<a/><!--" + juce::String::repeatedString ("x", (int) total - 11) + "-->";
    };

    struct Cas { std::string texte; bool sain; };
    const Cas cas[] = {
        { texteXml (sauver (*std::make_unique<ModulationProcessor>())).toStdString(), true },
        { imbrique (profondeurMaxEtat).toStdString(), true },
        { imbrique (profondeurMaxEtat + 1).toStdString(), false },
        { ("<a" + attributs + "/>").toStdString(), true },
        { ("<a" + attributs + " b=''/>").toStdString(), false },
        { remplissage (tailleMaxTexteEtat).toStdString(), true },
        { remplissage (tailleMaxTexteEtat + 1).toStdString(), false },
        { " <!-- c --> <a x=\"&lt;&amp;&gt;&quot;&apos;&#9;&#x10FFFF;\">t&#233;\xc3\xa9</a> ", true },
        { "<a x='1'y='2'/>", false },           // attributes without space between
        // two attributes of one element with one name; names compare byte for byte
        { "<a x='1' x='2'/>", false }, { "<a x='1' y='2' x='1'/>", false }, { "<a><b id='a' id='a'/></a>", false },
        { ("<a" + attributs.replace ("a63=", "a0=") + "/>").toStdString(), false },
        { "<a x='1' X='2' xx='3' x.='4'/>", true }, { "<a x='1'><a x='1'/></a>", true },
        { "<a></b>", false }, { "<a>", false }, { "</a>", false }, { "<a/><b/>", false }, { "<a/>x", false },
        { "<a x='&#xD800;'/>", false }, { "<a x='&#1114112;'/>", false }, { "<a x='&#x;'/>", false },
        { "<a x='&AMP;'/>", false }, { "<a x='<'/>", false }, { "<a>\x01</a>", false },
        { "<a>\xed\xa0\x80</a>", false },      // a surrogate in UTF-8
        { "<a>\xf4\x90\x80\x80</a>", false },  // beyond U+10FFFF
        { "<a>\xe2\x82</a>", false },          // cut sequence
        { "<?xml version='1.0'?><?pi x?><a/>", false }, { "<!DOCTYPE a><a/>", false },
        { "<a><![CDATA[x]]></a>", false }, { "<a><!-- open </a>", false }, { "", false },
    };
    for (const auto& c : cas)
        EXPECT_EQ (texteEtatSain (c.texte.data(), c.texte.size()), c.sain) << c.texte.substr (0, 120);
}

TEST (Etat, NaNGardeLaValeurInfiniBorne)
{
    ModulationProcessor p;
    p.arbreParametres().getParameter ("mix")->setValueNotifyingHost (0.3f);
    charger (p, emballer ("<SIRVANE><PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"feedback\" value=\"-inf\"/>"
                          "<PARAM id=\"rate\" value=\"1e999\"/><PARAM id=\"depth\" value=\"1e99999999999\"/></SIRVANE>"));
    EXPECT_FLOAT_EQ (valeurBrute (p, pMix).load(), 30.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pDepth).load(), 50.0f);   // an exponent the reader would overflow: kept
    EXPECT_FLOAT_EQ (valeurBrute (p, pFeedback).load(), -95.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pRate).load(), 10.0f);
    EXPECT_FALSE (texteXml (sauver (p)).containsIgnoreCase ("nan"));
}

// Whatever a load carried, the save holds one PARAM per parameter with the parameter's own
// value: the children that name one keep their place (the last of two with one ID), a child of
// any tag sets the parameter, one without a usable value changes nothing.
TEST (Etat, SauveUnEnfantParParametre)
{
    ModulationProcessor neuf;
    const auto defaut = texteXml (sauver (neuf));
    const auto element = [&] (const juce::String& id)
    {
        const auto debut = defaut.indexOf ("<PARAM id=\"" + id + "\"");
        return defaut.substring (debut, defaut.indexOf (debut, "/>") + 2);
    };

    ModulationProcessor p;
    charger (p, emballer ("<SIRVANE a=\"1\"><FOO id=\"mix\" value=\"30\"><x id=\"depth\" value=\"5\"/></FOO>"
                          "<PARAM id=\"depth\" value=\"20\"/><PARAM id=\"inconnu\"/><PARAM id=\"largeur\" value=\"inf\"/>"
                          "<BAR id=\"depth\" value=\"nan\"/><PARAM id=\"voix\" value=\"3\" x=\"1\"/><PARAM id=\"voix\"/>"
                          "<PARAM id=\"rate\" value=\"1e9999999999\"/></SIRVANE>"));
    EXPECT_FLOAT_EQ (valeurBrute (p, pMix).load(), 30.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pDepth).load(), 20.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pLargeur).load(), 100.0f);
    EXPECT_FLOAT_EQ (valeurBrute (p, pVoix).load(), 3.0f);

    juce::String attendu ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SIRVANE><PARAM id=\"mix\" value=\"30.0\"/>"
                          "<PARAM id=\"largeur\" value=\"100.0\"/><PARAM id=\"depth\" value=\"20.0\"/>"
                          "<PARAM id=\"voix\" value=\"3.0\"/>");
    attendu << element ("rate");
    for (const auto& id : ordreCroissant)
        if (id != "mix" && id != "largeur" && id != "depth" && id != "voix" && id != "rate")
            attendu << element (id);
    attendu << "</SIRVANE>";
    const auto sauve = sauver (p);
    EXPECT_EQ (texteXml (sauve), attendu);

    // The save is a fixed point: loaded elsewhere, it gives the same values and the same bytes.
    ModulationProcessor q;
    charger (q, sauve);
    EXPECT_EQ (valeurs (q), valeurs (p));
    EXPECT_EQ (sauver (q), sauve);
}
