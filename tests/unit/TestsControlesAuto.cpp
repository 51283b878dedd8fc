/*
 * Tests for the Auto button: the listening label and its countdown, the pulse curve, how the
 * button is built, when it asks for a repaint, and how a click acts in each state of the
 * auto-adjust controller. The controller's states are failure, listening, calculation, applied and
 * rest. PiloteAuto forces those states directly. The BoutonAutoEditeur fixture drives a shown
 * editor with real mouse events and wraps the button's click callback to count clicks while
 * keeping its original repaint.
 */
#include "OutilsAuto.h"
#include "OutilsControles.h"
#include "core/common/Utf8.h"
#include "editor/BoutonAuto.h"
#include "editor/TextesControles.h"

#include <mutex>

using vantrel::autoreglage::EtatAuto;

TEST (BoutonAuto, LibelleDeLEcoute)
{
    struct Cas { int ecrits, capacite; const char* libelle; };
    // With nothing captured the label asks for playback. Once listening, the seconds left fit the
    // ceiling of (1 − progress) × 6: 1 sample shows 6 s and 48000 shows 5 s. A full capture, at
    // either capacity, shows the calculation label.
    constexpr Cas cas[] = {
        { 0, 288000, "LANCE LA LECTURE…" },   // nothing captured yet
        { 1, 288000, "ÉCOUTE… 6 s" },
        { 48000, 288000, "ÉCOUTE… 5 s" },
        { 240000, 288000, "ÉCOUTE… 2 s" },   // single-precision progress: not 1 s
        { 240001, 288000, "ÉCOUTE… 1 s" },
        { 287999, 288000, "ÉCOUTE… 1 s" },
        { 288000, 288000, "CALCUL…" },            // full, waiting for the controller
        { 264600, 264600, "CALCUL…" },
    };
    for (const auto& c : cas)
    {
        // The progress is computed in float on purpose, so the test rounds the way the button
        // does.
        const auto p = (float) c.ecrits / (float) c.capacite;
        EXPECT_EQ (libelleEcoute (p, c.ecrits > 0), utf8 (c.libelle)) << c.ecrits << " / " << c.capacite;
    }
    // the boundary the single precision moves: in double it would be exactly one second left
    EXPECT_EQ ((int) std::ceil ((1.0 - 240000.0 / 288000.0) * 6.0), 1);
}

// The values fit 0.5 + 0.5·sin(6t), with t in seconds. quart is π/12 s written in ms, where 6t =
// π/2. Listening gives 0.5 at 0 and 1 at quart. Calculation at 3·quart, where the sine is −1,
// gives 0. Every other state gives 0.
TEST (BoutonAuto, Pulsation)
{
    const auto quart = 1000.0 * juce::MathConstants<double>::pi / 12.0;   // sin (6 t) = 1
    EXPECT_FLOAT_EQ (pulsationAuto ((int) EtatAuto::ecoute, 0.0), 0.5f);
    EXPECT_FLOAT_EQ (pulsationAuto ((int) EtatAuto::ecoute, quart), 1.0f);
    EXPECT_NEAR (pulsationAuto ((int) EtatAuto::calcul, 3.0 * quart), 0.0f, 1.0e-6f);
    for (const auto e : { EtatAuto::repos, EtatAuto::applique, EtatAuto::echec })
        EXPECT_EQ (pulsationAuto ((int) e, quart), 0.0f);
}

// Building the editor places the button and runs a first refresh, so the label, state and progress
// are set before any tick. The tooltip is two text parts joined.
TEST (BoutonAuto, Construction)
{
    ModulationProcessor processeur;
    ModulationEditor editeur (processeur);
    auto& bouton = *editeur.boutonAuto();
    EXPECT_EQ (bouton.getBounds(), juce::Rectangle<int> (868, 14, 196, 32));
    EXPECT_EQ (bouton.libelleActuel(), "AUTO");   // the first refresh ran
    EXPECT_EQ (bouton.etatAffiche(), (int) EtatAuto::repos);
    EXPECT_EQ (bouton.progressionAffichee(), 0.0f);
    EXPECT_FALSE (bouton.estSurvole());
    EXPECT_TRUE (bouton.surClic != nullptr);
    EXPECT_EQ (bouton.getTooltip(), utf8 (infobulleAuto) + utf8 (infobulleAutoSuite));
    EXPECT_TRUE (bouton.getTooltip().contains (utf8 ("d'avant. Il reconnaît")));
}

