#include "editor/BoutonAuto.h"

#include "core/ModulationProcessor.h"
#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/TextesControles.h"

#include <cmath>
#include <mutex>

using vantrel::autoreglage::EtatAuto;

float pulsationAuto (int etat, double millisecondes)
{
    if (etat != (int) EtatAuto::ecoute && etat != (int) EtatAuto::calcul)
        return 0.0f;
    return (float) (0.5 + 0.5 * std::sin (6.0 * millisecondes / 1000.0));
}

juce::String libelleEcoute (float progression, bool dejaCapture)
{
    // the progress stays in single precision: at 240000 of 288000 samples this shows 2 s,
    // where a double progress would give exactly 1
    const auto n = (int) std::ceil ((1.0 - (double) progression) * 6.0);
    if (n <= 0)
        return utf8 (libelleAutoCalcul);
    if (! dejaCapture)
        return utf8 (libelleAutoLecture);
    return utf8 (libelleAutoEcoute) + juce::String (n) + libelleAutoSecondes;
}

ModulationEditor::BoutonAuto::BoutonAuto (ModulationProcessor& p)
    : processeur (p)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (utf8 (infobulleAuto) + utf8 (infobulleAutoSuite));
    rafraichir();
}

ModulationEditor::BoutonAuto::~BoutonAuto() = default;

float ModulationEditor::BoutonAuto::progression() const
{
    auto& reglage = processeur.reglageAuto();
    const int capacite = reglage.capacite();
    if (capacite == 0)
        return 0.0f;
    return (float) reglage.ecrits() / (float) capacite;
}

juce::String ModulationEditor::BoutonAuto::calculerLibelle() const
{
    switch (processeur.reglageAuto().etat())
    {
        case EtatAuto::ecoute: return libelleEcoute (progression(), processeur.reglageAuto().ecrits() > 0);
        case EtatAuto::calcul: return utf8 (libelleAutoCalcul);
        case EtatAuto::applique: return utf8 (libelleAutoAnnuler);
        case EtatAuto::repos:
        case EtatAuto::echec: break;
    }
    return utf8 (libelleAutoRepos);
}

bool ModulationEditor::BoutonAuto::rafraichir()
{
    const auto texte = calculerLibelle();
    const auto e = (int) processeur.reglageAuto().etat();
    const auto q = progression();
    const auto enCours = e == (int) EtatAuto::ecoute || e == (int) EtatAuto::calcul;
    const auto aRepeindre = texte != libelle || e != dernierEtat || std::abs (q - derniereProgression) > 0.004f || enCours;

    libelle = texte;
    dernierEtat = e;
    derniereProgression = q;
    if (aRepeindre)
        repaint();
    return aRepeindre;
}

void ModulationEditor::BoutonAuto::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void ModulationEditor::BoutonAuto::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void ModulationEditor::BoutonAuto::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (position.x < 0 || position.y < 0 || position.x >= getWidth() || position.y >= getHeight())
        return;

    auto& reglage = processeur.reglageAuto();
    reglage.definirArbreParametres (&processeur.arbreParametres());
    switch (reglage.etat())
    {
        case EtatAuto::repos:
        case EtatAuto::echec: reglage.demarrer(); break;
        case EtatAuto::ecoute: reglage.arreter(); break;
        case EtatAuto::applique: reglage.annuler(); break;
        case EtatAuto::calcul: break;
    }
    rafraichir();
    if (surClic)
        surClic();
}

void ModulationEditor::BoutonAuto::paint (juce::Graphics& g)
{
    dessiner (g, pulsationAuto (dernierEtat, juce::Time::getMillisecondCounterHiRes()));
}

void ModulationEditor::BoutonAuto::dessiner (juce::Graphics& g, float f) const
{
    const auto& p = palette();
    const auto w = juce::jmax ((float) getWidth() - 1.0f, 0.0f), h = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> corps (0.5f, 0.5f, w, h);
    const auto s = (EtatAuto) dernierEtat;
    const auto enCours = s == EtatAuto::ecoute || s == EtatAuto::calcul;
    const auto fini = s == EtatAuto::applique;

    if (fini)
    {
        g.setGradientFill (juce::ColourGradient (p.autoFiniHaut, 0.5f, 0.5f, p.autoFiniBas, w + 0.5f, h + 0.5f, false));
        g.fillRoundedRectangle (corps, 7.0f);
        if (survol)
        {
            g.setColour (p.survolAutoFini);
            g.fillRoundedRectangle (corps, 7.0f);
        }
    }
    else
    {
        g.setColour (survol ? p.fondSurvol : p.surface);
        g.fillRoundedRectangle (corps, 7.0f);
        if (s == EtatAuto::echec)
            g.setColour (avecAlpha (p.statutAlerte, 0.8f));
        else
            g.setColour (avecAlpha (p.accent, enCours ? 0.55f + 0.4f * f : 0.7f));
        g.drawRoundedRectangle (corps, 7.0f, 1.0f);
    }

    const auto yL = h / 2.0f + 0.5f;
    if (enCours)
    {
        g.setColour (avecAlpha (p.accent, 0.15f + 0.25f * f));
        g.fillEllipse (9.5f, yL - 9.0f, 18.0f, 18.0f);
    }
    g.setColour (fini ? p.texteAutoFini : (enCours ? p.accent.interpolatedWith (p.pulsation, f) : p.ledEteinte));
    g.fillEllipse (14.0f, yL - 4.5f, 9.0f, 9.0f);

    g.setColour (fini ? p.texteAutoFini : p.textePrincipal);
    g.setFont (policeEtiquette (11.5f));
    const auto a = juce::roundToInt (juce::jmax (juce::jmax (w - 34.0f, 0.0f) - 8.0f, 0.0f));
    g.drawFittedText (libelle, 34, 0, a, juce::roundToInt (h), juce::Justification::centred, 1, 0.8f);

    if (s == EtatAuto::ecoute)
    {
        const auto y = h + 0.5f - 6.0f;
        g.setColour (p.contour);
        g.fillRoundedRectangle (34.5f, y, w - 44.0f, 2.5f, 1.2f);
        g.setColour (p.accent);
        g.fillRoundedRectangle (34.5f, y, juce::jmax ((w - 44.0f) * juce::jlimit (0.0f, 1.0f, derniereProgression), 0.0f),
                                2.5f, 1.2f);
    }
}
