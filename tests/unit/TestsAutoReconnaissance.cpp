/*
 * Checks how tracks are recognised, by name and by sound. Track names are sorted into categories
 * by keyword, bus names are spotted, and the instrument names and the preset table are pinned. It
 * also covers the law that turns level into mix, and the rules that turn measured sound features
 * into an instrument. Name tests only compare strings with table entries. Sound tests build a
 * synthetic buffer, run mesurerSon and then classerAuSon on it, at 44.1 and 48 kHz, and a last
 * test does the same with speech from paroleEspeak::enregistrer.
 */
#include "autoadjust/Instrument.h"
#include "autoadjust/NomsDePiste.h"
#include "autoadjust/Reglage.h"

#include "ParoleEspeak.h"
#include "SignauxSynthese.h"

#include <gtest/gtest.h>

using namespace vantrel::autoreglage;

// Each expected category depends on which keyword is tested first, as well as on the keyword
// lists. "FX Bus" and "Drums/Perc" must come out as bus even though they hold the effects and drum
// words that send "FX Riser" and "Drum Loop" elsewhere.
TEST (NomsDePiste, Categories)
{
    struct Cas { const char* nom; CategorieNom categorie; };
    // Cases with a trailing comment mark a boundary: prefix against substring matching ("BD 1"
    // against "Abdo"), "rim" at a word start against inside a word, and UTF-8 bytes that lowering
    // leaves as they are.
    const Cas cas[] = {
        { "Kick In", CategorieNom::grosseCaisse },
        { "BD 1", CategorieNom::grosseCaisse },         // begins with "bd"
        { "Abdo", CategorieNom::inconnu },              // only contains it
        { "Snare Top", CategorieNom::caisseClaire },
        { "Clap", CategorieNom::caisseClaire },
        { "rim 2", CategorieNom::caisseClaire },
        { "Top Rim", CategorieNom::caisseClaire },
        { "SN2", CategorieNom::caisseClaire },
        { "Prime", CategorieNom::inconnu },             // "rim" inside a word
        { "Drum Loop", CategorieNom::batterie },
        { "Batterie", CategorieNom::batterie },
        { "Kit", CategorieNom::batterie },
        { "Breakbeat", CategorieNom::batterie },
        { "OH Cymbals", CategorieNom::cymbales },
        { "HiHat", CategorieNom::cymbales },
        { "Shaker", CategorieNom::cymbales },
        { "Toms", CategorieNom::cymbales },
        { "Sub Bass", CategorieNom::subBasse },         // "sub" is tested before "bass"
        { "808", CategorieNom::subBasse },
        { "Bass DI", CategorieNom::basse },
        { "BSS", CategorieNom::basse },
        { "Backing Vox", CategorieNom::choeurs },       // "back" before "vox"
        { "Ch\xc5\x93urs", CategorieNom::choeurs },     // "Chœurs": "C" is lowered, "œ" matches
        { "CH\xc5\x92UR", CategorieNom::inconnu },      // "CHŒUR": the capital ligature stays
        { "Choeur", CategorieNom::choeurs },
        { "BGV", CategorieNom::choeurs },
        { "Harmonies", CategorieNom::choeurs },
        { "Lead Vox", CategorieNom::voix },             // "vox" before "lead"
        { "Voix", CategorieNom::voix },
        { "Chant", CategorieNom::voix },
        { "Rap", CategorieNom::voix },
        { "\xc3\x89" "chant FX", CategorieNom::voix },  // "Échant FX": the É byte stays, "chant" matches
        { "FX Riser", CategorieNom::effets },
        { "Ambiance", CategorieNom::effets },
        { "Strings", CategorieNom::nappe },
        { "Piano", CategorieNom::nappe },
        { "Orgue", CategorieNom::nappe },
        { "Rhodes", CategorieNom::nappe },
        { "Synth Lead", CategorieNom::melodie },
        { "Sax Solo", CategorieNom::melodie },
        { "Trombone", CategorieNom::melodie },
        { "Arp 2", CategorieNom::melodie },
        { "Audio 3", CategorieNom::inconnu },
        { "", CategorieNom::inconnu },
        { "Master", CategorieNom::bus },
        { "Group 2", CategorieNom::bus },
        { "FX Bus", CategorieNom::bus },
        { "Output L", CategorieNom::bus },
        { "Drums/Perc", CategorieNom::bus },
        { "Stack", CategorieNom::bus },
        { "Aux Reverb", CategorieNom::bus },
        { "Somme", CategorieNom::bus },
    };
    // The name is streamed with each failure so the broken entry is named.
    for (const auto& c : cas)
        EXPECT_EQ (classerNomDePiste (c.nom), c.categorie) << c.nom;
}

