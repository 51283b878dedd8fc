#include "core/common/FormatsValeurs.h"
#include "core/common/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <locale>

namespace
{
// "−" U+2212 as UTF-8 bytes, so every expectation below is byte-exact.
#define MOINS "−"

struct Cas
{
    const char* nom;
    std::function<juce::String (double)> fonction;
    double valeur;
    const char* attendu;
};


const auto decimales = [] (int n) { return [n] (double x) { return texteDecimal (x, n); }; };
const auto signe = [] (int n) { return [n] (double x) { return texteSigne (x, n); }; };

const Cas cas[] = {
    { "texteDecimal 2", decimales (2), 0.8, "0,80" },
    { "texteDecimal 0", decimales (0), 12.3, "12,3" },
    { "texteDecimal 0", decimales (0), 50.0, "50" },
    { "texteDecimal 0", decimales (0), 1234567.0, "1,23457e+06" },
    { "texteDecimal 0", decimales (0), 0.00001, "1e-05" },
    { "texteDecimal -1", decimales (-1), 2.5, "2,5" },
    { "texteDecimal 1", decimales (1), -3.46, "-3,5" },
    { "texteDecimal 1", decimales (1), 9.99, "10,0" },
    { "texteDecimal 2", decimales (2), 0.625, "0,62" },   // exact binary half: to even
    { "texteDecimal 2", decimales (2), 0.375, "0,38" },
    { "texteDecimal 1", decimales (1), 1234567.25, "1234567,2" },
    { "texteSigne 2", signe (2), 0.004, "+0,00" },
    { "texteSigne 2", signe (2), -0.004, MOINS "0,00" },
    { "texteSigne 1", signe (1), 0.0, "0,0" },
    { "texteSigne 1", signe (1), -0.0, "0,0" },
    { "texteSigne 2", signe (2), 1.0, "+1,00" },
    { "texteSigne 1", signe (1), -60.0, MOINS "60,0" },
    { "texteMs", texteMs, 3.0, "3,0 ms" },
    { "texteMs", texteMs, 9.96, "10,0 ms" },
    { "texteMs", texteMs, 10.0, "10 ms" },
    { "texteMs", texteMs, 22.5, "22 ms" },
    { "texteMs", texteMs, 23.5, "24 ms" },
    { "texteFrequence", texteFrequence, 0.02, "0,02 Hz" },
    { "texteFrequence", texteFrequence, 0.8, "0,80 Hz" },
    { "texteFrequence", texteFrequence, 0.999, "1,00 Hz" },
    { "texteFrequence", texteFrequence, 1.0, "1,0 Hz" },
    { "texteFrequence", texteFrequence, 9.99, "10,0 Hz" },
    { "texteFrequence", texteFrequence, 10.0, "10 Hz" },
    { "texteFrequence", texteFrequence, 999.5, "1000 Hz" },
    { "texteFrequence", texteFrequence, 1000.0, "1,0 kHz" },
    { "texteFrequence", texteFrequence, 9999.0, "10,0 kHz" },
    { "texteFrequence", texteFrequence, 12500.0, "12 kHz" },
    { "texteFrequence", texteFrequence, 13500.0, "14 kHz" },
    { "formatCoupeHaut", formatCoupeHaut, 19999.0, "20 kHz" },
    { "formatCoupeHaut", formatCoupeHaut, 19999.5, "Off" },
    { "formatCents", formatCents, 9.5, "9,5 cents" },
    { "formatCents", formatCents, 12.0, "12 cents" },
    { "formatCents", formatCents, 12.3, "12,3 cents" },
    { "formatPourcentSigne", formatPourcentSigne, 50.0, "+50 %" },
    { "formatPourcentSigne", formatPourcentSigne, -95.0, MOINS "95 %" },
    { "formatPourcentSigne", formatPourcentSigne, 0.0, "0 %" },
    { "formatPourcentSigne", formatPourcentSigne, 0.4, "+0,4 %" },   // zero decimals: general notation
    { "formatDecibels", formatDecibels, 0.0, "0,0 dB" },
    { "formatDecibels", formatDecibels, 0.1, "+0,1 dB" },
    { "formatDecibels", formatDecibels, -12.0, MOINS "12,0 dB" },
    { "formatVoix", formatVoix, 2.0, "2" },
    { "formatVoix", formatVoix, 2.5, "2" },
    { "formatPourcent", formatPourcent, 100.0, "100 %" },
    { "formatPourcent", formatPourcent, 12.5, "12 %" },
};

// A host locale with a decimal comma and digit grouping, as some hosts install globally.
struct PonctuationHote : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

void verifierTable()
{
    for (const auto& c : cas)
    {
        const auto texte = c.fonction (c.valeur);
        EXPECT_EQ (texte.toStdString(), utf8 (c.attendu).toStdString()) << c.nom << " (" << c.valeur << ")";
    }
}
} // namespace

TEST (FormatsValeurs, TableDesCas)
{
    verifierTable();
}

TEST (FormatsValeurs, LocaleDeLHoteSansEffet)
{
    const auto avant = std::locale::global (std::locale (std::locale::classic(), new PonctuationHote));
    verifierTable();
    std::locale::global (avant);
}

TEST (FormatsValeurs, SigneMoinsEnOctetsUtf8)
{
    const auto texte = texteSigne (-1.0, 0).toStdString();
    ASSERT_EQ (texte.size(), 4u);
    EXPECT_EQ ((unsigned char) texte[0], 0xe2u);
    EXPECT_EQ ((unsigned char) texte[1], 0x88u);
    EXPECT_EQ ((unsigned char) texte[2], 0x92u);
    EXPECT_EQ (texteSigne (std::numeric_limits<double>::quiet_NaN(), 1), "nan");
}
