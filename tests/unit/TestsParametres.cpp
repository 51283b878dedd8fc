#include "OutilsProcesseur.h"
#include "core/ModulationProcessor.h"
#include "core/common/ChampsInstantane.h"
#include "core/common/Parametres.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& parametre (ModulationProcessor& p, const char* id)
{
    auto* r = p.arbreParametres().getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

juce::String texte (ModulationProcessor& p, const char* id, float plain)
{
    auto& r = parametre (p, id);
    return r.getText (r.convertTo0to1 (plain), 0);
}

float plain (ModulationProcessor& p, const char* id)
{
    return p.arbreParametres().getRawParameterValue (id)->load();
}
} // namespace

TEST (Parametres, OrdreNomsEtDefauts)
{
    ModulationProcessor p;
    struct Cas { const char* id; const char* nom; float defaut; const char* unite; };
    const Cas cas[] = { { "mode", "Mode", 0, "" }, { "sync", "Sync", 0, "" }, { "rate", "Rate", 0.8f, "Hz" },
                        { "note", "Sync Rate", 7, "" }, { "depth", "Depth", 50, "%" },
                        { "feedback", "Feedback", 50, "%" }, { "voix", "Voices", 2, "" },
                        { "detune", "Detune", 12, "cents" }, { "delaiChorus", "Chorus Delay", 10, "ms" },
                        { "delaiDoubler", "Doubler Delay", 22, "ms" }, { "largeur", "Width", 100, "%" },
                        { "coupeHaut", "High Cut", 12000, "Hz" }, { "coupeBas", "Low Cut", 80, "Hz" },
                        { "mix", "Mix", 50, "%" }, { "sortie", "Output", 0, "dB" } };

    const auto& liste = p.getParameters();
    ASSERT_EQ (liste.size(), 15);
    for (int i = 0; i < 15; ++i)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (liste[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), cas[i].id);
        EXPECT_EQ (r->getName (64), cas[i].nom);
        EXPECT_EQ (r->getLabel(), cas[i].unite);
        EXPECT_EQ (r->getVersionHint(), 1);
        EXPECT_TRUE (r->isAutomatable());
        EXPECT_NEAR (r->convertFrom0to1 (r->getDefaultValue()), cas[i].defaut, 1.0e-3f) << cas[i].id;
        ASSERT_NE (p.arbreParametres().getRawParameterValue (cas[i].id), nullptr) << cas[i].id;
        EXPECT_NEAR (valeurBrute (p, i).load(), cas[i].defaut, 1.0e-3f) << cas[i].id;
    }
}

TEST (Parametres, MilieuDesPlagesCentrees)
{
    ModulationProcessor p;
    EXPECT_NEAR (parametre (p, "rate").convertFrom0to1 (0.5f), 0.6f, 1.0e-4f);
    EXPECT_NEAR (parametre (p, "coupeHaut").getNormalisableRange().convertFrom0to1 (0.5f), 4472.1357f, 0.01f);
    EXPECT_EQ (parametre (p, "coupeHaut").convertFrom0to1 (0.5f), 4472.0f);
    EXPECT_NEAR (parametre (p, "coupeBas").convertFrom0to1 (0.5f), 141.0f, 0.5f);
}

