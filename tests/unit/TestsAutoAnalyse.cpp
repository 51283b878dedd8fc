#include "autoadjust/Analyse.h"
#include "core/common/Utf8.h"

#include "ParoleEspeak.h"
#include "SignauxSynthese.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantrel::autoreglage;

namespace
{

Reglage doubler (Instrument instrument, float voix, float delai, float detune, float largeur, float mix)
{
    Reglage r;
    r.instrument = instrument;
    r.auSon = true;
    r.parametres.mode = Mode::doubler;
    r.parametres.voix = (int) voix;
    r.parametres.delaiDoubler = delai;
    r.parametres.detune = detune;
    r.parametres.largeur = largeur;
    r.parametres.mix = mix;
    return r;
}

Reglage chorusSynchro (double bpm, int note, float mix)
{
    Reglage r;
    r.instrument = Instrument::guitare;
    r.parametres.mode = Mode::chorus;
    r.parametres.voix = 2;
    r.parametres.sync = true;
    r.parametres.note = note;
    r.parametres.tempo = bpm;
    r.parametres.depth = 30.0f;
    r.parametres.mix = mix;
    return r;
}

/** Silence with `secondes` of a 1 kHz tone in the middle. */
juce::AudioBuffer<float> sonCourt (double fs, double secondes, double total)
{
    return signaux::remplir (2, fs, total, [=] (double t) {
        return t >= 0.5 && t < 0.5 + secondes ? 0.5 * std::sin (signaux::deuxPi * 1000.0 * t) : 0.0;
    });
}
} // namespace

TEST (Analyse, ErreursDEnregistrement)
{
    EXPECT_EQ (analyser (juce::AudioBuffer<float> (2, 0), 48000.0, "", 120.0, 4.0).erreur, "je n'ai rien entendu");
    EXPECT_EQ (analyser (juce::AudioBuffer<float> (0, 0), 48000.0, "", 120.0, 4.0).erreur, "je n'ai rien entendu");

    const auto tropFaible = utf8 ("le son est trop faible pour l'écouter");
    juce::AudioBuffer<float> silence (2, 3 * 48000);
    silence.clear();
    for (const auto& enregistrement : { signaux::sinus (1000.0, 0.5, 48000.0, 0.09), silence,
                                        sonCourt (48000.0, 0.9, 3.0) })
    {
        const auto r = analyser (enregistrement, 48000.0, "Lead Vox", 120.0, 4.0);
        EXPECT_EQ (r.erreur, tropFaible) << enregistrement.getNumSamples();
        EXPECT_TRUE (r.valeurs.empty());
        EXPECT_TRUE (r.message.isEmpty());
    }

    const auto assez = analyser (sonCourt (48000.0, 1.05, 3.0), 48000.0, "Lead Vox", 120.0, 4.0);
    EXPECT_TRUE (assez.erreur.isEmpty());
    EXPECT_EQ (assez.valeurs.size(), 14u);
}

