// Damaged and hostile component states, NaN from the host and an over-long block, through
// the built bundle's raw VST 3 component stream as a host hands them over.
#include "Bundle.h"
#include "core/common/TableParametres.h"

// The SDK headers are included with these two warnings silenced.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <chrono>
#include <cstring>
#include <optional>
#include <cmath>
#include <ctime>
#include <random>

namespace
{
const auto& ids = identifiantsParametres;

// Prepended to every text built here; the trailing space is part of the bytes the plug-in reads.
juce::String enTete() { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "; }

// The processor's part: magic, text length, text, a zero byte.
juce::MemoryBlock emballer (const juce::MemoryBlock& texte, juce::int64 longueur = -1)
{
    juce::MemoryOutputStream s;
    // The magic, then the length, as JUCE's little-endian 32-bit words.
    s.writeInt (0x21324356);
    // A longueur given by the caller lets a case lie about the text length; it is cast to int, so
    // 0x80000010 becomes a negative length.
    s.writeInt ((int) (longueur < 0 ? (juce::int64) texte.getSize() : longueur));
    s.write (texte.getData(), texte.getSize());
    s.writeByte (0);
    return s.getMemoryBlock();
}

juce::MemoryBlock octets (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }
// Unlike octets, the bytes go in as they are, so the value may hold invalid UTF-8 or zero bytes.
juce::MemoryBlock brut (const std::string& s) { return { s.data(), s.size() }; }

// A text that fills the size cap with `motif` repeated inside the root, before the mix at 30.
juce::String remplirJusquAuPlafond (const juce::String& motif)
{
    const auto debut = enTete() + "<SIRVANE>", fin = juce::String ("<PARAM id=\"mix\" value=\"30\"/></SIRVANE>");
    // Room left under 64 KiB once head and tail are counted. The head is 39 bytes of declaration
    // plus 9 of root tag, the tail 28 + 10, so place is 65536 − 48 − 38 = 65450; a 4-byte motif
    // such as "<a/>" repeats 16362 times, for a 65534-byte text.
    const auto place = 64 * 1024 - debut.getNumBytesAsUTF8() - fin.getNumBytesAsUTF8();
    return debut + juce::String::repeatedString (motif, (int) (place / motif.getNumBytesAsUTF8())) + fin;
}

juce::MemoryBlock arbrePrive (bool contourne)
{
    // A ValueTree named as the trailer expects, with only Bypass set, written in ValueTree's
    // binary stream format.
    juce::ValueTree v ("JUCEPrivateData");
    v.setProperty ("Bypass", contourne, nullptr);
    juce::MemoryOutputStream s;
    v.writeToStream (s);
    return s.getMemoryBlock();
}

// The wrapper's trailer after the processor's part: int64 0, the private tree, int64 P, the magic.
juce::MemoryBlock avecRemorque (const juce::MemoryBlock& processeur, const juce::MemoryBlock& arbre,
                                std::optional<juce::uint64> p = {})
{
    juce::MemoryOutputStream s;
    s.write (processeur.getData(), processeur.getSize());
    s.writeInt64 (0);
    s.write (arbre.getData(), arbre.getSize());
    // P defaults to the tree's size; a given value is cast to int64, so ~0 is written as -1.
    s.writeInt64 ((juce::int64) p.value_or (arbre.getSize()));
    // The name's 15 bytes, without a zero, close the block.
    s.write ("JUCEPrivateData", 15);
    return s.getMemoryBlock();
}

// A private tree whose counts say more than its bytes hold.
juce::MemoryBlock arbreAnnoncant (int proprietes, int enfants)
{
    juce::MemoryOutputStream s;
    s.writeString ("JUCEPrivateData");
    // After the tree name, the property count; a children count follows only when no properties
    // are announced, and a lone "Bypass" name with no value ends the bytes.
    s.writeCompressedInt (proprietes);
    if (proprietes == 0)
        s.writeCompressedInt (enfants);
    s.writeString ("Bypass");
    return s.getMemoryBlock();
}

juce::String paramsMix (const juce::String& valeurMix)
{
    return enTete() + "<SIRVANE><PARAM id=\"mix\" value=\"" + valeurMix + "\"/></SIRVANE>";
}

// The same with raw bytes (not always UTF-8) as the value.
juce::MemoryBlock mixBrut (const std::string& valeur)
{
    return brut (enTete().toStdString() + "<SIRVANE><PARAM id=\"mix\" value=\"" + valeur + "\"/></SIRVANE>");
}

juce::String imbrique (int niveaux)
{
    juce::String debut, fin;
    // The root counts as one level, so imbrique (33) opens 32 <a> elements inside it, 33 levels in
    // all; the PARAM comes after the nest closes, one level under the root.
    for (int i = 0; i < niveaux - 1; ++i)
    {
        debut << "<a>";
        fin = "</a>" + fin;
    }
    return enTete() + "<SIRVANE>" + debut + fin + "<PARAM id=\"mix\" value=\"30\"/></SIRVANE>";
}

std::vector<float> normalises (juce::AudioPluginInstance& i)
{
    std::vector<float> v;
    // Values in the order of identifiantsParametres, so two vectors compare parameter by
    // parameter.
    for (const auto* id : ids)
        v.push_back (hote::parametre (i, id)->getValue());
    return v;
}

// The processor's fifteen values as its own next save writes them (the XML text).
juce::String texteSauve (juce::AudioPluginInstance& i)
{
    const auto m = hote::etatComposant (i);
    // Below 9 bytes there is no 8-byte header with any text after it.
    if (m.getSize() < 9)
        return {};
    const auto longueur = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (m.getData()) + 4);
    // The length read at offset 4 is clamped to the bytes past the header, so a length that is too
    // large reads only what is there.
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8,
                                   juce::jmin (longueur, (int) m.getSize() - 8));
}

