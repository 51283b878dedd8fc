#include "editor/ModulationEditor.h"

#include "core/ModulationProcessor.h"
#include "core/common/FormatsValeurs.h"
#include "editor/Bouton.h"
#include "editor/BoutonAuto.h"
#include "editor/Ecran.h"
#include "editor/LibellesBoutons.h"
#include "editor/Logo.h"
#include "editor/Modes.h"
#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/Synchro.h"
#include "editor/TextesEditeur.h"
#include "editor/TextesPied.h"

#include <BinaryData.h>

#include <cmath>
#include <mutex>

namespace
{
// What turns each knob's value into its text, in table order.
using Formateur = juce::String (*) (double);
constexpr Formateur formateursBoutons[nombreBoutons] = {
    formatPourcent, texteFrequence,  formatPourcent,  formatPourcentSigne, formatVoix,     formatCents,
    texteMs,        texteMs,         formatPourcent,  formatCoupeHaut,     texteFrequence, formatDecibels,
};

juce::RangedAudioParameter& parametre (juce::AudioProcessorValueTreeState& arbre, const char* id)
{
    auto* p = arbre.getParameter (id);
    jassert (p != nullptr);
    return *p;
}
} // namespace

ModulationEditor::ModulationEditor (ModulationProcessor& p)
    : juce::AudioProcessorEditor (p),
      processeur (p),
      infobullesFenetre (this, 500),
      suivi ([this] (bool) { appliquerTheme(); })
{
    // The follower is registered; from here on every widget draws with the light palette.
    paletteCourante = &paletteClaire;

    fond = std::make_unique<CacheFond>();
    fond->definirJpeg (RessourcesSirvane::fond_jpg, (std::size_t) RessourcesSirvane::fond_jpgSize);

    ecranSon = std::make_unique<Ecran> (processeur);
    ecranSon->setTooltip (utf8 (infobulleEcran));
    addAndMakeVisible (*ecranSon);

    auto& arbre = processeur.arbreParametres();
    selecteurModes = creerModes (parametre (arbre, "mode"));
    addAndMakeVisible (*selecteurModes);

    for (int i = 0; i < nombreBoutons; ++i)
    {
        const auto& t = textesBouton ((IndexBouton) i);
        boutons[(size_t) i] = std::make_unique<Bouton> (arbre, t.identifiant, t.titre, t.grand, formateursBoutons[i],
                                                        t.texteDebut, t.texteFin, t.sousTitre);
    }
    for (int i = 0; i < nombreBoutons; ++i)
        boutons[(size_t) i]->setTooltip (utf8 (textesBouton ((IndexBouton) i).infobulle));
    boutonDe (IndexBouton::voix)->titreImpose = [this] { return libelleVoix(); };
    boutonDe (IndexBouton::rate)->estInactif = [this] { return synchroActive(); };
    boutonDe (IndexBouton::rate)->texteValeurImpose = [this] { return texteRateSynchro(); };
    for (auto& b : boutons)
        addAndMakeVisible (*b);

    piluleSynchro = std::make_unique<Synchro> (parametre (arbre, "sync"), parametre (arbre, "note"));
    addAndMakeVisible (*piluleSynchro);

    boutonReglage = std::make_unique<BoutonAuto> (processeur);
    boutonReglage->surClic = [this] { repeindrePied(); };
    addAndMakeVisible (*boutonReglage);

    setLookAndFeel (&apparenceFenetre);
    appliquerTheme();
    setSize (1080, 732);
    startTimer (33);
}

ModulationEditor::~ModulationEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void ModulationEditor::oublierProcesseur()
{
    stopTimer();
    processeurParti = true;
    ecranSon.reset();
    selecteurModes.reset();
    for (auto& bouton : boutons)
        bouton.reset();
    piluleSynchro.reset();
    boutonReglage.reset();
    repaint();
}

int ModulationEditor::modeCourant() const
{
    const auto* brut = processeur.arbreParametres().getRawParameterValue ("mode");
    return juce::jlimit (0, 3, juce::roundToInt (brut->load()));
}

//==============================================================================
// Layout

