#include "core/ModulationProcessor.h"
#include "core/common/Parametres.h"
#include "core/common/Utf8.h"

#include "BoucleMessages.h"
#include "ParoleEspeak.h"
#include "SignauxSynthese.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

using namespace vantrel::autoreglage;

namespace
{

/** Runs the message loop until the condition holds or the time is up. */
template <typename Condition>
bool attendre (Condition condition, int maxMs = 5000)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + maxMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        pomperMessages (10);
    }
    return true;
}

/** Every gesture and change the host would record, per parameter index. */
struct Gestes : juce::AudioProcessorListener
{
    struct Compte { int debuts = 0, changements = 0, fins = 0; };
    std::map<int, Compte> parParametre;
    std::vector<std::string> ordre;   // "b3", "c3", "e3"...

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        ++parParametre[i].changements;
        ordre.push_back ("c" + std::to_string (i));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        ++parParametre[i].debuts;
        ordre.push_back ("b" + std::to_string (i));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        ++parParametre[i].fins;
        ordre.push_back ("e" + std::to_string (i));
    }
};

/** Fourteen values in the analysis' order, a Phaser setting far from the defaults. */
Resultat resultatPhaser()
{
    Resultat r;
    r.valeurs = { { "mode", 2.0f },        { "sync", 0.0f },       { "rate", 0.25f },   { "note", 7.0f },
                  { "depth", 70.0f },      { "feedback", 45.0f },  { "voix", 2.0f },    { "detune", 12.0f },
                  { "largeur", 100.0f },   { "coupeHaut", 20000.0f }, { "coupeBas", 80.0f }, { "mix", 50.0f },
                  { "sortie", 0.0f },      { "delaiChorus", 10.0f } };
    r.message = "Effets (au son) (tempo inconnu) : Phaser";
    return r;
}

float valeurPlaine (ModulationProcessor& p, const char* id)
{
    auto* parametre = p.arbreParametres().getParameter (id);
    const auto& plage = parametre->getNormalisableRange();
    return plage.snapToLegalValue (plage.convertFrom0to1 (parametre->getValue()));
}

juce::AudioBuffer<float> blocSonore (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    return b;
}

/** Feeds `echantillons` samples of sound through the capture in host-sized blocks. */
void jouer (Auto& a, int echantillons, int taille = 512)
{
    const auto bloc = blocSonore (taille);
    for (int fait = 0; fait < echantillons; fait += taille)
    {
        juce::AudioBuffer<float> morceau (const_cast<float**> (bloc.getArrayOfReadPointers()), 2,
                                          std::min (taille, echantillons - fait));
        a.capturerBloc (morceau);
    }
}

/** What the tests moved the controller's clock on by. */
double avanceMs = 0.0;

/** The real clock plus what the tests moved it on by. */
void installerHorloge (Auto& a)
{
    avanceMs = 0.0;
    a.definirHorloge ([] { return juce::Time::getMillisecondCounterHiRes() + avanceMs; });
}

/** The listening time is up: the next tick ends listening. */
void finDuTemps() { avanceMs += 25000.0; }
} // namespace

class Controleur : public ::testing::Test
{
protected:
    std::unique_ptr<ModulationProcessor> processeur = std::make_unique<ModulationProcessor>();
    Auto& reglage = processeur->reglageAuto();
    Gestes gestes;

    void SetUp() override
    {
        installerHorloge (reglage);
        reglage.definirArbreParametres (&processeur->arbreParametres());
        reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) { return resultatPhaser(); });
    }

    void TearDown() override
    {
        if (processeur != nullptr)
            processeur->removeListener (&gestes);
    }

    juce::String message()
    {
        return reglage.copierMessage();
    }

    EtatAuto etat() const { return reglage.etat(); }
};

TEST_F (Controleur, PasPretAvantLaPreparation)
{
    reglage.demarrer();
    EXPECT_EQ (etat(), EtatAuto::echec);
    EXPECT_EQ (message(), utf8 ("Auto : le plugin n'est pas encore prêt : relance la lecture."));
    EXPECT_FALSE (reglage.isTimerRunning());

    processeur->prepareToPlay (48000.0, 512);
    reglage.definirAnalyse (nullptr);   // prepared but no analysis installed
    reglage.demarrer();
    EXPECT_EQ (etat(), EtatAuto::echec);

    reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) { return resultatPhaser(); });
    reglage.demarrer();
    EXPECT_EQ (etat(), EtatAuto::ecoute);
    EXPECT_EQ (message(), juce::String());
    EXPECT_TRUE (reglage.enEcoute());
    EXPECT_TRUE (reglage.isTimerRunning());
}