bool sauveSansNaN (juce::AudioPluginInstance& i)
{
    const auto t = texteSauve (i);
    // Any "nan" or "inf", in any case, anywhere in the text fails; an empty save fails too.
    return t.isNotEmpty() && ! t.containsIgnoreCase ("nan") && ! t.containsIgnoreCase ("inf");
}

bool aucunNaN (juce::AudioPluginInstance& i)
{
    for (auto* p : i.getParameters())
        if (! std::isfinite (p->getValue()))
            return false;
    return sauveSansNaN (i);
}

// Non-default values, so that a load that was refused shows as such.
void reglerAutreChose (juce::AudioPluginInstance& i)
{
    // Replies are ignored; a case that needs these values checks them through normalises.
    for (const auto& [id, v] : { std::pair { "mode", "Phaser" }, { "rate", "3.3" }, { "mix", "71" },
                                 { "sortie", "-6.5" }, { "feedback", "-20" }, { "voix", "3" } })
        hote::reglerTexte (i, id, v);
}

// The bytes straight to IComponent::setState, timed (wall clock, and processor time, which
// a busy machine does not inflate), with its answer; then through a preset as this host loads
// one, so that it reads the values back from the controller.
double chargerChronometre (juce::AudioPluginInstance& i, const juce::MemoryBlock& etat, double* processeurMs = nullptr,
                           Steinberg::tresult* reponse = nullptr)
{
    // Finds the VST 3 component behind the instance; when there is none, c stays null, no timing
    // is taken and the result stays at 1.0e9 ms, above any bound.
    struct Composant : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* c = nullptr;
        void visitVST3Client (const VST3Client& v) override { c = static_cast<Steinberg::Vst::IComponent*> (v.getIComponentPtr()); }
    } composant;
    i.getExtensions (composant);
    double duree = 1.0e9;
    if (composant.c != nullptr)
    {
        // The stream is built over etat's bytes; the const_cast is only because the constructor
        // takes a non-const pointer.
        Steinberg::MemoryStream flux (const_cast<void*> (etat.getData()), (Steinberg::TSize) etat.getSize());
        const auto debut = std::chrono::steady_clock::now();
        const auto debutProcesseur = std::clock();
        // Only this call is timed; the host load below is not counted.
        const auto r = composant.c->setState (&flux);
        duree = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - debut).count();
        if (processeurMs != nullptr)
            *processeurMs = 1000.0 * (double) (std::clock() - debutProcesseur) / CLOCKS_PER_SEC;
        if (reponse != nullptr)
            *reponse = r;
    }
    // Its result is ignored; the answer that matters is the one from setState above.
    hote::chargerEtatComposant (i, etat);
    return duree;
}

// A load that does not return within seconds hangs the host.
constexpr double bornePasDeBlocageMs = 3000.0;

// What a save must be to reload as it is: the root with no attributes, then one bare PARAM per
// parameter with "id" and "value" only, the value a finite number within the parameter's
// range. Empty when it is; otherwise what is wrong.
juce::String defautDeSauve (const juce::String& texte)
{
    // The root's name is matched ignoring case, but it may carry no attribute at all.
    const auto xml = juce::parseXML (texte);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("SIRVANE") || xml->getNumAttributes() != 0)
        return "root: " + texte.substring (0, 100);
    int vus[nombreParametres] {};
    for (const auto* e : xml->getChildIterator())
    {
        const auto id = e->getStringAttribute ("id"), valeur = e->getStringAttribute ("value");
        int i = 0;
        // A linear search in tableParametres; reaching nombreParametres means the id names no
        // parameter.
        while (i < nombreParametres && id != tableParametres[i].id)
            ++i;
        // Attribute order matters: exactly id then value, and no child elements.
        if (e->getTagName() != "PARAM" || e->getNumAttributes() != 2 || e->getAttributeName (0) != "id"
            || e->getAttributeName (1) != "value" || e->getNumChildElements() != 0 || i == nombreParametres)
            return "element: " + e->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto v = valeur.getDoubleValue();
        // Only digits, '-', '.', and 'e' pass, so "nan", "inf", "+5" or "1E3" fail even where the
        // number parses; the range check is done in float against the table's bounds.
        if (valeur.isEmpty() || ! valeur.containsOnly ("-.0123456789e") || ! std::isfinite (v)
            || (float) v < tableParametres[i].minimum || (float) v > tableParametres[i].maximum)
            return id + " = " + valeur;
        ++vus[i];
    }
    // Each parameter exactly once: a missing one reads "written 0 times", a duplicate 2 or more.
    for (int i = 0; i < nombreParametres; ++i)
        if (vus[i] != 1)
            return juce::String (tableParametres[i].id) + " written " + juce::String (vus[i]) + " times";
    return {};
}

