/*
 * Tests for the rotary knobs: their two sizes, texts, rotary range and mouse routing, plus value
 * formatting for each parameter and the voices title in each mode. They also check the rate shown
 * when synced to tempo and which tick repaints it. Mouse gestures (drag, double-click, alt-click)
 * and tooltips go through the shown-editor fixture. Each knob is a component holding a slider,
 * curseurSaisie, which takes the mouse while the knob does not. A drag moves the bound parameter
 * inside one host gesture, recorded by JournalGestes.
 */
#include "OutilsControles.h"
#include "core/common/Utf8.h"
#include "editor/Bouton.h"
#include "editor/LibellesBoutons.h"
#include "editor/Modes.h"
#include "editor/SansDessin.h"
#include "editor/Synchro.h"
#include "editor/TextesEditeur.h"

namespace
{
using B = IndexBouton;
using BoutonsEditeur = EditeurAffiche;


// the centre of a knob's body, in window coordinates
juce::Point<float> corps (const ModulationEditor::Bouton& b)
{
    // The slider's bounds are relative to the knob, so adding the knob's position turns the
    // slider's centre into an editor point.
    return b.getPosition().toFloat() + b.curseurSaisie().getBounds().toFloat().getCentre();
}
} // namespace

// The large mix knob has a 126 px slider and 320 px of drag for the full range, and shows a
// subtitle. The small depth knob has 66 px and 240 px, and no subtitle.
TEST (Bouton, DeuxGeometries)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    const auto& mix = *editeur.boutonDe (IndexBouton::mix);
    const auto& depth = *editeur.boutonDe (IndexBouton::depth);

    EXPECT_TRUE (mix.estGrand());
    EXPECT_EQ (mix.getBounds(), juce::Rectangle<int> (40, 392, 226, 236));
    EXPECT_EQ (mix.curseurSaisie().getBounds(), juce::Rectangle<int> (50, 41, 126, 126));
    EXPECT_EQ (mix.curseurSaisie().getMouseDragSensitivity(), 320);
    EXPECT_EQ (mix.sousTitreAffiche(), utf8 ("le mélange : ton son ↔ l'effet"));

    EXPECT_FALSE (depth.estGrand());
    EXPECT_EQ (depth.curseurSaisie().getBounds(), juce::Rectangle<int> (47, 25, 66, 66));
    EXPECT_EQ (depth.curseurSaisie().getMouseDragSensitivity(), 240);
    EXPECT_TRUE (depth.sousTitreAffiche().isEmpty());

    for (int i = 0; i < nombreBoutons; ++i)
    {
        auto& b = *editeur.boutonDe ((B) i);
        const auto& t = textesBouton ((B) i);
        EXPECT_EQ (b.titreDeBase(), utf8 (t.titre)) << i;
        EXPECT_EQ (b.libelleDebut(), utf8 (t.texteDebut)) << i;
        EXPECT_EQ (b.libelleFin(), utf8 (t.texteFin)) << i;
        EXPECT_EQ (b.getTooltip(), utf8 (t.infobulle)) << i;
        EXPECT_EQ (b.curseurSaisie().getSliderStyle(), juce::Slider::RotaryVerticalDrag) << i;
        EXPECT_EQ (b.curseurSaisie().getTextBoxPosition(), juce::Slider::NoTextBox) << i;
        // Start 5π/4 and end 11π/4 radians: a 270° sweep that stops at both ends.
        EXPECT_FLOAT_EQ (b.curseurSaisie().getRotaryParameters().startAngleRadians, 3.9269915f) << i;
        EXPECT_FLOAT_EQ (b.curseurSaisie().getRotaryParameters().endAngleRadians, 8.6393795f) << i;
        EXPECT_TRUE (b.curseurSaisie().getRotaryParameters().stopAtEnd) << i;
        EXPECT_EQ (&b.curseurSaisie().getLookAndFeel(), &sansDessin) << i;

        // only the slider takes the mouse
        bool enfants = false, lui = true;
        b.getInterceptsMouseClicks (lui, enfants);
        EXPECT_FALSE (lui) << i;
        EXPECT_TRUE (enfants) << i;

        auto* parametre = processeur.arbreParametres().getParameter (t.identifiant);
        EXPECT_TRUE (b.curseurSaisie().isDoubleClickReturnEnabled()) << i;
        // A double-click returns to the parameter's default: the normalised default converted back
        // to the parameter's plain range.
        EXPECT_FLOAT_EQ ((float) b.curseurSaisie().getDoubleClickReturnValue(),
                         parametre->convertFrom0to1 (parametre->getDefaultValue()))
            << i;
    }
}