TEST_F (Controleur, SilenceRienEntendu)
{
    processeur->prepareToPlay (48000.0, 512);
    reglage.demarrer();
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    for (int i = 0; i < 2 * 48000 / 512; ++i)
        reglage.capturerBloc (silence);
    EXPECT_EQ (reglage.ecrits(), 0);

    pomperMessages (250);
    EXPECT_EQ (etat(), EtatAuto::ecoute);   // neither full nor 25 s yet
    finDuTemps();
    ASSERT_TRUE (attendre ([&] { return etat() != EtatAuto::ecoute; }));
    EXPECT_EQ (etat(), EtatAuto::echec);
    EXPECT_EQ (message(), utf8 ("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, "
                                "puis clique sur Auto."));
    EXPECT_FALSE (reglage.enEcoute());
    EXPECT_FALSE (reglage.isTimerRunning());
}

TEST_F (Controleur, DeuxSecondesPilePourSuffire)
{
    processeur->prepareToPlay (48000.0, 512);
    reglage.demarrer();
    jouer (reglage, 95999);
    finDuTemps();
    ASSERT_TRUE (attendre ([&] { return etat() != EtatAuto::ecoute; }));
    EXPECT_EQ (etat(), EtatAuto::echec);

    reglage.demarrer();
    jouer (reglage, 96000);
    finDuTemps();
    ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::applique; }));
    EXPECT_EQ (reglage.copieAnalyse().getNumSamples(), 96000);
}

TEST_F (Controleur, CycleCompletGestesEtAnnulation)
{
    processeur->prepareToPlay (48000.0, 512);
    // host automation before the run: these are the values the undo must bring back
    auto regler = [&] (const char* id, float plain) {
        auto* p = processeur->arbreParametres().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    regler ("depth", 33.0f);
    regler ("mix", 77.0f);
    regler ("coupeHaut", 5000.0f);

    std::vector<float> avant;
    for (const auto* id : identifiantsParametres)
        avant.push_back (valeurPlaine (*processeur, id));

    Resultat vu;
    double frequenceVue = 0.0;
    std::thread::id filAnalyse;
    reglage.definirAnalyse ([&] (const juce::AudioBuffer<float>& e, double f) {
        vu.valeurs.push_back ({ "canaux", (float) e.getNumChannels() });
        vu.valeurs.push_back ({ "echantillons", (float) e.getNumSamples() });
        frequenceVue = f;
        filAnalyse = std::this_thread::get_id();
        return resultatPhaser();
    });

    processeur->addListener (&gestes);
    reglage.demarrer();
    EXPECT_TRUE (gestes.ordre.empty());
    jouer (reglage, 288000 + 5000);   // a full capture ends listening at the next tick
    EXPECT_FALSE (reglage.enEcoute());
    const auto clic = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (attendre ([&] { return etat() != EtatAuto::ecoute; }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - clic, 1000.0);

    // clicking during the analysis changes nothing
    if (etat() == EtatAuto::calcul)
        reglage.demarrer();
    ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::applique; }));
    EXPECT_FALSE (reglage.isTimerRunning());
    EXPECT_NE (filAnalyse, std::this_thread::get_id());
    EXPECT_EQ (vu.valeurs[0].valeur, 2.0f);
    EXPECT_EQ (vu.valeurs[1].valeur, 288000.0f);
    EXPECT_EQ (frequenceVue, 48000.0);
    EXPECT_EQ (message(), "Effets (au son) (tempo inconnu) : Phaser");

    // exactly one begin, set and end per parameter of the result, in that order
    ASSERT_EQ (gestes.parParametre.size(), 14u);
    EXPECT_EQ (gestes.parParametre.count (pDelaiDoubler), 0u);
    for (const auto& [index, compte] : gestes.parParametre)
    {
        EXPECT_EQ (compte.debuts, 1) << index;
        EXPECT_EQ (compte.changements, 1) << index;
        EXPECT_EQ (compte.fins, 1) << index;
    }
    for (size_t i = 0; i < gestes.ordre.size(); i += 3)
    {
        EXPECT_EQ (gestes.ordre[i][0], 'b');
        EXPECT_EQ (gestes.ordre[i + 1][0], 'c');
        EXPECT_EQ (gestes.ordre[i + 2][0], 'e');
    }
    for (const auto& v : resultatPhaser().valeurs)
        EXPECT_NEAR (valeurPlaine (*processeur, v.parametre.toRawUTF8()), v.valeur, 1e-5f * (1.0f + v.valeur))
            << v.parametre;   // skewed ranges round-trip within a float's precision
    EXPECT_EQ (reglage.valeursAvant().size(), 14u);

    // the user moves a knob after the result; undo still brings back the values from before
    regler ("depth", 90.0f);
    gestes.parParametre.clear();
    gestes.ordre.clear();
    reglage.annuler();
    EXPECT_EQ (etat(), EtatAuto::repos);
    EXPECT_EQ (message(), utf8 ("Réglages d'avant l'Auto remis."));
    EXPECT_TRUE (reglage.valeursAvant().empty());
    for (size_t i = 0; i < avant.size(); ++i)
        EXPECT_EQ (valeurPlaine (*processeur, identifiantsParametres[i]), avant[i]) << identifiantsParametres[i];
    EXPECT_EQ (valeurPlaine (*processeur, "depth"), 33.0f);
    EXPECT_EQ (gestes.parParametre.size(), 14u);
    for (const auto& [index, compte] : gestes.parParametre)
        EXPECT_EQ (compte.debuts + compte.changements + compte.fins, 3) << index;
}