// rafraichir returns whether the button needs repainting. After listening stops, 1000 captured
// samples change nothing visible but 2200 do, and a second call with nothing new returns false.
TEST (BoutonAuto, RepeintSurChangementOuPendantLaPulsation)
{
    ModulationProcessor processeur;
    processeur.prepareToPlay (48000.0, 480);
    ModulationEditor::BoutonAuto bouton (processeur);
    PiloteAuto pilote (processeur.reglageAuto());

    EXPECT_FALSE (bouton.rafraichir());   // nothing moved

    // at rest (listening stopped) a small move of the capture counter repaints nothing; a
    // visible one does
    pilote.ecouter (1000);
    processeur.reglageAuto().arreter();
    EXPECT_FALSE (bouton.rafraichir());
    pilote.ecouter (2200);
    processeur.reglageAuto().arreter();
    EXPECT_TRUE (bouton.rafraichir());
    EXPECT_FALSE (bouton.rafraichir());

    pilote.calculer();
    // During calculation every call repaints, because the pulse keeps moving.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (bouton.rafraichir()) << i;   // the pulse
    EXPECT_EQ (bouton.libelleActuel(), utf8 ("CALCUL…"));

    pilote.echouer ("x");
    EXPECT_TRUE (bouton.rafraichir());
    EXPECT_EQ (bouton.libelleActuel(), "AUTO");
    EXPECT_FALSE (bouton.rafraichir());
    // Going from failure to rest keeps the label AUTO but changes the state, and that alone calls
    // for a repaint.
    pilote.reposer();
    EXPECT_TRUE (bouton.rafraichir());   // same label, another state
}

TEST (BoutonAuto, ProgressionSansCapture)
{
    // Without prepareToPlay the capture's capacity is zero, and progress must read 0 instead of
    // dividing 0 by 0.
    ModulationProcessor processeur;   // never prepared: the capture holds no sample
    ModulationEditor::BoutonAuto bouton (processeur);
    EXPECT_EQ (bouton.progression(), 0.0f);   // not 0 / 0
}

class BoutonAutoEditeur : public EditeurAffiche
{
protected:
    // Does nothing when the base fixture skipped or made no editor. Otherwise the click callback
    // is replaced by one that counts and then calls the original, captured by value, so the
    // editor's own repaint still happens.
    void SetUp() override
    {
        EditeurAffiche::SetUp();
        if (IsSkipped() || editeur == nullptr)
            return;
        auto repeindrePied = editeur->boutonAuto()->surClic;
        editeur->boutonAuto()->surClic = [this, repeindrePied] {
            ++clics;
            repeindrePied();
        };
    }

    void cliquerAuto() { cliquer (centre (*editeur->boutonAuto())); }
    EtatAuto etat() const { return processeur.reglageAuto().etat(); }
    const juce::String& libelle() const { return editeur->boutonAuto()->libelleActuel(); }
    juce::String message()
    {
        return processeur.reglageAuto().copierMessage();
    }

    int clics = 0;
};

// Walks from failure through listening to a stop. Each click is counted by the wrapped callback
// whatever it does to the controller.
TEST_F (BoutonAutoEditeur, PasPretPuisEcoutePuisArret)
{
    // never activated: the capture has no room, the click ends in a failure
    cliquerAuto();
    EXPECT_EQ (etat(), EtatAuto::echec);
    EXPECT_EQ (processeur.reglageAuto().arbreParametres(), &processeur.arbreParametres());
    EXPECT_EQ (libelle(), "AUTO");
    EXPECT_EQ (editeur->boutonAuto()->etatAffiche(), (int) EtatAuto::echec);
    EXPECT_EQ (clics, 1);

    // after a failure a click starts again
    processeur.prepareToPlay (48000.0, 480);
    cliquerAuto();
    EXPECT_EQ (etat(), EtatAuto::ecoute);
    EXPECT_EQ (libelle(), utf8 ("LANCE LA LECTURE…"));   // at once, without a tick
    EXPECT_EQ (clics, 2);

    // 48000 samples of 288000 is a sixth: the label reads 5 s and the progress bar 1/6.
    jouerSon (processeur.reglageAuto(), 48000);
    editeur->tic();
    EXPECT_EQ (libelle(), utf8 ("ÉCOUTE… 5 s"));
    EXPECT_NEAR (editeur->boutonAuto()->progressionAffichee(), 1.0f / 6.0f, 1.0e-6f);
    jouerSon (processeur.reglageAuto(), 240000 - 48000);
    // tic reports what it repainted; the button is among them after the capture reaches 240000.
    EXPECT_TRUE (editeur->tic().boutonAuto);
    EXPECT_EQ (libelle(), utf8 ("ÉCOUTE… 2 s"));

    // a release outside the button does nothing
    appuyer (centre (*editeur->boutonAuto()));
    relacher (centre (*editeur->boutonAuto()) + juce::Point<float> (0.0f, 40.0f));
    // The clock moves on so the next press stands apart from this abandoned one.
    temps += 1000;
    EXPECT_EQ (etat(), EtatAuto::ecoute);
    EXPECT_EQ (clics, 2);

    // listening: the click stops it
    cliquerAuto();
    EXPECT_EQ (etat(), EtatAuto::repos);
    EXPECT_EQ (libelle(), "AUTO");
    EXPECT_EQ (message(), utf8 ("Auto arrêté."));
    EXPECT_EQ (clics, 3);
}