// The expected results fix where a bus word counts. Bare "Out" and "Outro" are rejected, while
// "Out 1", "OUT1" and "Output" are accepted. "About" is rejected, while "Fx Busy" is accepted.
TEST (NomsDePiste, Bus)
{
    struct Cas { const char* nom; bool bus; };
    const Cas cas[] = {
        { "ST OUT", true },      { "Stereo Out", true }, { "MASTER", true },   { "a/b", true },    { "Vox Bus", true },
        { "AUX 1", true },       { "Somme", true },      { "Drum Sum", true }, { "Stack", true },  { "Group", true },
        { "Out 1", true },       { "OUT1", true },       { "Output", true },   { "GRP Gtr", true }, { "FX BUS", true },
        { "Outro", false },      { "Out", false },       { "Strings", false }, { "Lead", false },   { "", false },
        { "About", false },      { "Fx Busy", true },
    };
    for (const auto& c : cas)
        EXPECT_EQ (estNomDeBus (c.nom), c.bus) << c.nom;
}

// rimEnDebutDeMot is expected to accept "rim" at the start or after any byte that is not an ASCII
// letter, which includes a digit, an underscore or a UTF-8 lead byte. It must reject "rim" inside
// a word. "trim rim" shows that a later match still counts after an early one fails.
TEST (NomsDePiste, PetitsTests)
{
    struct Cas { const char* nom; bool rim; };
    const Cas cas[] = { { "rim", true },   { "rim 2", true },  { "top rim", true }, { "snare_rim", true },
                        { "9rim", true },  { "prime", false }, { "trim", false },   { "ri", false },
                        { "trim rim", true }, { "\xc3\xa9rim", true } };   // a UTF-8 byte is not an ASCII letter
    for (const auto& c : cas)
        EXPECT_EQ (rimEnDebutDeMot (c.nom), c.rim) << c.nom;

    // Only A to Z change: the bytes of É and Œ pass through unchanged, so "T" becomes "t" but the
    // ligature stays capital.
    EXPECT_EQ (enMinusculesAscii ("AbC \xc3\x89T\xc5\x92"), "abc \xc3\x89t\xc5\x92");
    EXPECT_FALSE (contientUnDe ("ki", { "kick" }));       // a keyword longer than the name never matches
    EXPECT_FALSE (commenceParUnDe ("b", { "bd" }));
    EXPECT_TRUE (commenceParUnDe ("bd", { "bd" }));
    // The match ignores case, so "GUITAR" finds "guit". "Gitarre" holds neither keyword, so it is
    // rejected.
    EXPECT_TRUE (contientMotCle ("Big GUITAR", { "gtr", "guit" }));
    EXPECT_FALSE (contientMotCle ("Gitarre", { "gtr", "guit" }));
}