TEST_F (Controleur, CaptureDepuisUnFilAudio)
{
    // the host's audio thread keeps feeding blocks through listening, analysis and apply
    processeur->prepareToPlay (48000.0, 480);
    std::atomic<bool> fini { false };
    reglage.demarrer();
    std::thread audio ([&] {
        const auto bloc = blocSonore (480);
        while (! fini.load())
        {
            reglage.capturerBloc (bloc);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    const bool applique = attendre ([&] { return etat() == EtatAuto::applique; }, 10000);
    pomperMessages (200);
    fini = true;
    audio.join();
    ASSERT_TRUE (applique);
    EXPECT_EQ (reglage.copieAnalyse().getNumSamples(), 288000);
    EXPECT_FALSE (reglage.enEcoute());
}

TEST_F (Controleur, ArretPendantLEcoute)
{
    processeur->prepareToPlay (48000.0, 512);
    reglage.demarrer();
    jouer (reglage, 48000);
    reglage.arreter();
    EXPECT_EQ (etat(), EtatAuto::repos);
    EXPECT_EQ (message(), utf8 ("Auto arrêté."));
    EXPECT_FALSE (reglage.enEcoute());
    EXPECT_FALSE (reglage.isTimerRunning());
    const int avant = reglage.ecrits();
    jouer (reglage, 4800);
    EXPECT_EQ (reglage.ecrits(), avant);

    // a new start listens from zero
    reglage.demarrer();
    EXPECT_EQ (reglage.ecrits(), 0);
}

TEST_F (Controleur, AnalyseQuiLance)
{
    processeur->prepareToPlay (48000.0, 512);
    const auto mixAvant = valeurPlaine (*processeur, "mix");
    for (int tour = 0; tour < 2; ++tour)
    {
        if (tour == 0)
            reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) -> Resultat { throw std::bad_alloc(); });
        else
            reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) -> Resultat { throw 42; });
        reglage.demarrer();
        jouer (reglage, 288000);
        ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::echec; }));
        EXPECT_EQ (message(), utf8 ("Auto : le calcul a échoué."));
        EXPECT_EQ (valeurPlaine (*processeur, "mix"), mixAvant);
        EXPECT_TRUE (reglage.valeursAvant().empty());
    }

    // an error text from the analysis becomes the failure text
    reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) {
        Resultat r;
        r.erreur = "je n'ai rien entendu";
        return r;
    });
    reglage.demarrer();
    jouer (reglage, 288000);
    ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::echec; }));
    EXPECT_EQ (message(), "Auto : je n'ai rien entendu.");
}

TEST_F (Controleur, IdentifiantsInconnusIgnores)
{
    processeur->prepareToPlay (48000.0, 512);
    reglage.definirAnalyse ([] (const juce::AudioBuffer<float>&, double) {
        Resultat r;
        r.valeurs = { { "inconnu", 3.0f }, { "mix", 250.0f }, { "voix", 2.6f } };   // clamped, snapped
        r.message = "ok";
        return r;
    });
    reglage.demarrer();
    jouer (reglage, 288000);
    ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::applique; }));
    EXPECT_EQ (valeurPlaine (*processeur, "mix"), 100.0f);
    EXPECT_EQ (valeurPlaine (*processeur, "voix"), 3.0f);
    EXPECT_EQ (reglage.valeursAvant().size(), 2u);
}

TEST_F (Controleur, DestructionAttendLAnalyse)
{
    processeur->prepareToPlay (48000.0, 512);
    std::atomic<bool> commencee { false }, finie { false };
    reglage.definirAnalyse ([&] (const juce::AudioBuffer<float>&, double) {
        commencee = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (400));
        finie = true;
        return resultatPhaser();
    });
    reglage.demarrer();
    jouer (reglage, 288000);
    ASSERT_TRUE (attendre ([&] { return commencee.load(); }));
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    processeur.reset();
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    EXPECT_TRUE (finie.load());
    EXPECT_LT (duree, 400.0 + 2500.0);   // the analysis, plus the other threads' own time-outs at most
    pomperMessages (150);   // no tick may reach a dead controller
}

// The real analysis, installed by the processor's constructor, with the host's context.
class ControleurReel : public ::testing::Test
{
protected:
    ModulationProcessor processeur;
    Auto& reglage = processeur.reglageAuto();

