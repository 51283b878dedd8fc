/*
 * Unit tests for the JSON writer and reader behind the network messages. They cover how
 * ecrireNombreJson formats doubles, how texteJson escapes strings and keeps member order, and how
 * varVersMessage and messageVersVar turn a var into raw bytes and back. They also cover which
 * inputs estJsonValide and messageVersVar refuse. The helpers below wrap the functions under test,
 * and a refused input shows up as a void var, not as an error.
 */
#include "network/Json.h"
#include "network/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vantrel::reseau;

namespace
{
// Writes x into a 40-byte stack buffer and builds the string from the byte count ecrireNombreJson
// returns, so the buffer needs no terminator.
std::string nombre (double x)
{
    char tampon[40];
    return std::string (tampon, (size_t) ecrireNombreJson (x, tampon));
}

// Literals here hold UTF-8 bytes, so strings are built with fromUTF8 and not from the platform's
// char encoding.
juce::String chaine (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// Parses raw text the way an incoming frame payload is parsed; callers test the result for void to
// see a refusal.
juce::var octets (const std::string& texte)
{
    return messageVersVar (juce::MemoryBlock (texte.data(), texte.size()));
}
} // namespace

// The expected texts show the rules. Integral values keep a trailing .0, and at most fifteen
// decimals are kept with trailing zeros dropped, so 0.30000000000000004 gives 0.3 and 1/3 stops at
// fifteen threes. 1e6 and up, and 1e-5 and below, use a short exponent form. Negative zero prints
// as 0.0, and NaN and infinities become null.
TEST (ReseauJson, EcritLesNombresAuPlusAvecQuinzeDecimales)
{
    struct Cas { double x; const char* texte; };
    const Cas cas[] = {
        { 120.0, "120.0" },
        { -150.0, "-150.0" },
        { 999999.0, "999999.0" },
        { 0.5, "0.5" },
        { 0.1, "0.1" },
        { 0.30000000000000004, "0.3" },
        { 1.0 / 3.0, "0.333333333333333" },
        { (double) 0.8f, "0.800000011920929" },
        { 6.020599913279624, "6.020599913279624" },
        { -123.456, "-123.456000000000003" },
        { 2.0e-5, "0.00002" },
        { 1.0e6, "1.0e6" },
        { 1234567.0, "1.234567e6" },
        { 1.0e-5, "1.0e-5" },
        { 1.0e-6, "1.0e-6" },
        { -2.5e-7, "-2.5e-7" },
        { 1.5e300, "1.5e300" },
        { 0.0, "0.0" },
        { -0.0, "0.0" },
        { std::numeric_limits<double>::quiet_NaN(), "null" },
        { std::numeric_limits<double>::infinity(), "null" },
        { -std::numeric_limits<double>::infinity(), "null" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (nombre (c.x), c.texte) << c.texte;
}

TEST (ReseauJson, EcritLesChainesEnUtf8BrutAvecLesEchappementsJson)
{
    struct Cas { const char* valeur; const char* texte; };
    const Cas cas[] = {
        { "Basse", "\"Basse\"" },
        { "Guitare \xc3\xa9lectrique \xe2\x99\xaf \xf0\x9f\x8e\xb8", "\"Guitare \xc3\xa9lectrique \xe2\x99\xaf \xf0\x9f\x8e\xb8\"" },
        { "a\"b\\c/d", "\"a\\\"b\\\\c/d\"" },
        { "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"" },
        { "\x07", "\"\\u0007\"" },
        { "\x1b[0m\x1f", "\"\\u001b[0m\\u001f\"" },
        { "", "\"\"" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (texteJson (chaine (c.valeur)), chaine (c.texte)) << c.texte;
}

// Members keep insertion order, not sorted order, on one line with ", " and ": " separators. The
// 64-bit 5000000000 is written in full, and a void var inside a list becomes null.
TEST (ReseauJson, GardeLOrdreDesMembresSurUneLigne)
{
    juce::Array<juce::var> vide;
    juce::Array<juce::var> liste { 1, juce::var ((juce::int64) 5000000000), true, juce::var(), 2.5 };
    const auto message = objet ({ { "type", "essai" },
                                  { "zeta", "z" },
                                  { "alpha", juce::var (liste) },
                                  { "vide", juce::var (vide) },
                                  { "objet", objet ({ { "b", 1 }, { "a", false } }) } });

    EXPECT_EQ (texteJson (message),
               "{\"type\": \"essai\", \"zeta\": \"z\", \"alpha\": [1, 5000000000, true, null, 2.5], "
               "\"vide\": [], \"objet\": {\"b\": 1, \"a\": false}}");

    // A key given twice keeps its first place and takes the later value.
    EXPECT_EQ (texteJson (objet ({ { "type", "a" }, { "x", 1 }, { "type", "b" } })), "{\"type\": \"b\", \"x\": 1}");
    // An object with no properties writes as {}.
    EXPECT_EQ (texteJson (juce::var (new juce::DynamicObject())), "{}");
}

// The block holds exactly the UTF-8 bytes of the text with no trailing zero, hence the size check
// before the content check. Reading it back restores the accented value and writes the same text
// again.
TEST (ReseauJson, LeMessageEstLeTexteEnOctetsSansTerminateur)
{
    const auto bloc = varVersMessage (objet ({ { "type", "piste" }, { "piste", chaine ("\xc3\xa9t\xc3\xa9") } }));
    const std::string attendu = "{\"type\": \"piste\", \"piste\": \"\xc3\xa9t\xc3\xa9\"}";
    ASSERT_EQ (bloc.getSize(), attendu.size());
    EXPECT_EQ (std::string (static_cast<const char*> (bloc.getData()), bloc.getSize()), attendu);

    const auto relu = messageVersVar (bloc);
    EXPECT_EQ (relu["piste"].toString(), chaine ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (texteJson (relu), juce::String::fromUTF8 (attendu.data(), (int) attendu.size()));
}

TEST (ReseauJson, RefuseCeQuiNEstPasDuJsonSain)
{
    // One opening bracket more than profondeurMaxJson, closed by as many, is one level past the
    // deepest nesting that LitLesMessagesSains accepts.
    const std::string profond (profondeurMaxJson + 1, '[');
    // Each text must fail both the validator and the message reader. The cases are truncation,
    // trailing text, single quotes, a trailing comma, malformed numbers (bare minus, leading zero,
    // dot or exponent without digits), bad escapes, a raw tab inside a string, a 19-digit integer,
    // two malformed UTF-8 byte sequences, a zero byte after the object (kept by the explicit
    // length 9), excess nesting and a misspelt literal.
    const std::string refuses[] = {
        "",
        "{",
        "{\"type\": }",
        "{\"type\": \"regler\"} x",
        "{'type': 'regler'}",
        "[1, ]",
        "-",
        "[-]",
        "[01]",
        "[1.]",
        "[1e]",
        "[\"\\a\"]",
        "[\"\\u12\"]",
        "[\"a\tb\"]",
        "[1234567890123456789]",
        std::string ("[\"\xc3\"]"),
        std::string ("[\"\xed\xa0\x80\"]"),
        std::string ("{\"a\": 1}\0", 9),
        profond + std::string (profondeurMaxJson + 1, ']'),
        "nul",
    };
    for (const auto& texte : refuses)
    {
        EXPECT_FALSE (estJsonValide (texte.data(), texte.size())) << texte;
        EXPECT_TRUE (octets (texte).isVoid()) << texte;
    }
}

TEST (ReseauJson, LitLesMessagesSains)
{
    // Leading spaces and a trailing CR LF around the object are accepted, and -1.5e1 reads as -15.
    const auto message = octets (" {\"type\": \"regler\", \"parametre\": \"mix\", \"brut\": -1.5e1, \"x\": [true, null, {}]}\r\n");
    ASSERT_TRUE (message.isObject());
    EXPECT_EQ (message["type"].toString(), "regler");
    EXPECT_DOUBLE_EQ ((double) message["brut"], -15.0);

    // Nesting exactly profondeurMaxJson deep is accepted, one level below the refused case.
    const std::string profond = std::string (profondeurMaxJson, '[') + std::string (profondeurMaxJson, ']');
    EXPECT_TRUE (estJsonValide (profond.data(), profond.size()));
    EXPECT_TRUE (octets (profond).isArray());

    // Valid JSON, but no message: the framework's reader wants an object or an array.
    EXPECT_TRUE (estJsonValide ("3", 1));
    EXPECT_TRUE (octets ("3").isVoid());
    // An 18-digit integer and an exponent beyond double range do not make the reader refuse the
    // array, unlike the 19-digit integer refused above.
    EXPECT_TRUE (octets ("[123456789012345678, 1.0e400]").isArray());
}

// Numbers whose exponent or integer digits overflow the framework's reader: read as what they
// say, as any double would be read from them; strings holding the same text stay as they are.
TEST (ReseauJson, LitLesNombresDemesuresCommeIlsSontEcrits)
{
    constexpr double infini = std::numeric_limits<double>::infinity();
    struct Cas { const char* texte; double attendu; };
    // 7E+0000000000000000001 has an exponent of 1 behind many zeros, giving 70. A tiny mantissa
    // with an overflowing exponent still gives infinity, and 22222222222222222220e-19 is scaled by
    // its exponent to about 2.22.
    const Cas cas[] = {
        { "7e4294967297", infini },
        { "-7e4294967297", -infini },
        { "7e-4294967297", 0.0 },
        { "7E+0000000000000000001", 70.0 },
        { "0.0e4294967297", 0.0 },
        { "0.000000000000000000000000000000001e4294967297", infini },
        { "22222222222222222220.0", 2.222222222222222222e19 },
        { "22222222222222222220e-19", 2.222222222222222222 },
        { "-22222222222222222220.5e-19", -2.222222222222222222 },
        { "12345678901234567890123456789.5e-99999999999", 0.0 },
    };
    for (const auto& c : cas)
    {
        // Each text appears once quoted and once bare in the same array, so the string must keep
        // its exact text while the number is converted.
        const auto texte = std::string ("[\"") + c.texte + "\", " + c.texte + "]";
        const auto v = octets (texte);
        ASSERT_TRUE (v.isArray()) << c.texte;
        EXPECT_EQ (v[0].toString(), c.texte);
        // Infinities and zero are compared exactly; other values are compared within the DOUBLE_EQ
        // tolerance.
        if (std::isinf (c.attendu) || c.attendu == 0.0)
            EXPECT_EQ ((double) v[1], c.attendu) << c.texte;
        else
            EXPECT_DOUBLE_EQ ((double) v[1], c.attendu) << c.texte;
    }

    // Ordinary numbers go to the reader as they came.
    const std::string ordinaires = "[123456789012345678.5, 1.0e400, -7e-999999999, \"\\\"22222222222222222220.0\"]";
    // nombresLisibles returns no value when no number needs rewriting. The last item's digits come
    // after an escaped quote and are still inside the string, so they do not count as a number.
    EXPECT_FALSE (nombresLisibles (ordinaires.data(), ordinaires.size()).has_value());
}