// The expected names and preset labels are compared byte for byte with EXPECT_STREQ, so any change
// to accents or spacing fails here.
TEST (Instruments, NomsOctetPourOctet)
{
    struct Cas { Instrument instrument; const char* nom; const char* reglage; };
    // typed as UTF-8 here, escaped in the code: both must give the same bytes
    const Cas cas[] = {
        { Instrument::voixLead, "Voix lead", "Doubler discret" },
        { Instrument::voixRap, "Voix rap", "Doubler serré" },
        { Instrument::choeurs, "Chœurs", "Doubler épais" },
        { Instrument::guitare, "Guitare", "Chorus léger" },
        { Instrument::nappePad, "Nappe / pad", "Chorus large" },
        { Instrument::leadSynthe, "Lead / synthé", "Chorus" },
        { Instrument::basse, "Basse", "Chorus, le grave reste net (Low Cut 250 Hz)" },
        { Instrument::batterie, "Batterie", "Flanger lent" },
        { Instrument::effets, "Effets", "Phaser" },
    };
    for (const auto& c : cas)
    {
        EXPECT_STREQ (nomInstrument (c.instrument), c.nom);
        EXPECT_STREQ (nomReglage (c.instrument), c.reglage);
    }
    // These two repeat entries from the table with explicit escapes, so the expected bytes do not
    // depend on how this source file is decoded.
    EXPECT_STREQ (nomInstrument (Instrument::choeurs), "Ch\xc5\x93urs");
    EXPECT_STREQ (nomReglage (Instrument::voixRap), "Doubler serr\xc3\xa9");
}

// Each row fixes every preset field for one instrument. Values are compared with EXPECT_EQ, even
// the floats and doubles, so the stored values must equal these literals exactly.
TEST (Instruments, TableDesPrereglages)
{
    struct Ligne { Instrument instrument; int mode, voix; float detune, depth, feedback; double rate;
                   float delai, largeur, coupeHaut, coupeBas; double cible; float mix; };
    const Ligne lignes[] = {
        { Instrument::voixLead, 3, 2, 8, 0, 0, 0.0, 20, 80, 9000, 150, -10, 0 },
        { Instrument::voixRap, 3, 2, 6, 0, 0, 0.0, 14, 70, 8000, 180, -12, 0 },
        { Instrument::choeurs, 3, 4, 15, 0, 0, 0.0, 26, 100, 10000, 150, -4, 0 },
        { Instrument::guitare, 0, 2, 12, 30, 0, 0.7, 8, 80, 20000, 120, -7, 0 },
        { Instrument::nappePad, 0, 3, 12, 45, 0, 0.35, 14, 100, 20000, 150, -3, 0 },
        { Instrument::leadSynthe, 0, 2, 12, 35, 0, 0.6, 10, 90, 20000, 150, -6, 0 },
        { Instrument::basse, 0, 2, 12, 30, 0, 0.5, 9, 60, 8000, 250, -8, 0 },
        { Instrument::batterie, 1, 2, 12, 60, 40, 0.2, 10, 100, 20000, 80, 0, 25 },
        { Instrument::effets, 2, 2, 12, 70, 45, 0.25, 10, 100, 20000, 80, 0, 50 },
    };
    for (const auto& l : lignes)
    {
        // The preset array is indexed by the enum's integer value, so the array order must follow
        // the enum order.
        const auto& p = reglagesParInstrument[(size_t) l.instrument];
        const auto i = (int) l.instrument;
        EXPECT_EQ (indice (p.mode), l.mode) << i;
        EXPECT_EQ (p.voix, l.voix) << i;
        EXPECT_EQ (p.detune, l.detune) << i;
        EXPECT_EQ (p.depth, l.depth) << i;
        EXPECT_EQ (p.feedback, l.feedback) << i;
        EXPECT_EQ (p.rateLibre, l.rate) << i;
        EXPECT_EQ (p.delai, l.delai) << i;
        EXPECT_EQ (p.largeur, l.largeur) << i;
        EXPECT_EQ (p.coupeHaut, l.coupeHaut) << i;
        EXPECT_EQ (p.coupeBas, l.coupeBas) << i;
        EXPECT_EQ (p.cibleDb, l.cible) << i;
        EXPECT_EQ (p.mixFixe, l.mix) << i;
    }
}