    EtatAuto etat() const { return reglage.etat(); }

    juce::String message()
    {
        return reglage.copierMessage();
    }

    /** A host transport: playing, with a tempo and a 4/4 bar. */
    struct Tete : juce::AudioPlayHead
    {
        PositionInfo position;
        juce::Optional<PositionInfo> getPosition() const override { return position; }
    } tete;

    /** Plays a recording through processBlock in 480-sample blocks, as a host does. */
    void jouerEnregistrement (const juce::AudioBuffer<float>& e)
    {
        juce::AudioBuffer<float> bloc (2, 480);
        juce::MidiBuffer midi;
        for (int p = 0; p < e.getNumSamples(); p += 480)
        {
            const int m = std::min (480, e.getNumSamples() - p);
            bloc.setSize (2, m, false, false, true);
            for (int c = 0; c < 2; ++c)
                bloc.copyFrom (c, 0, e, std::min (c, e.getNumChannels() - 1), p, m);
            processeur.processBlock (bloc, midi);
        }
    }

    void regler (double bpm)
    {
        tete.position.setIsPlaying (true);
        tete.position.setPpqPosition (0.0);
        if (bpm > 0.0)
            tete.position.setBpm (bpm);
        tete.position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        processeur.setPlayHead (&tete);
    }

    void SetUp() override { installerHorloge (reglage); }
    void TearDown() override { processeur.setPlayHead (nullptr); }

    void lancer (const juce::AudioBuffer<float>& e)
    {
        reglage.definirArbreParametres (&processeur.arbreParametres());
        reglage.demarrer();
        ASSERT_EQ (etat(), EtatAuto::ecoute);
        jouerEnregistrement (e);
        finDuTemps();   // a recording shorter than the capture would wait for 25 s
        ASSERT_TRUE (attendre ([&] { return etat() == EtatAuto::applique || etat() == EtatAuto::echec; }, 10000));
    }
};

TEST_F (ControleurReel, InstalleeParLeConstructeur)
{
    EXPECT_TRUE (reglage.analyseInstallee());
    EXPECT_EQ (reglage.enregistrement().getNumSamples(), 0);
}

TEST_F (ControleurReel, GuitareNommeeParLaPisteAuTempoDeLHote)
{
    processeur.prepareToPlay (48000.0, 480);
    juce::AudioProcessor::TrackProperties piste;
    piste.name = "Gtr Rythmique";
    processeur.updateTrackProperties (piste);
    regler (120.0);

    // plucked notes for seven seconds: the capture fills and listening ends
    const auto notes = signaux::guitare (48000.0, 7.0);
    lancer (notes);
    ASSERT_EQ (etat(), EtatAuto::applique) << message();
    EXPECT_TRUE (message().startsWith (utf8 ("Guitare (nom de la piste) à 120 BPM : Chorus léger — "
                                             "2 voix, Rate 1 bar (0,50 Hz), Depth 30 %, Mix ")))
        << message();
    EXPECT_EQ (valeurPlaine (processeur, "mode"), 0.0f);
    EXPECT_EQ (valeurPlaine (processeur, "sync"), 1.0f);
    EXPECT_EQ (valeurPlaine (processeur, "note"), 8.0f);
    EXPECT_EQ (valeurPlaine (processeur, "delaiChorus"), 8.0f);
    EXPECT_EQ (valeurPlaine (processeur, "delaiDoubler"), 22.0f);   // not sent: keeps its default
    const float mix = valeurPlaine (processeur, "mix");
    EXPECT_GE (mix, 10.0f);
    EXPECT_LE (mix, 60.0f);

    reglage.annuler();
    EXPECT_EQ (valeurPlaine (processeur, "mode"), 0.0f);
    EXPECT_EQ (valeurPlaine (processeur, "sync"), 0.0f);
    EXPECT_EQ (valeurPlaine (processeur, "mix"), 50.0f);
    EXPECT_EQ (valeurPlaine (processeur, "delaiChorus"), 10.0f);
}

TEST_F (ControleurReel, ParoleSansNomNiTempo)
{
    const auto& parole = paroleEspeak::enregistrer();
    ASSERT_GT (parole.echantillons.getNumSamples(), 0) << parole.erreur;
    processeur.prepareToPlay (parole.frequence, 480);
    regler (0.0);   // playing, but the host gives no tempo
    lancer (parole.echantillons);
    ASSERT_EQ (etat(), EtatAuto::applique) << message();
    EXPECT_EQ (valeurPlaine (processeur, "mode"), 3.0f);   // Doubler
    EXPECT_TRUE (message().startsWith ("Voix lead (au son) : Doubler discret") || message().startsWith (utf8 ("Voix rap (au son) : Doubler serré")))
        << message();
}