void ModulationEditor::resized()
{
    const auto zones = zonesEditeur (getWidth(), getHeight());
    zoneEntete = zones.entete;
    zoneModes = zones.modes;
    zoneEcran = zones.ecran;
    zoneSon = zones.son;
    zonePied = zones.pied;
    if (ecranSon == nullptr)
        return;

    const auto bornesAuto = bornesBoutonAuto (zoneEntete);
    if (auto* c = boutonAutoComposant())
        c->setBounds (bornesAuto);
    if (auto* c = modesComposant())
        c->setBounds (zoneModes);
    if (auto* c = ecranComposant())
        c->setBounds (zoneEcran);
    if (auto* c = bouton (IndexBouton::mix))
        c->setBounds (bornesBoutonMix (zoneSon));

    dernierMode = modeCourant();

    for (int i = 1; i < nombreBoutons; ++i)
        if (auto* c = bouton ((IndexBouton) i))
            c->setVisible (false);
    if (auto* c = synchroComposant())
        c->setVisible (false);

    const auto& rangees = rangeesMode (dernierMode);
    placerRangee (rangees.rangee1, rangees.taille1, zoneSon.getY() + 12);
    placerRangee (rangees.rangee2, rangees.taille2, zoneSon.getY() + 166);

    auto* rate = bouton (IndexBouton::rate);
    auto* pilule = synchroComposant();
    if (rate != nullptr && pilule != nullptr && rate->isVisible())
    {
        pilule->setBounds (bornesSynchro (rate->getBounds(), zoneSon));
        pilule->setVisible (true);
    }

    const auto cartes = cartesOmbre (zones, bornesAuto);
    fond->prendreCartes (cartes.data(), cartes.data() + cartes.size());
}

void ModulationEditor::placerRangee (const std::array<IndexBouton, 4>& rangee, int n, int y)
{
    for (int i = 0; i < n; ++i)
        if (auto* c = bouton (rangee[(size_t) i]))
        {
            c->setBounds (bornesDansRangee (zoneSon, n, i, y));
            c->setVisible (true);
        }
}

//==============================================================================
// Timer

void ModulationEditor::timerCallback()
{
    tic();
}

ModulationEditor::Repeints ModulationEditor::tic()
{
    Repeints r;
    if (processeurParti)
        return r;

    // The listener hears the system's notices at once; this poll, about once a second,
    // catches a change the platform did not announce.
    if (++compteurTheme >= 30)
    {
        compteurTheme = 0;
        const auto avant = suivi.etatRetenu();
        suivi.constater (vantrel::theme::modeSombreActif());
        r.theme = suivi.etatRetenu() != avant;
    }

    if (modeCourant() != dernierMode)
    {
        resized();
        repaint();
        r.fenetre = true;
    }

    const auto relie = lienEtabli();
    if (relie != dernierRelie)
    {
        dernierRelie = relie;
        repeindrePied();
        r.pied = true;
    }

    const auto tempo = processeur.affichage().tempo.load();
    if (std::abs (tempo - dernierTempo) > 0.01)
    {
        dernierTempo = tempo;
        repeindrePied();
        if (auto* rate = bouton (IndexBouton::rate))
            rate->repaint();
        r.pied = true;
        r.boutonRate = true;
    }

    // The rate knob is dimmed and shows the synced rate while Sync is on; nothing else
    // repaints it when the pill's state or the bar length (a new time signature) moves.
    const auto tempsParMesure = processeur.affichage().tempsParMesure.load();
    if (piluleSynchro->estSynchronise() != dernierSyncActif || piluleSynchro->divisionAffichee() != derniereNoteSync
        || tempsParMesure != dernierTempsParMesure)
    {
        dernierSyncActif = piluleSynchro->estSynchronise();
        derniereNoteSync = piluleSynchro->divisionAffichee();
        dernierTempsParMesure = tempsParMesure;
        boutonDe (IndexBouton::rate)->repaint();
        r.boutonRate = true;
    }

    r.ecran = rafraichirEcran();
    r.boutonAuto = boutonReglage->rafraichir();

    const auto message = copierMessageAuto();
    if (message != messageAuto)
    {
        messageAuto = message;
        repeindrePied();
        r.pied = true;
    }
    return r;
}

bool ModulationEditor::rafraichirEcran()
{
    if (ecranSon == nullptr)
        return false;

    const auto s = processeur.prendreInstantane();
    const int32_t h = processeur.affichage().indexHistorique.load (std::memory_order_relaxed);
    const int32_t a = processeur.affichage().indexAnneau.load (std::memory_order_relaxed);
    const double phase = processeur.moteur().affichagePhaseDouble.load (std::memory_order_relaxed);
    return ! ecranSon->suivre (s, h, a, phase).isEmpty();
}

void ModulationEditor::repeindrePied()
{
    repaint (zonePied);
}

//==============================================================================
// Look-and-feel