TEST (Parametres, TextesCommeLeVoitLHote)
{
    ModulationProcessor p;
    struct Cas { const char* id; float valeur; const char* attendu; };
    const Cas cas[] = {
        { "rate", 0.8f, "0.80" }, { "rate", 0.99f, "0.99" }, { "rate", 10.0f, "10.0" }, { "rate", 2.5f, "2.5" },
        { "detune", 9.9f, "9.9" }, { "detune", 12.0f, "12" }, { "detune", 12.3f, "12.3" }, { "detune", 0.0f, "0.0" },
        { "feedback", 50.0f, "+50" }, { "feedback", 0.0f, "0" }, { "feedback", -95.0f, "-95" },
        { "sortie", 0.0f, "0.0" }, { "sortie", 0.1f, "+0.1" }, { "sortie", -0.1f, "-0.1" }, { "sortie", 12.0f, "+12.0" },
        { "coupeHaut", 19999.0f, "19999" }, { "coupeHaut", 20000.0f, "Off" }, { "coupeBas", 80.0f, "80" },
        { "delaiChorus", 10.0f, "10.0" }, { "delaiDoubler", 40.0f, "40.0" }, { "depth", 50.0f, "50" },
        { "mode", 2.0f, "Phaser" }, { "note", 8.0f, "1 bar" }, { "note", 0.0f, "1/16" }, { "voix", 3.0f, "3" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (texte (p, c.id, c.valeur), c.attendu) << c.id << " " << c.valeur;

    // Snapping 1.0 Hz through the skewed range lands just below 1 in single precision.
    EXPECT_EQ (texte (p, "rate", 1.0f), "1.00");
    EXPECT_EQ (texteVitesse (1.0f, 0), "1.0");
}

TEST (Parametres, TexteTapeSansLecteurPropre)
{
    ModulationProcessor p;
    auto& coupe = parametre (p, "coupeHaut");
    EXPECT_EQ (coupe.convertFrom0to1 (coupe.getValueForText ("Off")), 1000.0f);
}

// A host's typed text reads as the framework reads it; an exponent that its int would
// overflow reads as the same number with an exponent it can hold (infinity or zero).
TEST (Parametres, TexteTapeAExposantDemesure)
{
    struct Cas { const char* texte; const char* commeCeci; };
    constexpr Cas cas[] = {
        { "0.8", "0.8" }, { " -6.5 dB", "-6.5" }, { "+3", "3" }, { "1e3", "1e3" }, { "Off", "0" }, { "", "0" },
        { "1e999999", "1e999999" }, { "2e-000000000000001", "2e-1" },
        { "1e9999999999", "1e400" }, { "-1e9999999999", "-1e400" }, { "2.5E+99999999999999", "2.5e400" },
        { "3e-9999999999", "3e-400" }, { "0e9999999999", "0e400" }, { "12 e9999999999", "12" },
        { "1e9999999999e9999999999", "1e400" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (reelDepuisTexte (c.texte), juce::String (c.commeCeci).getFloatValue()) << c.texte;

    ModulationProcessor p;
    auto& mix = parametre (p, "mix");
    EXPECT_EQ (mix.getValueForText ("1e9999999999"), 1.0f);
    EXPECT_EQ (mix.getValueForText ("-1e9999999999"), 0.0f);
    EXPECT_EQ (mix.getValueForText ("30"), mix.convertTo0to1 (30.0f));
}

TEST (Parametres, GesteDeValeurPlaine)
{
    struct Ecoute : juce::AudioProcessorListener
    {
        int debuts = 0, fins = 0, changements = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changements; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++debuts; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++fins; }
    };

    struct Cas { const char* id; float valeur, attendu; };
    const Cas cas[] = { { "feedback", 120.0f, 95.0f }, { "rate", 0.015f, 0.02f }, { "detune", 12.34f, 12.3f },
                        { "mode", 2.6f, 3.0f }, { "voix", 0.0f, 1.0f }, { "sortie", -3.26f, -3.3f } };
    for (const auto& c : cas)
    {
        ModulationProcessor p;
        Ecoute ecoute;
        p.addListener (&ecoute);
        reglerValeurPlaine (p.arbreParametres(), c.id, c.valeur);
        EXPECT_NEAR (plain (p, c.id), c.attendu, 1.0e-4f) << c.id;
        EXPECT_EQ (ecoute.debuts, 1);
        EXPECT_EQ (ecoute.fins, 1);
        p.removeListener (&ecoute);
    }

    ModulationProcessor p;
    Ecoute ecoute;
    p.addListener (&ecoute);
    reglerValeurPlaine (p.arbreParametres(), "inconnu", 3.0f);
    EXPECT_EQ (ecoute.debuts + ecoute.fins + ecoute.changements, 0);
    p.removeListener (&ecoute);
}

TEST (Instantane, Arrondis)
{
    ModulationProcessor p;
    const auto regler = [&p] (IndexParametre i, float v) { valeurBrute (p, i).store (v); };

    regler (pRate, 0.125f);
    regler (pDetune, 12.25f);
    regler (pMode, 2.5f);
    regler (pVoix, 3.5f);
    regler (pSync, 0.5f);
    regler (pNote, 12.0f);
    auto s = p.prendreInstantane();
    EXPECT_FLOAT_EQ (s.rate, 0.13f);
    EXPECT_FLOAT_EQ (s.detune, 12.3f);
    EXPECT_EQ (s.mode, Mode::phaser);
    EXPECT_EQ (s.voix, 4);
    EXPECT_FALSE (s.sync);
    EXPECT_EQ (s.note, 10);

    regler (pMode, 7.0f);
    regler (pRate, 0.145f);   // single precision: 0.145f / 0.01f rounds up
    regler (pSortie, -0.05f);
    s = p.prendreInstantane();
    EXPECT_EQ (s.mode, Mode::doubler);
    EXPECT_FLOAT_EQ (s.rate, 0.15f);
    EXPECT_FLOAT_EQ (s.sortie, -0.1f);
    EXPECT_EQ (s.tempo, 120.0);
}

TEST (Instantane, ChaqueParametreSonChamp)
{
    // one legal value per parameter, all different, so a field read for another shows
    const float valeurs[nombreParametres] = { 2, 1, 3.5f, 4, 61, -33, 3, 7.5f, 12.5f, 31.5f, 44, 9000, 250, 73, -4.5f };
    ModulationProcessor p;
    for (int i = 0; i < nombreParametres; ++i)
        valeurBrute (p, i).store (valeurs[i]);
    const auto s = p.prendreInstantane();

    EXPECT_EQ (s.mode, Mode::phaser);
    EXPECT_TRUE (s.sync);
    EXPECT_FLOAT_EQ (s.rate, 3.5f);
    EXPECT_EQ (s.note, 4);
    EXPECT_FLOAT_EQ (s.depth, 61.0f);
    EXPECT_FLOAT_EQ (s.feedback, -33.0f);
    EXPECT_EQ (s.voix, 3);
    EXPECT_FLOAT_EQ (s.detune, 7.5f);
    EXPECT_FLOAT_EQ (s.delaiChorus, 12.5f);
    EXPECT_FLOAT_EQ (s.delaiDoubler, 31.5f);
    EXPECT_FLOAT_EQ (s.largeur, 44.0f);
    EXPECT_FLOAT_EQ (s.coupeHaut, 9000.0f);
    EXPECT_FLOAT_EQ (s.coupeBas, 250.0f);
    EXPECT_FLOAT_EQ (s.mix, 73.0f);
    EXPECT_FLOAT_EQ (s.sortie, -4.5f);

    InstantaneParametres ecrit;
    for (int i = 0; i < nombreParametres; ++i)
    {
        EXPECT_FLOAT_EQ (champsInstantane[i].lire (s), valeurs[i]) << identifiantsParametres[i];
        champsInstantane[i].ecrire (ecrit, valeurs[i]);
    }
    for (int i = 0; i < nombreParametres; ++i)
        EXPECT_FLOAT_EQ (champsInstantane[i].lire (ecrit), valeurs[i]) << identifiantsParametres[i];
}

TEST (Instantane, CompteursDAnneauxSansSaut)
{
    EXPECT_EQ (MesuresAffichage::compteSuivant (INT32_MAX, 2048), 2048);
    EXPECT_EQ (MesuresAffichage::compteSuivant (2048, 2048) & 2047, 1);
    EXPECT_EQ (MesuresAffichage::compteSuivant (INT32_MAX, 2048) & 2047, 0);
    EXPECT_EQ (MesuresAffichage::compteSuivant (INT32_MAX, 1024) & 1023, 0);
    EXPECT_EQ (INT32_MAX & 2047, 2047);
}