// Values apart from those of reglerAutreChose and from the defaults.
void reglerAilleurs (juce::AudioPluginInstance& i)
{
    for (const auto& [id, v] : { std::pair { "mode", "Doubler" }, { "rate", "7.7" }, { "mix", "12" }, { "sortie", "3.5" },
                                 { "feedback", "60" }, { "voix", "4" }, { "depth", "90" }, { "largeur", "40" } })
        hote::reglerTexte (i, id, v);
}

// `i`'s own state loaded into `ailleurs`, set apart first: empty when it shows the values that
// `i`'s host shows and saves the same text (so the save was not refused); otherwise what differs.
juce::String defautDeRechargement (juce::AudioPluginInstance& i, juce::AudioPluginInstance& ailleurs)
{
    // Moving ailleurs to values that differ from those of i first means a refused load leaves the
    // two visibly apart.
    reglerAilleurs (ailleurs);
    chargerChronometre (ailleurs, hote::etatComposant (i));
    // Values first, then texts: two saves can differ in text while every normalised value agrees.
    if (normalises (ailleurs) != normalises (i))
        return "the values differ once the save is reloaded";
    const auto avant = texteSauve (i), apres = texteSauve (ailleurs);
    return apres == avant ? juce::String() : "the save reloads as another: " + apres.substring (0, 300);
}

// A one-line element per parameter built from `gabarit`, its "@" replaced by the ID.
juce::String unParParametre (const juce::String& gabarit)
{
    juce::String t;
    // One element per id in identifiantsParametres, with each "@" in gabarit replaced.
    for (const auto* id : ids)
        t << gabarit.replace ("@", id);
    return t;
}

juce::MemoryBlock dansLaRacine (const juce::String& enfants)
{
    return emballer (octets (enTete() + "<SIRVANE>" + enfants + "</SIRVANE>"));
}
} // namespace