void ModulationEditor::appliquerTheme()
{
    apparenceFenetre.setColourScheme (juce::LookAndFeel_V4::getLightColourScheme());
    paletteCourante = &paletteClaire;

    const auto& p = palette();
    apparenceFenetre.setColour (juce::TooltipWindow::backgroundColourId, p.surface);
    apparenceFenetre.setColour (juce::TooltipWindow::textColourId, p.textePrincipal);
    apparenceFenetre.setColour (juce::TooltipWindow::outlineColourId, p.contour);
    apparenceFenetre.setColour (juce::PopupMenu::backgroundColourId, p.surface);
    apparenceFenetre.setColour (juce::PopupMenu::textColourId, p.textePrincipal);
    apparenceFenetre.setColour (juce::PopupMenu::highlightedBackgroundColourId, p.fondSurvol);
    apparenceFenetre.setColour (juce::PopupMenu::highlightedTextColourId, p.textePrincipal);

    sendLookAndFeelChange();
    repaint();
}

//==============================================================================
// What the window reads from the processor's other parts

bool ModulationEditor::lienEtabli() const
{
    return processeur.membre().estRelie();
}

juce::String ModulationEditor::copierMessageAuto() const
{
    return processeur.reglageAuto().copierMessage();
}

bool ModulationEditor::autoEnEchec() const
{
    return processeur.reglageAuto().etat() == vantrel::autoreglage::EtatAuto::echec;
}

juce::Component* ModulationEditor::bouton (IndexBouton b) const
{
    return boutonDe (b);
}

ModulationEditor::Bouton* ModulationEditor::boutonDe (IndexBouton b) const
{
    return boutons[(size_t) b].get();
}

juce::Component* ModulationEditor::synchroComposant() const
{
    return piluleSynchro.get();
}

juce::Component* ModulationEditor::boutonAutoComposant() const
{
    return boutonReglage.get();
}

juce::Component* ModulationEditor::modesComposant() const
{
    return selecteurModes.get();
}

//==============================================================================
// The voices and rate knobs' label functions

juce::String ModulationEditor::libelleVoix() const
{
    return titreVoix (modeCourant());
}

bool ModulationEditor::synchroActive() const
{
    return piluleSynchro != nullptr && piluleSynchro->estSynchronise();
}

juce::String ModulationEditor::texteRateSynchro() const
{
    if (! synchroActive())
        return {};
    return texteRateAuTempo (piluleSynchro->divisionAffichee(), processeur.affichage().tempo.load(),
                             processeur.affichage().tempsParMesure.load());
}

juce::Component* ModulationEditor::ecranComposant() const
{
    return ecranSon.get();
}

//==============================================================================
// Painting

void ModulationEditor::paint (juce::Graphics& g)
{
    dessinerFond (g);
    dessinerEntete (g);
    if (processeurParti)
        return;
    dessinerSectionSon (g);
    dessinerPied (g);
}