// angleBouton maps 0..1 onto −3π/4..+3π/4, with 0.5 pointing straight up at 0. auMinimum still
// holds at 0.002 of the range and no longer holds at 0.0022.
TEST (Bouton, AngleEtMinimum)
{
    EXPECT_FLOAT_EQ (angleBouton (0.0f), -2.356194f);
    EXPECT_FLOAT_EQ (angleBouton (1.0f), 2.356194f);
    EXPECT_NEAR (angleBouton (0.5f), 0.0f, 1.0e-6f);
    EXPECT_TRUE (auMinimum (angleBouton (0.0f)));
    EXPECT_TRUE (auMinimum (angleBouton (0.002f)));
    EXPECT_FALSE (auMinimum (angleBouton (0.0022f)));
}

TEST (Bouton, TextesDesValeurs)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    struct Cas { B bouton; const char* id; float plaine; const char* texte; };
    // Decimals use a comma and negatives a true minus sign; feedback and output show a plus sign
    // above 0 but none at 0. Rate keeps two decimals below 1 and none at 10. Detune drops a
    // trailing zero (12) but keeps 12,3. Doubler delay rounds halves to even (22.5 → 22, 23.5 →
    // 24). Low-pass shows Off only at exactly 20000.
    const Cas cas[] = {
        { B::mix, "mix", 100.0f, "100 %" },
        { B::rate, "rate", 0.02f, "0,02 Hz" },
        { B::rate, "rate", 0.8f, "0,80 Hz" },
        { B::rate, "rate", 10.0f, "10 Hz" },
        { B::depth, "depth", 0.0f, "0 %" },
        { B::feedback, "feedback", -95.0f, "−95 %" },
        { B::feedback, "feedback", 0.0f, "0 %" },
        { B::feedback, "feedback", 50.0f, "+50 %" },
        { B::voix, "voix", 4.0f, "4" },
        { B::detune, "detune", 9.5f, "9,5 cents" },
        { B::detune, "detune", 12.0f, "12 cents" },
        { B::detune, "detune", 12.3f, "12,3 cents" },
        { B::delaiChorus, "delaiChorus", 3.0f, "3,0 ms" },
        { B::delaiDoubler, "delaiDoubler", 22.5f, "22 ms" },
        { B::delaiDoubler, "delaiDoubler", 23.5f, "24 ms" },
        { B::largeur, "largeur", 0.0f, "0 %" },
        { B::coupeHaut, "coupeHaut", 20000.0f, "Off" },
        { B::coupeHaut, "coupeHaut", 19999.0f, "20 kHz" },
        { B::coupeHaut, "coupeHaut", 1000.0f, "1,0 kHz" },
        { B::coupeBas, "coupeBas", 80.0f, "80 Hz" },
        { B::coupeBas, "coupeBas", 1000.0f, "1,0 kHz" },
        { B::sortie, "sortie", -12.0f, "−12,0 dB" },
        { B::sortie, "sortie", 0.0f, "0,0 dB" },
        { B::sortie, "sortie", 0.1f, "+0,1 dB" },
    };
    for (const auto& c : cas)
    {
        auto* p = processeur.arbreParametres().getParameter (c.id);
        p->setValueNotifyingHost (p->convertTo0to1 (c.plaine));
        EXPECT_EQ (editeur.boutonDe (c.bouton)->texteValeurAffiche(), utf8 (c.texte)) << c.id << " " << c.plaine;
    }
}