TEST (EtatsAbimes, RefusesOuChargesSansDommage)
{
    // autre exists only to reload each save and check it reads back the same.
    auto g = chargerBundle(), autre = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    ASSERT_NE (autre.instance, nullptr);
    auto& i = *g.instance;

    const auto mix30 = emballer (octets (paramsMix ("30")));
    const auto arbre = arbrePrive (true);
    const auto xmlSain = octets (paramsMix ("30"));
    auto magieFausse = emballer (xmlSain);
    // Overwrites the fourth byte of the magic, leaving length and text intact.
    magieFausse[3] = '"';
    juce::MemoryBlock utf8Coupe (xmlSain);
    utf8Coupe[utf8Coupe.getSize() - 3] = (char) 0xf0;    // a four-byte lead byte with no followers
    // A single 70000-byte attribute takes the text over the 64 KiB cap that remplirJusquAuPlafond
    // fills to.
    const auto grand = enTete() + "<SIRVANE><PARAM id=\"mix\" value=\"30\" x=\"" + juce::String::repeatedString ("y", 70000) + "\"/></SIRVANE>";
    juce::String attributs, attributs64;
    for (int a = 0; a < 65; ++a)
        attributs << " a" << a << "=\"1\"";
    // 64 attributes with distinct values, the largest count the cases expect to load; the 65 above
    // are expected to be refused.
    for (int a = 0; a < 64; ++a)
        attributs64 << " a" << a << "=\"" << a << "\"";
    juce::ValueTree arbreLourd ("JUCEPrivateData");
    arbreLourd.setProperty ("Bypass", true, nullptr);
    // 250,000 zero bytes make the private tree about 250 kB, loaded as one of the largest accepted
    // trees; the 300 kB one below is refused.
    arbreLourd.setProperty ("Lourd", juce::MemoryBlock (250 * 1000, true), nullptr);
    juce::MemoryOutputStream fluxLourd;
    arbreLourd.writeToStream (fluxLourd);
    juce::String attributs62;
    // 62 attributes, plus id and value, make a PARAM with 64.
    for (int a = 0; a < 62; ++a)
        attributs62 << " a" << a << "=\"1\"";

    // refuse: nothing changes; inchange: the fifteen values stay; charge: mix 30 is read.
    enum class Attendu { refuse, inchange, charge, libre };
    struct Cas { const char* nom; juce::MemoryBlock etat; Attendu attendu; };
    // Each case is loaded in turn into the same instance, reset before it by reglerAutreChose.
    const Cas cas[] = {
        // the wrapper's trailer
        { "P = 2^20, beyond the data", avecRemorque (mix30, arbre, 1u << 20), Attendu::charge },
        { "P = 2^31", avecRemorque (mix30, arbre, 1ull << 31), Attendu::charge },
        { "P = 2^63 - 1", avecRemorque (mix30, arbre, 0x7fffffffffffffffull), Attendu::charge },
        { "P = 2^64 - 1", avecRemorque (mix30, arbre, ~0ull), Attendu::charge },
        { "P one byte too long", avecRemorque (mix30, arbre, mix30.getSize() + arbre.getSize() + 1), Attendu::charge },
        { "P a few bytes too long", avecRemorque (mix30, arbre, arbre.getSize() + 5), Attendu::libre },
        { "the magic alone, 23 bytes", octets ("12345678JUCEPrivateData"), Attendu::refuse },
        { "private tree: 2^31 - 1 properties", avecRemorque (mix30, arbreAnnoncant (0x7fffffff, 0)), Attendu::charge },
        { "private tree: 2^31 - 1 children", avecRemorque (mix30, arbreAnnoncant (0, 0x7fffffff)), Attendu::charge },
        // the XML text
        { "32,000 nested elements", emballer (octets (imbrique (32000))), Attendu::refuse },
        { "16,000 nested elements", emballer (octets (imbrique (16000))), Attendu::refuse },
        { "8,000 nested elements", emballer (octets (imbrique (8000))), Attendu::refuse },
        { "33 levels", emballer (octets (imbrique (33))), Attendu::refuse },
        { "32 levels", emballer (octets (imbrique (32))), Attendu::charge },
        { "invalid UTF-8 lead byte near the end", emballer (utf8Coupe), Attendu::refuse },
        { "overlong UTF-8", emballer (mixBrut ("\xc0\xb3" "0")), Attendu::refuse },
        { "invalid bytes after &", emballer (mixBrut ("3&\xff\xfe" "0")), Attendu::refuse },
        { "& without ;", emballer (octets (paramsMix ("3&amp0"))), Attendu::refuse },
        { "unknown entity", emballer (octets (paramsMix ("3&zut;0"))), Attendu::refuse },
        { "reference to no character", emballer (octets (paramsMix ("&#0;30"))), Attendu::refuse },
        { "reference beyond U+10FFFF", emballer (octets (paramsMix ("&#x110000;"))), Attendu::refuse },
        { "well-formed references", emballer (octets (paramsMix ("&#51;&#x30;"))), Attendu::charge },
        { "document type with entities", emballer (octets (enTete() + "<!DOCTYPE SIRVANE [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><SIRVANE><PARAM id=\"mix\" value=\"&b;\"/></SIRVANE>")), Attendu::refuse },
        { "CDATA section", emballer (octets (enTete() + "<SIRVANE><![CDATA[x]]><PARAM id=\"mix\" value=\"30\"/></SIRVANE>")), Attendu::refuse },
        { "text above the size cap", emballer (octets (grand)), Attendu::refuse },
        { "65 attributes on one element", emballer (octets (enTete() + "<SIRVANE" + attributs + "><PARAM id=\"mix\" value=\"30\"/></SIRVANE>")), Attendu::refuse },
        { "unclosed root", emballer (octets (enTete() + "<SIRVANE><PARAM id=\"mix\" value=\"30\"/>")), Attendu::refuse },
        { "unterminated attribute", emballer (octets (enTete() + "<SIRVANE><PARAM id=\"mix\" value=\"30/></SIRVANE>")), Attendu::refuse },
        // the largest accepted texts of each kind: bounded time
        { "the cap filled with empty elements", emballer (octets (remplirJusquAuPlafond ("<a/>"))), Attendu::charge },
        { "the cap filled with 64 attributes per element", emballer (octets (remplirJusquAuPlafond ("<a" + attributs64 + "/>"))), Attendu::charge },
        { "the cap filled with references", emballer (octets (remplirJusquAuPlafond ("<a x=\"" + juce::String::repeatedString ("&amp;&#x10FFFF;", 200) + "\"/>"))), Attendu::charge },
        { "the cap filled with 32-level nests", emballer (octets (remplirJusquAuPlafond (juce::String::repeatedString ("<b>", 31) + juce::String::repeatedString ("</b>", 31)))), Attendu::charge },
        { "the cap filled with PARAM elements", emballer (octets (remplirJusquAuPlafond ("<PARAM id=\"rate\" value=\"2\"/><PARAM id=\"zut\"/>"))), Attendu::charge },
        { "a 250 kB private tree", avecRemorque (mix30, fluxLourd.getMemoryBlock()), Attendu::charge },
        { "8 MB of zeros after the processor's part", [&] { juce::MemoryBlock m (mix30); m.setSize (8 << 20, true); return m; }(), Attendu::refuse },
        { "a 300 kB private tree", avecRemorque (mix30, [] { juce::MemoryBlock m (arbrePrive (true)); m.setSize (300 * 1000, true); return m; }()), Attendu::refuse },
        // the processor's own rejection cases
        { "root tag of another name", emballer (octets (enTete() + "<AUTRE><PARAM id=\"mix\" value=\"30\"/></AUTRE>")), Attendu::refuse },
        { "8 bytes", octets ("VC2!\x01\x00\x00\x00"), Attendu::refuse },
        { "wrong magic", magieFausse, Attendu::refuse },
        { "length 0", emballer (xmlSain, 0), Attendu::refuse },
        { "length with its top bit set", emballer (xmlSain, 0x80000010), Attendu::refuse },
        { "text that is not XML", emballer (octets ("pas du XML du tout")), Attendu::refuse },
        { "length beyond the data, cut to it", emballer (xmlSain, 100000), Attendu::charge },
        { "root tag in lower case", emballer (octets (enTete() + "<sirvane><PARAM id=\"mix\" value=\"30\"/></sirvane>")), Attendu::charge },
        // values
        { "value nan", emballer (octets (paramsMix ("nan"))), Attendu::inchange },
        { "value -NaN", emballer (octets (paramsMix ("-NaN"))), Attendu::inchange },
        // elements of any tag naming a parameter; what the save writes back
        { "other tags with NaN, one per parameter", dansLaRacine (unParParametre ("<FOO id=\"@\" value=\"nan\"/>")), Attendu::inchange },
        { "other tags without value, one per parameter", dansLaRacine (unParParametre ("<FOO id=\"@\"/>")), Attendu::inchange },
        { "another tag with a value", dansLaRacine ("<FOO id=\"mix\" value=\"30\"><b/></FOO>"), Attendu::charge },
        { "the later of two children last", dansLaRacine ("<PARAM id=\"mix\" value=\"40\"/><FOO id=\"mix\" value=\"30\"/>"), Attendu::charge },
        { "a child without value after one with", dansLaRacine ("<PARAM id=\"mix\" value=\"30\"/><PARAM id=\"mix\"/>"), Attendu::charge },
        { "the cap filled with PARAM elements without value", emballer (octets (remplirJusquAuPlafond ("<PARAM id=\"mix\"/>"))), Attendu::charge },
        { "the cap filled, one NaN value", emballer (octets (remplirJusquAuPlafond ("<a/>").replaceFirstOccurrenceOf (juce::String::repeatedString ("<a/>", 8), "<PARAM id=\"depth\" value=\"nan\"/>"))), Attendu::charge },
        { "a PARAM of 64 attributes", dansLaRacine ("<PARAM id=\"mix\" value=\"30\"" + attributs62 + "/>"), Attendu::charge },
        { "a PARAM of 64 attributes without value", dansLaRacine ("<PARAM id=\"mix\" a62=\"1\"" + attributs62 + "/>"), Attendu::inchange },
        { "a root of 64 attributes", emballer (octets (enTete() + "<SIRVANE" + attributs64 + "><PARAM id=\"mix\" value=\"30\"/></SIRVANE>")), Attendu::charge },
        { "value given twice", dansLaRacine ("<PARAM id=\"mix\" value=\"66.0\" value=\"nan\"/>"), Attendu::refuse },
        { "id given twice", dansLaRacine ("<PARAM id=\"depth\" id=\"mix\" value=\"30\"/>"), Attendu::refuse },
        { "width inf, clamped to the value it has", dansLaRacine ("<PARAM id=\"largeur\" value=\"inf\"/>"), Attendu::inchange },
        { "width 5000, clamped to the value it has", dansLaRacine ("<PARAM id=\"largeur\" value=\"5000\"/>"), Attendu::inchange },
        { "mode -7 after mode 0", dansLaRacine ("<PARAM id=\"mode\" value=\"0\"/><PARAM id=\"mode\" value=\"-7\"/>"), Attendu::libre },
    };

    double pire = 0.0, pireProcesseur = 0.0;
    const char* lePlusLent = "";
    for (const auto& c : cas)
    {
        // Non-default values before each load, so a refusal is told apart from a load that lands
        // on the defaults.
        reglerAutreChose (i);
        const auto avant = normalises (i);
        const auto sauveAvant = texteSauve (i);
        double processeur = 0.0;
        // Preset to an error, so that if no component is found any expected answer fails.
        Steinberg::tresult reponse = Steinberg::kInternalError;
        const auto duree = chargerChronometre (i, c.etat, &processeur, &reponse);
        pire = std::max (pire, duree);
        if (processeur > pireProcesseur)
            pireProcesseur = processeur, lePlusLent = c.nom;

        EXPECT_LT (duree, bornePasDeBlocageMs) << c.nom;
        EXPECT_TRUE (aucunNaN (i)) << c.nom;
        // a state the plug-in did not take answers so; one it read, even to no change, succeeds
        if (c.attendu != Attendu::libre)
        {
            // refuse expects kResultFalse; inchange and charge both expect kResultTrue, since a
            // state that was read but changed nothing still counts as taken.
            EXPECT_EQ (reponse, c.attendu == Attendu::refuse ? Steinberg::kResultFalse : Steinberg::kResultTrue) << c.nom;
        }
        if (c.attendu == Attendu::refuse || c.attendu == Attendu::inchange)
        {
            // refuse and inchange both keep every normalised value; only refuse also requires the
            // saved text to stay the same.
            EXPECT_EQ (normalises (i), avant) << c.nom;
        }
        if (c.attendu == Attendu::refuse)
        {
            EXPECT_EQ (texteSauve (i), sauveAvant) << c.nom;
        }
        else if (c.attendu == Attendu::charge)
        {
            EXPECT_EQ (hote::parametre (i, "mix")->getCurrentValueAsText(), "30") << c.nom;
        }
        // Every case, libre included: the save is well formed and reloads into another instance
        // unchanged.
        EXPECT_EQ (defautDeSauve (texteSauve (i)), "") << c.nom;
        EXPECT_EQ (defautDeRechargement (i, *autre.instance), "") << c.nom;
    }
    // Printed for information only; the 3000 ms bound above is what fails the test.
    std::cout << "slowest load: " << pire << " ms wall clock; most processor time: " << pireProcesseur << " ms ("
              << lePlusLent << ")\n";
}