// While calculating, a click still reaches the callback but changes neither the state nor the
// label, and leaves no message.
TEST_F (BoutonAutoEditeur, CalculNeFaitRien)
{
    PiloteAuto pilote (processeur.reglageAuto());
    pilote.calculer();
    cliquerAuto();
    EXPECT_EQ (etat(), EtatAuto::calcul);
    EXPECT_EQ (libelle(), utf8 ("CALCUL…"));
    EXPECT_EQ (clics, 1);
    EXPECT_TRUE (message().isEmpty());
}

// mix and depth start at 50, and the stubbed analysis proposes 30 and 80.
TEST_F (BoutonAutoEditeur, CycleCompletPuisAnnulation)
{
    processeur.prepareToPlay (48000.0, 480);
    reglerParametre ("mix", 50.0f);
    reglerParametre ("depth", 50.0f);
    processeur.reglageAuto().definirAnalyse ([] (const juce::AudioBuffer<float>&, double) {
        vantrel::autoreglage::Resultat r;
        r.valeurs = { { "mix", 30.0f }, { "depth", 80.0f } };
        r.message = "Voix : Doubler";
        return r;
    });

    cliquerAuto();
    ASSERT_EQ (etat(), EtatAuto::ecoute);
    jouerSon (processeur.reglageAuto(), 288000);
    // A full capture shows the calculation label on the next tick, while the state stays listening
    // until the controller's timer runs.
    editeur->tic();
    EXPECT_EQ (etat(), EtatAuto::ecoute);   // the controller has not seen it yet
    EXPECT_EQ (libelle(), utf8 ("CALCUL…"));

    // the controller's and the window's timers run: calcul, then the result applied
    for (int i = 0; i < 500 && etat() != EtatAuto::applique; ++i)
        pomperMessages (10);
    ASSERT_EQ (etat(), EtatAuto::applique);
    pomperMessages (80);
    EXPECT_EQ (libelle(), utf8 ("ANNULER L'AUTO"));
    EXPECT_EQ (editeur->boutonAuto()->etatAffiche(), (int) EtatAuto::applique);
    EXPECT_EQ (valeurPlaine ("mix"), 30.0f);
    EXPECT_EQ (valeurPlaine ("depth"), 80.0f);

    // applied: the click undoes it, and the label is back at once
    JournalGestes journal (processeur);
    // Undoing goes through host gestures: the journal sees a begin for mix and an end for depth,
    // and both values return to 50.
    cliquerAuto();
    EXPECT_EQ (etat(), EtatAuto::repos);
    EXPECT_EQ (libelle(), "AUTO");
    EXPECT_EQ (valeurPlaine ("mix"), 50.0f);
    EXPECT_EQ (valeurPlaine ("depth"), 50.0f);
    EXPECT_TRUE (journal.evenements.contains ("debut mix"));
    EXPECT_TRUE (journal.evenements.contains ("fin depth"));
    EXPECT_EQ (message(), utf8 ("Réglages d'avant l'Auto remis."));
}

// Over its centre the button itself is under the mouse and answers as the TooltipClient; moving
// back up to (500, 30) clears the hover.
TEST_F (BoutonAutoEditeur, Survol)
{
    auto& bouton = *editeur->boutonAuto();
    deplacer (centre (bouton));
    EXPECT_TRUE (bouton.estSurvole());
    EXPECT_EQ (sousLaSouris(), &bouton);
    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (sousLaSouris())->getTooltip(), bouton.getTooltip());
    deplacer ({ 500.0f, 30.0f });
    EXPECT_FALSE (bouton.estSurvole());
}