TEST (Instruments, LoiDuMix)
{
    EXPECT_EQ (mixPourNiveau (-7.0, -7.0, Instrument::guitare), 50.0f);   // at the target: g = 1
    EXPECT_EQ (mixPourNiveau (-8.0, -8.0, Instrument::basse), 40.0f);     // 50, capped for the bass
    EXPECT_EQ (mixPourNiveau (-200.0, -7.0, Instrument::guitare), 60.0f);
    EXPECT_EQ (mixPourNiveau (-200.0, -8.0, Instrument::basse), 40.0f);
    EXPECT_EQ (mixPourNiveau (60.0, -7.0, Instrument::guitare), 10.0f);
    EXPECT_EQ (mixPourNiveau (60.0, -8.0, Instrument::basse), 10.0f);
    EXPECT_EQ (mixPourNiveau (0.0, -10.0, Instrument::voixLead), 19.0f);  // atan (0.316) x 200 / pi = 19.498
    EXPECT_EQ (mixPourNiveau (std::nan (""), -10.0, Instrument::voixLead), 10.0f);
}

TEST (Instruments, ReglesDuSon)
{
    struct Cas { MesuresSon m; Instrument attendu; };
    // Arguments in order: peaks per second, active fraction, low band, high band, median decay,
    // flux per second, onsets per second.
    auto avec = [] (double p, double a, double g, double h, double c, double x, double t) {
        MesuresSon m;
        m.picsParSeconde = p;
        m.fractionActive = a;
        m.fractionGrave = g;
        m.fractionAigu = h;
        // The medium band is the remainder, clamped at zero, so the three bands sum to one unless
        // low plus high is already over one.
        m.fractionMedium = std::max (0.0, 1.0 - g - h);
        m.chuteMediane = c;
        m.fluxParSeconde = x;
        m.attaquesParSeconde = t;
        // Kept the same in every case, so only the other features change the result.
        m.secondesActives = 5.0;
        return m;
    };
    const Cas cas[] = {
        { avec (0, 1, 0.61, 0, 0, 0, 0), Instrument::basse },
        { avec (0, 1, 0.60, 0, 0, 0, 0), Instrument::nappePad },       // 0.6 is not above 0.6
        { avec (2, 1, 0.3, 0, 0, 5, 0), Instrument::batterie },
        { avec (2, 1, 0, 0.4, 0, 5, 0), Instrument::batterie },
        { avec (1.99, 1, 0, 0.4, 0, 5, 0), Instrument::leadSynthe },
        { avec (2.5, 1, 0, 0, 8, 5, 0), Instrument::voixLead },
        { avec (4.49, 0.84, 0, 0, 0, 5, 0), Instrument::voixLead },
        { avec (4.5, 0.84, 0, 0, 0, 5, 0), Instrument::voixRap },
        { avec (4.5, 0.85, 0, 0, 7.9, 5, 0), Instrument::leadSynthe }, // neither decay nor pauses
        { avec (2.5, 1, 0.21, 0.2, 8, 5, 0), Instrument::leadSynthe }, // medium 0.59
        { avec (1.5, 1, 0, 0, 15.1, 5, 0), Instrument::batterie },
        { avec (1.5, 1, 0, 0, 15, 5, 0), Instrument::leadSynthe },
        { avec (0, 1, 0, 0, 2.5, 5, 1), Instrument::guitare },
        { avec (0, 0.86, 0, 0, 0, 0.99, 0.49), Instrument::nappePad },
        { avec (0, 0.85, 0, 0, 0, 0.99, 0.49), Instrument::leadSynthe },
        { avec (0, 1, 0, 0, 0, 1, 0), Instrument::leadSynthe },
    };
    // Cases have no names, so the index identifies a failure.
    for (size_t i = 0; i < std::size (cas); ++i)
        EXPECT_EQ (classerAuSon (cas[i].m), cas[i].attendu) << "case " << i;
}

namespace
{
// Pairs a synthetic-signal builder, which takes the sample rate, with the instrument its sound
// must be classified as.
struct Enregistrement
{
    const char* nom;
    // Each builder is called with the rate under test, and the result is measured at that same
    // rate.
    juce::AudioBuffer<float> (*fabriquer) (double);
    Instrument attendu;
};
} // namespace