// The voices title reads VOICES for modes 0 to 2 and TAKES for mode 3.
TEST (Bouton, TitreDesVoixSelonLeMode)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    constexpr const char* titres[] = { "VOICES", "VOICES", "VOICES", "TAKES" };
    auto* mode = processeur.arbreParametres().getParameter ("mode");
    for (int m = 0; m < 4; ++m)
    {
        mode->setValueNotifyingHost (mode->convertTo0to1 ((float) m));
        EXPECT_EQ (editeur.boutonDe (IndexBouton::voix)->titreAffiche(), titres[m]) << m;   // read at each paint, no tick needed
        EXPECT_EQ (titreVoix (m), titres[m]);
    }
    EXPECT_EQ (editeur.boutonDe (IndexBouton::detune)->titreAffiche(), "DETUNE");   // no imposed title
}

// Each row gives the note index, tempo, quarter notes per bar and expected text. Below 20 BPM the
// tempo counts as 20, so a 1/2 note at 0 BPM lasts 2 quarter notes of 3 s, 6 s in all: 0.1667 Hz,
// shown as 0,17. Below 1 Hz the text keeps two decimals, up to 10 Hz one, and at 40 none.
TEST (Bouton, RateAuTempo)
{
    struct Cas { int note; double tempo, mesure; const char* texte; };
    constexpr Cas cas[] = {
        { 7, 120.0, 4.0, "1,0 Hz" },        // 1/2: two quarter notes
        { 0, 120.0, 4.0, "8,0 Hz" },        // 1/16
        { 1, 120.0, 4.0, "6,0 Hz" },        // 1/8T
        { 3, 120.0, 4.0, "2,7 Hz" },        // 1/8D, below 10: one decimal from 1 up
        { 5, 90.0, 4.0, "1,5 Hz" },         // 1/4
        { 8, 120.0, 3.0, "0,67 Hz" },       // 1 bar of 3/4
        { 10, 120.0, 4.0, "0,12 Hz" },      // 4 bars: 0.125 exactly, the tie to even
        { 0, 999.0, 4.0, "40 Hz" },         // 66.6 Hz held at the LFO's 40 Hz
        { 9, 20.0, 40.0, "0,01 Hz" },       // 2 bars of a bar capped at 32 quarter notes
        { 7, 0.0, 4.0, "0,17 Hz" },         // a tempo below 20 BPM counts as 20
        { 7, std::nan (""), 4.0, "1,0 Hz" } // no tempo: 120 BPM
    };
    for (const auto& c : cas)
        EXPECT_EQ (texteRateAuTempo (c.note, c.tempo, c.mesure), utf8 (c.texte)) << c.note << " @ " << c.tempo;
}

// The knob reads the tempo and bar length that the processor publishes for display.
TEST (Bouton, RateSuitLaSynchro)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    auto& rate = *editeur.boutonDe (IndexBouton::rate);
    auto* sync = processeur.arbreParametres().getParameter ("sync");
    auto* note = processeur.arbreParametres().getParameter ("note");

    EXPECT_FALSE (rate.inactif());
    EXPECT_TRUE (editeur.texteRateSynchro().isEmpty());
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("0,80 Hz"));   // the imposed text is empty: the formatter's

    // before the host reports a tempo: the division's rate at 120 BPM
    sync->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editeur.synchroActive());
    EXPECT_TRUE (rate.inactif());
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("1,0 Hz"));

    note->setValueNotifyingHost (note->convertTo0to1 (5.0f));
    processeur.affichage().tempo.store (90.0);
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("1,5 Hz"));
    processeur.affichage().tempsParMesure.store (3.0);
    note->setValueNotifyingHost (note->convertTo0to1 (8.0f));
    // Note 8 in 3/4 at 90 BPM: 3 quarter notes at 1.5 per second last 2 s, so 0,50 Hz.
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("0,50 Hz"));

    // the other knobs are never dimmed
    EXPECT_FALSE (editeur.boutonDe (IndexBouton::depth)->inactif());
    sync->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (rate.inactif());
    EXPECT_EQ (rate.texteValeurAffiche(), utf8 ("0,80 Hz"));
}