void ModulationEditor::dessinerFond (juce::Graphics& g)
{
    const auto s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto wp = juce::roundToInt ((float) getWidth() * s);
    const auto hp = juce::roundToInt ((float) getHeight() * s);
    if (wp < 1 || hp < 1)
        return;

    if (! fond->estValide (wp, hp))
        fond->rendre (wp, hp, s);

    juce::Graphics::ScopedSaveState etat (g);
    g.setOpacity (1.0f);
    g.drawImage (fond->rendue(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void ModulationEditor::dessinerEntete (juce::Graphics& g)
{
    const auto& t = paletteSombre;
    const auto& e = zoneEntete;
    dessinerLogo (g, { (float) e.getX(), (float) (e.getY() + e.getHeight() / 2) }, 15.0f, t.logoTexte, 1.0f,
                  t.logoDegradeDebut, t.logoDegradeFin);

    g.setColour (t.texteDiscret);
    g.setFont (police (12.0f, juce::Font::plain));
    g.drawText (utf8 (sousTitreEntete),
                juce::Rectangle<int> (e.getX() + 144, e.getY(), juce::jmax (0, e.getWidth() - 144), e.getHeight()),
                juce::Justification::centredLeft, false);
}

void ModulationEditor::dessinerSectionSon (juce::Graphics& g)
{
    const auto& p = palette();
    const auto x = (float) zoneSon.getX(), y = (float) zoneSon.getY();
    const auto w = (float) zoneSon.getWidth(), h = (float) zoneSon.getHeight();
    const auto r = x + w, b = y + h;

    g.setGradientFill (juce::ColourGradient (p.carteHaut, 0.0f, y, p.carteBas, 0.0f, b, false));
    g.fillRoundedRectangle (x, y, w, h, 10.0f);

    {
        juce::Graphics::ScopedSaveState etat (g);
        g.reduceClipRegion (zoneSon);
        const auto mix = bornesBoutonMix (zoneSon);
        const auto cx = (float) mix.getX() + (float) mix.getWidth() * 0.5f;
        const auto cy = (float) mix.getY() + 96.0f;
        g.setGradientFill (juce::ColourGradient (p.accent.withAlpha ((juce::uint8) 0x14), cx, cy,
                                                 p.accent.withAlpha ((juce::uint8) 0), cx + 130.0f, cy, true));
        g.fillEllipse (cx - 130.0f, cy - 130.0f, 260.0f, 260.0f);
    }

    g.setColour (p.contourCarte);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 10.0f, 1.0f);

    if (r - 10.0f > x + 10.0f)
    {
        g.setColour (p.refletCarte);
        g.fillRect (juce::Rectangle<float> (x + 10.0f, (float) (int) y + 1.0f, (r - 10.0f) - (x + 10.0f), 1.0f));
    }

    if (b - 20.0f > y + 20.0f)
    {
        const auto xd = (float) (int) (x + 276.0f);
        const auto hauteur = (b - 20.0f) - (y + 20.0f);
        g.setColour (p.filetVertical);
        g.fillRect (juce::Rectangle<float> (xd, y + 20.0f, 1.0f, hauteur));
        g.setColour (p.filetLumiere);
        g.fillRect (juce::Rectangle<float> (xd + 1.0f, y + 20.0f, 1.0f, hauteur));
    }

    if (r - 24.0f > x + 300.0f)
    {
        const auto yd = (float) (int) (y + 160.0f);
        const auto largeur = (r - 24.0f) - (x + 300.0f);
        g.setColour (p.filetHorizontal);
        g.fillRect (juce::Rectangle<float> (x + 300.0f, yd, largeur, 1.0f));
        g.setColour (p.filetLumiere);
        g.fillRect (juce::Rectangle<float> (x + 300.0f, yd + 1.0f, largeur, 1.0f));
    }

    g.setColour (p.titreSection);
    g.setFont (policeEtiquette (8.5f));
    g.drawText (modeCourant() == indice (Mode::doubler) ? "LES PRISES" : "LE MOUVEMENT", juce::Rectangle<float> (x + 300.0f, y + 8.0f, 140.0f, 10.0f),
                juce::Justification::centredLeft, true);
    g.drawText ("LE SON", juce::Rectangle<float> (x + 300.0f, y + 165.0f, 140.0f, 10.0f),
                juce::Justification::centredLeft, true);
}

void ModulationEditor::dessinerPied (juce::Graphics& g)
{
    const auto& t = paletteSombre;
    auto x = zonePied.getX(), w = zonePied.getWidth();
    const auto y = zonePied.getY(), h = zonePied.getHeight();

    const auto tempo = texteTempo (processeur.affichage().tempoConnu.load(), processeur.affichage().tempo.load());
    const auto lien = texteLien (lienEtabli());

    g.setColour (t.texteDiscret);
    const auto policePied = police (11.0f, juce::Font::plain);
    g.setFont (policePied);

    if (messageAuto.isEmpty())
    {
        g.drawFittedText (ligneLatence (tempo, lien), zonePied, juce::Justification::centredLeft, 1, 0.85f);
        return;
    }

    const auto droite = tempo + lien;
    const auto largeurDroite = juce::jmin (w, juce::roundToInt (largeurTexte (policePied, droite)) + 4);
    w -= largeurDroite;
    g.drawText (droite, x + w, y, largeurDroite, h, juce::Justification::centredRight, false);

    w -= juce::jmin (w, 16);

    const auto echec = autoEnEchec();
    if (! echec)
    {
        const auto policePrefixe = policeEtiquette (10.5f);
        const auto largeurPrefixe = juce::jmin (w, juce::roundToInt (largeurTexte (policePrefixe, prefixeAuto)) + 2);
        g.setColour (t.prefixeAuto);
        g.setFont (policePrefixe);
        g.drawText (prefixeAuto, x, y, largeurPrefixe, h, juce::Justification::centredLeft, false);
        x += largeurPrefixe;
        w -= largeurPrefixe;
    }

    g.setColour (echec ? t.valeurLimite : t.textePrincipal);
    g.setFont (police (11.5f, echec ? juce::Font::plain : juce::Font::bold));
    g.drawFittedText (messageAuto, x, y, w, h, juce::Justification::centredLeft, 1, 0.75f);
}