TEST (Analyse, TextesDuResume)
{
    struct Cas { Reglage reglage; double bpm; const char* attendu; };

    auto batterie = Reglage();
    batterie.instrument = Instrument::batterie;
    batterie.parametres = {};
    batterie.parametres.mode = Mode::flanger;
    batterie.parametres.rate = 0.2f;
    batterie.parametres.depth = 60.0f;
    batterie.parametres.feedback = 40.0f;
    batterie.parametres.mix = 25.0f;

    auto phaser = batterie;
    phaser.instrument = Instrument::effets;
    phaser.auSon = true;
    phaser.parametres.mode = Mode::phaser;
    phaser.parametres.rate = 2.0f;
    phaser.parametres.feedback = 45.0f;

    auto tempo = [] (double bpm) {
        auto r = chorusSynchro (bpm, 8, 38.0f);
        r.auSon = true;
        return r;
    };

    const Cas cas[] = {
        { doubler (Instrument::voixLead, 2, 20.0f, 8.0f, 80.0f, 31.0f), 120.0,
          "Voix lead (au son) : Doubler discret — 2 prises (12 et 20 ms), ± 8 cents, Width 80 %, Mix 31 %" },
        { doubler (Instrument::voixRap, 2, 14.0f, 6.0f, 70.0f, 20.0f), 0.0,
          "Voix rap (au son) : Doubler serré — 2 prises (9 et 14 ms), ± 6 cents, Width 70 %, Mix 20 %" },
        { doubler (Instrument::choeurs, 4, 26.0f, 15.0f, 100.0f, 60.0f), 98.0,
          "Chœurs (au son) : Doubler épais — 4 prises (16 et 26 ms), ± 15 cents, Width 100 %, Mix 60 %" },
        { chorusSynchro (120.0, 8, 38.0f), 120.0,
          "Guitare (nom de la piste) à 120 BPM : Chorus léger — 2 voix, Rate 1 bar (0,50 Hz), Depth 30 %, Mix 38 %" },
        // 150 BPM, one bar: 0.625 Hz, an exact binary half, written to even
        { chorusSynchro (150.0, 8, 38.0f), 150.0,
          "Guitare (nom de la piste) à 150 BPM : Chorus léger — 2 voix, Rate 1 bar (0,62 Hz), Depth 30 %, Mix 38 %" },
        { batterie, 0.0,
          "Batterie (nom de la piste) (tempo inconnu) : Flanger lent — Rate 0,20 Hz, Depth 60 %, Feedback 40 %, Mix 25 %" },
        { phaser, -1.0,
          "Effets (au son) (tempo inconnu) : Phaser — Rate 2,0 Hz, Depth 60 %, Feedback 45 %, Mix 25 %" },
        { tempo (127.5), 127.5,
          "Guitare (au son) à 128 BPM : Chorus léger — 2 voix, Rate 1 bar (0,53 Hz), Depth 30 %, Mix 38 %" },
        { tempo (126.5), 126.5,
          "Guitare (au son) à 126 BPM : Chorus léger — 2 voix, Rate 1 bar (0,53 Hz), Depth 30 %, Mix 38 %" },
        // a host's absurd tempo, beyond an int
        { tempo (126.5), 3.0e9,
          "Guitare (au son) à 3000000000 BPM : Chorus léger — 2 voix, Rate 1 bar (0,53 Hz), Depth 30 %, Mix 38 %" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (texteResume (c.reglage, c.bpm, 4.0).toStdString(), std::string (c.attendu));

    EXPECT_EQ (texteHz (0.7), "0,70 Hz");
    EXPECT_EQ (texteHz (2.0), "2,0 Hz");
    EXPECT_EQ (texteHz (0.999), "1,00 Hz");
    auto septHuit = chorusSynchro (120.0, 9, 38.0f);
    EXPECT_EQ (texteRate (septHuit.parametres, 3.5), "Rate 2 bars (0,29 Hz)");   // 7/8: 7 quarter notes
    septHuit.parametres.sync = false;
    septHuit.parametres.rate = 0.35f;
    EXPECT_EQ (texteRate (septHuit.parametres, 3.5), "Rate 0,35 Hz");
}

TEST (Analyse, RenduDeTest)
{
    InstantaneParametres p;
    p.mode = Mode::chorus;
    p.mix = 30.0f;
    p.sortie = 6.0f;
    EXPECT_EQ (mesurerNiveauEffet (juce::AudioBuffer<float> (2, 0), 48000.0, p), 0.0);

    // no dry energy after the first 60 ms: 0 dB
    auto court = signaux::sinus (440.0, 0.5, 48000.0, 0.05);
    EXPECT_EQ (mesurerNiveauEffet (court, 48000.0, p), 0.0);
    EXPECT_EQ (p.mix, 100.0f);
    EXPECT_EQ (p.sortie, 0.0f);

    // the chorus alone sits near the dry level; mono and stereo recordings alike
    for (const int canaux : { 1, 2 })
    {
        InstantaneParametres q;
        q.mode = Mode::chorus;
        const auto niveau = mesurerNiveauEffet (signaux::sinus (440.0, 0.5, 48000.0, 2.0, canaux), 48000.0, q);
        EXPECT_GT (niveau, -12.0) << canaux;
        EXPECT_LT (niveau, 6.0) << canaux;
    }
    const auto a = signaux::guitare (44100.0);
    InstantaneParametres q1, q2;
    EXPECT_EQ (mesurerNiveauEffet (a, 44100.0, q1), mesurerNiveauEffet (a, 44100.0, q2));   // a fresh engine each time
}

TEST (Analyse, ChoixSelonLeNom)
{
    struct Cas { const char* nom; juce::AudioBuffer<float> (*son) (double); Instrument instrument; bool auSon; };
    const Cas cas[] = {
        { "Lead Vox", signaux::voixLead, Instrument::voixLead, false },
        { "Lead Vox", signaux::voixRap, Instrument::voixRap, false },        // 4.5 peaks per second or more
        { "Rap Vox", signaux::voixLead, Instrument::voixRap, false },        // the name says rap
        { "Guitar Bus", signaux::nappe, Instrument::guitare, false },        // guitar words come first
        { "  GTR 2 ", signaux::nappe, Instrument::guitare, false },
        { "Master", signaux::batterie, Instrument::batterie, true },
        { "Sub Bass", signaux::basse, Instrument::basse, false },
        { "Sub Bass", signaux::nappe, Instrument::nappePad, true },          // nothing below 150 Hz
        { "Backing Vox", signaux::voixLead, Instrument::choeurs, false },
        { "Strings", signaux::voixRap, Instrument::nappePad, false },
        { "FX Riser", signaux::nappe, Instrument::effets, false },
        { "Snare", signaux::nappe, Instrument::batterie, false },
        { "Synth Lead", signaux::basse, Instrument::leadSynthe, false },
        { "", signaux::guitare, Instrument::guitare, true },
        { " \t ", signaux::nappe, Instrument::nappePad, true },
        { "Audio 3", signaux::basse, Instrument::basse, true },
    };
    for (const auto& c : cas)
    {
        const auto r = choisirReglage (c.son (48000.0), 48000.0, c.nom, 0.0, 4.0);
        EXPECT_EQ (r.instrument, c.instrument) << c.nom;
        EXPECT_EQ (r.auSon, c.auSon) << c.nom;
    }
}

TEST (Analyse, TempoEtMix)
{
    struct Cas { juce::AudioBuffer<float> (*son) (double); const char* nom; double bpm; bool sync; int note; float rate; };
    const Cas cas[] = {
        { signaux::guitare, "Gtr", 120.0, true, 8, 0.8f },
        { signaux::nappe, "Pad", 120.0, true, 9, 0.8f },
        { signaux::batterie, "Drums", 120.0, true, 9, 0.8f },
        { signaux::guitare, "Gtr", 90.0, true, 7, 0.8f },
        { signaux::batterie, "Drums", 140.0, true, 10, 0.8f },
        { signaux::voixLead, "Vox", 120.0, false, 7, 0.8f },                 // Doubler: never synced
        { signaux::guitare, "Gtr", 0.0, false, 7, 0.7f },
        { signaux::guitare, "Gtr", std::numeric_limits<double>::quiet_NaN(), false, 7, 0.7f },
        { signaux::batterie, "Drums", -5.0, false, 7, 0.2f },
    };
    for (const auto& c : cas)
    {
        const auto enregistrement = c.son (48000.0);
        const auto r = choisirReglage (enregistrement, 48000.0, c.nom, c.bpm, 4.0);
        EXPECT_EQ (r.parametres.sync, c.sync) << c.nom << " " << c.bpm;
        EXPECT_EQ (r.parametres.note, c.note) << c.nom << " " << c.bpm;
        EXPECT_EQ (r.parametres.rate, c.rate) << c.nom << " " << c.bpm;
        EXPECT_EQ (r.parametres.tempo, c.bpm > 0.0 ? c.bpm : 120.0);

        const auto& preset = reglagesParInstrument[(size_t) r.instrument];
        if (r.parametres.mode == Mode::flanger || r.parametres.mode == Mode::phaser)
        {
            EXPECT_EQ (r.parametres.mix, preset.mixFixe);
            EXPECT_EQ (r.niveauEffetDb, 0.0);
        }
        else
        {
            // the mix law on the level the render measured, with a copy of the chosen settings
            auto copie = r.parametres;
            EXPECT_EQ (r.niveauEffetDb, mesurerNiveauEffet (enregistrement, 48000.0, copie));
            EXPECT_EQ (r.parametres.mix, mixPourNiveau (r.niveauEffetDb, preset.cibleDb, r.instrument));
            EXPECT_GE (r.parametres.mix, 10.0f);
            EXPECT_LE (r.parametres.mix, 60.0f);
        }
    }
}

TEST (Analyse, QuatorzeValeurs)
{
    for (const auto* nom : { "Vox", "Gtr", "Drums", "Bass", "FX", "Choir" })
    {
        const auto r = analyser (signaux::guitare (48000.0), 48000.0, nom, 120.0, 4.0);
        ASSERT_EQ (r.valeurs.size(), 14u) << nom;
        const char* ordre[] = { "mode", "sync", "rate", "note", "depth", "feedback", "voix",
                                "detune", "largeur", "coupeHaut", "coupeBas", "mix", "sortie" };
        for (size_t i = 0; i < 13; ++i)
            EXPECT_EQ (r.valeurs[i].parametre, ordre[i]) << nom;
        const bool doubler = r.valeurs[0].valeur == 3.0f;
        EXPECT_EQ (r.valeurs[13].parametre, doubler ? "delaiDoubler" : "delaiChorus") << nom;
        EXPECT_EQ (r.valeurs[12].valeur, 0.0f);
        EXPECT_TRUE (r.erreur.isEmpty());
    }

    const auto basse = analyser (signaux::basse (48000.0), 48000.0, "Bass", 0.0, 4.0);
    EXPECT_LE (basse.valeurs[11].valeur, 40.0f);
    EXPECT_EQ (basse.valeurs[10].valeur, 250.0f);
    EXPECT_TRUE (basse.message.startsWith (utf8 ("Basse (nom de la piste) (tempo inconnu) : Chorus, le grave reste net "
                                                 "(Low Cut 250 Hz) — 2 voix, Rate 0,50 Hz, Depth 30 %, Mix ")));
}

TEST (Analyse, GuitareNommeeA120)
{
    const auto r = analyser (signaux::guitare (44100.0), 44100.0, "Guitare", 120.0, 4.0);
    const auto mix = juce::String (juce::roundToInt (r.valeurs[11].valeur));
    EXPECT_EQ (r.message.toStdString(), utf8 ("Guitare (nom de la piste) à 120 BPM : Chorus léger — "
                                              "2 voix, Rate 1 bar (0,50 Hz), Depth 30 %, Mix ").toStdString()
                                             + mix.toStdString() + " %");
}

TEST (Analyse, ParoleReelleDoubler)
{
    const auto& parole = paroleEspeak::enregistrer();
    ASSERT_GT (parole.echantillons.getNumSamples(), 0) << parole.erreur;
    const auto r = analyser (parole.echantillons, parole.frequence, "", 0.0, 4.0);
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    EXPECT_EQ (r.valeurs[0].parametre, "mode");
    EXPECT_EQ (r.valeurs[0].valeur, 3.0f);   // Doubler
    EXPECT_TRUE (r.message.startsWith ("Voix lead (au son) : ") || r.message.startsWith ("Voix rap (au son) : "))
        << r.message;
}