// Runs once for each sample rate in the instantiation below, so the thresholds must hold at both
// rates.
class SonsSynthetises : public ::testing::TestWithParam<double>
{
};

TEST_P (SonsSynthetises, ChacunSaRegle)
{
    const double fs = GetParam();
    const Enregistrement enregistrements[] = {
        { "basse", signaux::basse, Instrument::basse },
        { "batterie", signaux::batterie, Instrument::batterie },
        { "voixLead", signaux::voixLead, Instrument::voixLead },
        { "voixRap", signaux::voixRap, Instrument::voixRap },
        { "guitare", signaux::guitare, Instrument::guitare },
        { "nappe", signaux::nappe, Instrument::nappePad },
        { "leadSynthe", signaux::leadSynthe, Instrument::leadSynthe },
    };
    for (const auto& e : enregistrements)
    {
        const auto m = mesurerSon (e.fabriquer (fs), fs);
        EXPECT_EQ (classerAuSon (m), e.attendu) << e.nom;

        // the features that put each recording in its rule, well clear of the thresholds
        switch (e.attendu)
        {
            // Bass must be almost all low band, far above the 0.6 rule.
            case Instrument::basse: EXPECT_GT (m.fractionGrave, 0.9); break;
            case Instrument::batterie:
                // Drums need both many peaks and a strong high band.
                EXPECT_GT (m.picsParSeconde, 3.5);
                EXPECT_GT (m.fractionAigu, 0.6);
                break;
            case Instrument::voixLead:
            case Instrument::voixRap:
                EXPECT_GT (m.fractionMedium, 0.9);
                EXPECT_GT (m.chuteMediane, 15.0);
                // The lead voice is expected near 3.5 peaks per second and rap near 6, on either
                // side of the 4.5 boundary tested in ReglesDuSon.
                EXPECT_NEAR (m.picsParSeconde, e.attendu == Instrument::voixLead ? 3.5 : 6.0, 0.3);
                break;
            case Instrument::guitare:
                // Guitar: about two onsets per second, a moderate median decay, and few enough
                // peaks to stay clear of the voice and drum rules.
                EXPECT_NEAR (m.attaquesParSeconde, 2.0, 0.3);
                EXPECT_GT (m.chuteMediane, 4.0);
                EXPECT_LT (m.chuteMediane, 12.0);
                EXPECT_LT (m.picsParSeconde, 2.3);
                break;
            // The pad is the steady case: no flux peaks, no onsets and sound in every frame.
            case Instrument::nappePad:
                EXPECT_EQ (m.fluxParSeconde, 0.0);
                EXPECT_EQ (m.attaquesParSeconde, 0.0);
                EXPECT_EQ (m.fractionActive, 1.0);
                break;
            case Instrument::leadSynthe:
                // The synth lead differs from the pad by its flux peaks, and it has no onsets
                // either.
                EXPECT_GT (m.fluxParSeconde, 2.0);
                EXPECT_EQ (m.attaquesParSeconde, 0.0);
                break;
            case Instrument::choeurs:
            case Instrument::effets: break;   // never from the sound
        }
    }
}

// Instantiated at the two common rates; the frame length differs between them.
INSTANTIATE_TEST_SUITE_P (Frequences, SonsSynthetises, ::testing::Values (44100.0, 48000.0));

TEST (SonsReels, ParoleFrancaiseEstUneVoix)
{
    const auto parole = paroleEspeak::enregistrer();
    // Stops the test if the speech could not be produced, and prints the reported error.
    ASSERT_GT (parole.echantillons.getNumSamples(), 0) << parole.erreur;
    const auto m = mesurerSon (parole.echantillons, parole.frequence);
    const auto instrument = classerAuSon (m);
    // Either voice class passes. The speech's peak rate is not fixed here, so it may fall on
    // either side of the lead/rap boundary.
    EXPECT_TRUE (instrument == Instrument::voixLead || instrument == Instrument::voixRap) << (int) instrument;
}