TEST (EtatsAbimes, RemorqueQuiNeTientPasLaisseLeContournement)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    auto& i = *g.instance;
    // The last parameter is taken as the bypass; the test relies on that position.
    auto* contournement = i.getParameters().getLast();
    const auto mix30 = emballer (octets (paramsMix ("30")));

    // A sound trailer restores the bypass; one that does not fit leaves it as it was.
    ASSERT_TRUE (hote::chargerEtatComposant (i, avecRemorque (mix30, arbrePrive (true))));
    EXPECT_EQ (contournement->getCurrentValueAsText(), "On");
    // One with P far beyond the data and Bypass false, one announcing 2^31 − 1 properties; neither
    // may turn the bypass off, while the processor's part still sets mix to 30.
    for (const auto& etat : { avecRemorque (mix30, arbrePrive (false), 1u << 20),
                              avecRemorque (mix30, arbreAnnoncant (0x7fffffff, 0)) })
    {
        hote::chargerEtatComposant (i, etat);
        EXPECT_EQ (contournement->getCurrentValueAsText(), "On");
        EXPECT_EQ (hote::parametre (i, "mix")->getCurrentValueAsText(), "30");
    }
}

TEST (EtatsAbimes, InfinisEtEnormesBornesNaNGardeLaValeur)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    auto& i = *g.instance;
    struct Cas { const char* texte; const char* mix; const char* feedback; };
    // Texts and the texts mix and feedback should show: inf and 1e999 go to the top of each range,
    // -inf and -1e39 (beyond float) to the bottom, and nan leaves the 71 and -20 that
    // reglerAutreChose set.
    const Cas cas[] = { { "inf", "100", "+95" }, { "-inf", "0", "-95" }, { "1e999", "100", "+95" },
                        { "-1e39", "0", "-95" }, { "nan", "71", "-20" } };
    for (const auto& c : cas)
    {
        reglerAutreChose (i);
        const auto xml = enTete() + "<SIRVANE><PARAM id=\"mix\" value=\"" + c.texte + "\"/><PARAM id=\"feedback\" value=\""
                         + c.texte + "\"/></SIRVANE>";
        hote::chargerEtatComposant (i, emballer (octets (xml)));
        EXPECT_EQ (hote::parametre (i, "mix")->getCurrentValueAsText(), c.mix) << c.texte;
        EXPECT_EQ (hote::parametre (i, "feedback")->getCurrentValueAsText(), c.feedback) << c.texte;
        EXPECT_TRUE (aucunNaN (i)) << c.texte;
    }
}