TEST (Bouton, RateRepeintQuandLaSynchroBouge)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    // The first tick takes in the initial state, so the second reports nothing to repaint.
    editeur.tic();
    EXPECT_FALSE (editeur.tic().boutonRate);

    auto* sync = processeur.arbreParametres().getParameter ("sync");
    auto* note = processeur.arbreParametres().getParameter ("note");
    sync->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editeur.tic().boutonRate);   // dimmed, with the synced text
    EXPECT_FALSE (editeur.tic().boutonRate);
    note->setValueNotifyingHost (note->convertTo0to1 (2.0f));
    EXPECT_TRUE (editeur.tic().boutonRate);
    // A note change repaints the rate knob but not the footer.
    EXPECT_FALSE (editeur.tic().pied);         // only the knob
    sync->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (editeur.tic().boutonRate);
}

TEST_F (BoutonsEditeur, GlisserDeplaceLeParametreEnUnGeste)
{
    auto& depth = *editeur->boutonDe (IndexBouton::depth);
    ASSERT_TRUE (depth.isVisible());
    JournalGestes journal (processeur);

    const auto depart = corps (depth);
    // The drag does not wait for the release to move the value, so depth is already 75 while the
    // gesture is still open.
    glisser (depart, depart - juce::Point<float> (0.0f, 60.0f));   // 60 of 240 px: a quarter of the range
    ASSERT_FALSE (journal.evenements.isEmpty());
    EXPECT_EQ (journal.evenements[0], "debut depth");
    EXPECT_FALSE (journal.evenements.contains ("fin depth"));   // the gesture lasts until the release
    EXPECT_EQ (valeurPlaine ("depth"), 75.0f);
    EXPECT_EQ (depth.texteValeurAffiche(), "75 %");

    relacher (depart - juce::Point<float> (0.0f, 60.0f));
    EXPECT_EQ (journal.evenements[journal.evenements.size() - 1], "fin depth");
    // begin appears once, at the start of the joined log, so the whole drag was a single host
    // gesture.
    EXPECT_EQ (journal.evenements.joinIntoString (",").indexOf ("debut"), 0);
    EXPECT_EQ (journal.evenements.joinIntoString (",").lastIndexOf ("debut"), 0);   // one gesture
    EXPECT_TRUE (journal.evenements.contains ("depth 75"));

    // downward, past the start of the range: held at 0
    temps += 1000;
    glisser (depart, depart + juce::Point<float> (0.0f, 300.0f));
    relacher (depart + juce::Point<float> (0.0f, 300.0f));
    EXPECT_EQ (valeurPlaine ("depth"), 0.0f);
    EXPECT_EQ (depth.texteValeurAffiche(), "0 %");
}

TEST_F (BoutonsEditeur, GrandBoutonPlusLent)
{
    auto& mix = *editeur->boutonDe (IndexBouton::mix);
    const auto depart = corps (mix);
    glisser (depart, depart - juce::Point<float> (0.0f, 64.0f));   // 64 of 320 px: a fifth
    relacher (depart - juce::Point<float> (0.0f, 64.0f));
    // 64 px of the large knob's 320 is a fifth of the range, a rise of 20 points that lands on 70.
    EXPECT_EQ (valeurPlaine ("mix"), 70.0f);
    EXPECT_EQ (mix.texteValeurAffiche(), "70 %");
}

TEST_F (BoutonsEditeur, HorsDuCarreRienNeBouge)
{
    auto& depth = *editeur->boutonDe (IndexBouton::depth);
    JournalGestes journal (processeur);
    // This point lies in the knob but outside its slider. Since the knob lets clicks through, the
    // editor is what sits under the mouse, and no gesture starts.
    const auto coin = depth.getPosition().toFloat() + juce::Point<float> (6.0f, 100.0f);   // the end label, not the body
    deplacer (coin);
    EXPECT_EQ (sousLaSouris(), editeur.get());
    glisser (coin, coin - juce::Point<float> (0.0f, 80.0f));
    relacher (coin - juce::Point<float> (0.0f, 80.0f));
    EXPECT_TRUE (journal.evenements.isEmpty());
    EXPECT_EQ (valeurPlaine ("depth"), 50.0f);
}

TEST_F (BoutonsEditeur, DoubleClicEtAltClicRemettentLeDefaut)
{
    auto& depth = *editeur->boutonDe (IndexBouton::depth);
    reglerParametre ("depth", 80.0f);
    const auto p = corps (depth);
    // Two press and release pairs at the same point, without advancing the clock, make a
    // double-click that restores the default 50 from 80.
    deplacer (p);
    appuyer (p);
    relacher (p);
    appuyer (p);
    relacher (p);
    EXPECT_EQ (valeurPlaine ("depth"), 50.0f);

    temps += 1000;
    reglerParametre ("depth", 20.0f);
    JournalGestes journal (processeur);
    // An alt-click also restores 50, written inside a gesture that ends the log.
    cliquer (p, juce::ModifierKeys::altModifier);
    EXPECT_EQ (valeurPlaine ("depth"), 50.0f);
    EXPECT_TRUE (journal.evenements.contains ("depth 50"));
    EXPECT_EQ (journal.evenements[journal.evenements.size() - 1], "fin depth");
}

TEST_F (BoutonsEditeur, LesInfobullesArriventALaSouris)
{
    // the framework's tooltip window asks the component under the mouse: over a knob
    // that is its slider, which must carry the knob's text
    struct Cas { juce::Component* composant; juce::Point<float> point; juce::String texte; };
    const Cas cas[] = {
        { editeur->boutonDe (IndexBouton::rate), corps (*editeur->boutonDe (IndexBouton::rate)), utf8 (textesBouton (B::rate).infobulle) },
        { editeur->boutonDe (IndexBouton::mix), corps (*editeur->boutonDe (IndexBouton::mix)), utf8 (textesBouton (B::mix).infobulle) },
        { editeur->boutonDe (IndexBouton::sortie), corps (*editeur->boutonDe (IndexBouton::sortie)), utf8 (textesBouton (B::sortie).infobulle) },
        { editeur->modes(), centre (*editeur->modes()), editeur->modes()->getTooltip() },
        { editeur->synchro(), centre (*editeur->synchro()), editeur->synchro()->getTooltip() },
    };
    for (const auto& c : cas)
    {
        deplacer (c.point);
        auto* dessous = sousLaSouris();
        ASSERT_NE (dessous, nullptr);
        // Over a knob the component under the mouse is its slider, a child of the knob, hence the
        // isParentOf check.
        EXPECT_TRUE (dessous == c.composant || c.composant->isParentOf (dessous));
        auto* client = dynamic_cast<juce::TooltipClient*> (dessous);
        ASSERT_NE (client, nullptr);
        EXPECT_EQ (client->getTooltip(), c.texte);
        EXPECT_FALSE (c.texte.isEmpty());
    }

    // and the tooltip window shows it after its delay, once the process has the focus
    editeur->toFront (true);
    pomperMessages (200);
    // Without focus the tooltip window never shows, so the test skips instead of failing.
    if (! juce::Process::isForegroundProcess())
        GTEST_SKIP() << "the window manager gave the window no focus: the tooltip window stays hidden";
    deplacer (corps (*editeur->boutonDe (IndexBouton::depth)));
    EXPECT_EQ (editeur->infobulles().getTipFor (*sousLaSouris()), utf8 (textesBouton (B::depth).infobulle));
    // Pumping long enough for the tooltip window's delay to pass before checking that it is
    // visible.
    pomperMessages (900);
    EXPECT_TRUE (editeur->infobulles().isVisible());
}