// Mutations of a real saved state: bit flips, cuts, insertions, length fields, XML edits.
TEST (EtatFuzz, MutationsDUnEtatSauve)
{
    auto g = chargerBundle(), autre = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    ASSERT_NE (autre.instance, nullptr);
    auto& i = *g.instance;
    // Non-default values so the saved state differs from a default one.
    reglerAutreChose (i);
    const auto sain = hote::etatComposant (i);
    // The mutations below need a state long enough for header, text and trailer.
    ASSERT_GT (sain.getSize(), 100u);
    // The text's length is taken from the header as is; the state was just saved by the plug-in.
    const auto texteSain = juce::String::fromUTF8 (static_cast<const char*> (sain.getData()) + 8,
                                                   (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (sain.getData()) + 4));

    const std::string fragments[] = { "<a>", "</a>", "&", "&amp;", "&#", "&#x110000;", "&zut;", "\xf0", "\xc0\xaf",
                                      "\xed\xa0\x80", "\"", "<", ">", "/>", "<!DOCTYPE x [<!ENTITY e \"e\">]>",
                                      "<![CDATA[", "<!--", "nan", "inf", "1e999", "-1e999", "NaN", "\x01", std::string (1, '\0') };
    const auto texteOctets = texteSain.toStdString();
    // A fixed seed, so every run mutates the same way and a failing case number reproduces.
    std::mt19937 alea (20261216u);
    // Uniform in 0 to n − 1.
    const auto tirer = [&] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (alea); };
    juce::String attributs64;
    for (int a = 0; a < 64; ++a)
        attributs64 << " a" << a << "=\"1\"";
    // The last motif drops the last 16 characters of attributs64, i.e. a62 and a63, leaving 62
    // attributes, which with id make 63 on one PARAM.
    const juce::String motifsLourds[] = { "<PARAM id=\"mix\"/>", "<a b=\"1\"/>", "<FOO id=\"depth\" value=\"nan\"/>",
                                          "<a" + attributs64 + "/>", "<PARAM id=\"rate\" value=\"2\"/><PARAM id=\"zut\"/>",
                                          "<PARAM id=\"voix\"" + attributs64.substring (0, attributs64.length() - 16) + "/>" };
    // The last save checked; a mutation that leaves the save unchanged is not checked again.
    juce::String dernierVerifie;
    int verifies = 0;

    const int nombre = 3000;
    double pire = 0.0;
    const auto debutTotal = std::chrono::steady_clock::now();
    for (int k = 0; k < nombre; ++k)
    {
        juce::MemoryBlock m (sain);
        auto* o = static_cast<char*> (m.getData());
        // Eleven branches; 7 has no label and goes to the default, so only one step in eleven
        // mutates the private tree.
        switch (k % 11)
        {
            case 0:   // bit flips
                // One to eight flips, each of one random bit in one random byte, anywhere in
                // header, text or trailer.
                for (int f = 1 + (int) tirer (8); --f >= 0;)
                    o[tirer (m.getSize())] ^= (char) (1 << tirer (8));
                break;
            case 1:   // a cut
                // New size between 0 and one byte short of the whole.
                m.setSize (tirer (m.getSize()));
                break;
            case 2:   // bytes inserted
            {
                juce::MemoryBlock ajout;
                // One to sixteen fragments joined, then inserted at a random offset.
                for (int n = 1 + (int) tirer (16); --n >= 0;)
                {
                    const auto& f = fragments[tirer (std::size (fragments))];
                    ajout.append (f.data(), f.size());
                }
                m.insert (ajout.getData(), ajout.getSize(), tirer (m.getSize()));
                break;
            }
            case 3:   // the text length or the trailer's P
            {
                const juce::uint64 valeurs[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff, m.getSize(), m.getSize() + 1,
                                                 1ull << 40, ~0ull, (juce::uint64) tirer (1000) };
                const auto v = valeurs[tirer (std::size (valeurs))];
                // Half the time the first four bytes of v go over the text length at offset 4 (its
                // low 32 bits on a little-endian machine); otherwise all eight go over the
                // trailer's P, which sits 23 bytes from the end, before the 15-byte name.
                if (tirer (2) == 0)
                    std::memcpy (o + 4, &v, 4);
                else
                    std::memcpy (o + m.getSize() - 23, &v, 8);
                break;
            }
            case 4:   // deep nesting inside the text
            {
                // 1 to 2000 <a> opened after the root and never closed; the state is rebuilt with
                // a fresh trailer.
                const auto niveaux = 1 + (int) tirer (2000);
                auto t = texteSain.replace ("<SIRVANE>", "<SIRVANE>" + juce::String::repeatedString ("<a>", niveaux));
                m = avecRemorque (emballer (octets (t)), arbrePrive (false));
                break;
            }
            case 5:   // a PARAM value replaced
            {
                const char* const valeurs[] = { "nan", "-nan", "inf", "-inf", "1e999", "1e38", "-1e38", "", "x", "&#51;",
                                                "1e-999", "0x10", "99999999999999999999" };
                auto t = texteSain;
                // Finds the next value=" from a random start; when there is none after it, the
                // text is left as it was.
                const auto ici = t.indexOf ((int) tirer ((size_t) t.length()), "value=\"");
                if (ici >= 0)
                {
                    const auto fin = t.indexOfChar (ici + 7, '"');
                    t = t.substring (0, ici + 7) + valeurs[tirer (std::size (valeurs))] + t.substring (fin);
                }
                m = avecRemorque (emballer (octets (t)), arbrePrive (true));
                break;
            }
            case 6:   // a fragment spliced into the text
            {
                auto t = texteOctets;
                // The fragment goes in at a random byte of the std::string, so it can split a
                // multi-byte sequence; brut keeps the bytes unchanged.
                t.insert (tirer (t.size()), fragments[tirer (std::size (fragments))]);
                m = avecRemorque (emballer (brut (t)), arbrePrive (false));
                break;
            }
            case 8:   // elements of another tag naming parameters, with or without a value
            {
                // nullptr means an element with no value attribute.
                const char* const valeurs[] = { nullptr, "nan", "inf", "30", "-7", "5000", "", "1e9999999999" };
                auto t = texteSain;
                const auto balise = t.indexOf ((int) tirer ((size_t) t.length()), "<PARAM ");
                // Half the time renames the PARAM found (the five letters after '<') to FOO, so
                // that parameter keeps only its FOO elements.
                if (balise >= 0 && tirer (2) == 0)
                    t = t.replaceSection (balise + 1, 5, "FOO");
                for (int n = 1 + (int) tirer (4); --n >= 0;)
                {
                    juce::String e ("<FOO id=\"" + juce::String (ids[tirer (std::size (ids))]) + "\"");
                    if (const auto* v = valeurs[tirer (std::size (valeurs))])
                        e << " value=\"" << v << "\"";
                    e << "/>";
                    // Each element goes either first or last inside the root; the root's tags
                    // occur only once, so replace changes only them.
                    t = tirer (2) == 0 ? t.replace ("<SIRVANE>", "<SIRVANE>" + e) : t.replace ("</SIRVANE>", e + "</SIRVANE>");
                }
                m = avecRemorque (emballer (octets (t)), arbrePrive (false));
                break;
            }
            case 9:   // an attribute repeated, or added, on a PARAM or on the root
            {
                const char* const ajouts[] = { " value=\"nan\"", " value=\"66.0\"", " id=\"mix\"", " id=\"depth\"", " x=\"1\"" };
                auto t = texteSain;
                // A quarter of the time right after "<SIRVANE", otherwise after a "<PARAM" found
                // from a random start; when none is found indexOf gives -1, so ici is 5 and the
                // check below skips the insertion.
                const auto ici = tirer (4) == 0 ? t.indexOf ("<SIRVANE") + 8 : t.indexOf ((int) tirer ((size_t) t.length()), "<PARAM") + 6;
                if (ici >= 6)
                    t = t.substring (0, ici) + ajouts[tirer (std::size (ajouts))] + t.substring (ici);
                m = avecRemorque (emballer (octets (t)), arbrePrive (true));
                break;
            }
            case 10:  // the text brought near the size cap with legal elements
            {
                const auto& motif = motifsLourds[tirer (std::size (motifsLourds))];
                // Leaves 0 to 299 bytes under the 64 KiB cap, less a part of one motif, so texts
                // near the limit are tried from both sides of it.
                const auto place = 64 * 1024 - texteSain.getNumBytesAsUTF8() - tirer (300);
                const auto t = texteSain.replace ("<SIRVANE>", "<SIRVANE>" + juce::String::repeatedString (motif, (int) (place / motif.getNumBytesAsUTF8())));
                m = avecRemorque (emballer (octets (t)), arbrePrive (false));
                break;
            }
            default:  // the private tree's bytes
            {
                auto arbre = arbrePrive (true);
                auto* a = static_cast<char*> (arbre.getData());
                // One to four bytes of the tree set to random values, the processor's part left
                // whole.
                for (int f = 1 + (int) tirer (4); --f >= 0;)
                    a[tirer (arbre.getSize())] = (char) tirer (256);
                m = avecRemorque (emballer (octets (texteSain)), arbre);
                break;
            }
        }

        const auto duree = chargerChronometre (i, m);
        pire = std::max (pire, duree);
        // ASSERT stops the test at the first hang instead of running 3000 more loads.
        ASSERT_LT (duree, bornePasDeBlocageMs) << "case " << k;
        for (auto* p : i.getParameters())
            ASSERT_TRUE (std::isfinite (p->getValue())) << "case " << k;

        // Whatever loaded, the save reloads as it is (a save seen before was checked then).
        const auto sauve = texteSauve (i);
        if (sauve != dernierVerifie)
        {
            ASSERT_EQ (defautDeSauve (sauve), "") << "case " << k;
            ASSERT_EQ (defautDeRechargement (i, *autre.instance), "") << "case " << k;
            dernierVerifie = sauve;
            ++verifies;
        }
    }
    EXPECT_TRUE (aucunNaN (i));
    // More than 150 distinct saves must be checked, so that the mutations do change what gets
    // loaded.
    EXPECT_GT (verifies, nombre / 20);
    const auto total = std::chrono::duration<double> (std::chrono::steady_clock::now() - debutTotal).count();
    std::cout << nombre << " mutated states in " << total << " s, slowest " << pire << " ms; " << verifies
              << " distinct saves reloaded\n";
}

TEST (ValeursHote, NonFiniLaisseLaValeur)
{
    auto g = chargerBundle();
    ASSERT_NE (g.instance, nullptr);
    auto& i = *g.instance;
    reglerAutreChose (i);
    const auto avant = texteSauve (i);

    // setParamNormalized at once, then the same values as parameter changes in process.
    juce::AudioBuffer<float> bloc (2, 512);
    bloc.clear();
    juce::MidiBuffer midi;
    for (const auto v : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() })
    {
        // Every parameter gets the same non-finite value; the save must stay as it was both right
        // away and after a block has processed the change.
        for (auto* p : i.getParameters())
            p->setValue (v);
        EXPECT_EQ (texteSauve (i), avant) << v;
        i.processBlock (bloc, midi);
        EXPECT_EQ (texteSauve (i), avant) << v;
    }

    // The plug-in reads no NaN out of a text (this host then falls back on its own reader).
    for (const auto* id : ids)
        for (const auto* texte : { "nan", "-nan", "NaN", "inf", "-1e999" })
            EXPECT_TRUE (std::isfinite (hote::parametre (i, id)->getValueForText (texte))) << id << " " << texte;
    EXPECT_TRUE (sauveSansNaN (i));
}

TEST (ValeursHote, BlocPlusLongQuePrepareJoueEnMorceaux)
{
    // Both prepared at 48000 Hz for blocks of 256.
    auto a = chargerBundle (48000.0, 256), b = chargerBundle (48000.0, 256);
    ASSERT_NE (a.instance, nullptr);
    ASSERT_NE (b.instance, nullptr);
    const auto phrase = hote::phraseDemo (48000.0, 0.2);

    // One call of the whole phrase (far beyond the prepared 256) against the prepared size.
    auto entier = phrase;
    juce::MidiBuffer midi;
    // A single call with the whole phrase, far longer than the 256 prepared.
    a.instance->processBlock (entier, midi);
    const auto parMorceaux = hote::rendre (*b.instance, phrase, 48000.0, 256, {});

    ASSERT_EQ (entier.getNumSamples(), parMorceaux.getNumSamples());
    for (int c = 0; c < entier.getNumChannels(); ++c)
        for (int s = 0; s < entier.getNumSamples(); ++s)
            ASSERT_EQ (entier.getSample (c, s), parMorceaux.getSample (c, s)) << c << " " << s;
}
