#pragma once

#include "editor/CacheFond.h"
#include "editor/DispositionEditeur.h"
#include "editor/Suivi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// Only held by reference here: the widgets that draw nothing of the processor compile without it.
class ModulationProcessor;

/** The plug-in's editor window: a fixed 1080 x 732 French window that draws its backdrop,
    header, sound card and footer, lays its widgets out by mode and follows the processor
    with a 33 ms timer. Built by ModulationProcessor::createEditor each time the host opens
    the view; the processor outlives it.
    Threads: message thread only. It reads the display data, the raw parameter values and
    the link flag without locks, and takes the auto-adjust's lock only to copy its status. */
class ModulationEditor : public juce::AudioProcessorEditor,
                         public juce::Timer
{
public:
    class Ecran;
    class Modes;
    class Bouton;
    class Synchro;
    class BoutonAuto;

    explicit ModulationEditor (ModulationProcessor& p);
    ~ModulationEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** What one timer tick asked to repaint. */
    struct Repeints
    {
        bool theme = false;        // the dark-mode poll re-applied the theme (whole window)
        bool fenetre = false;      // the mode changed: laid out again, whole window
        bool pied = false;         // link, tempo or status text changed: the footer line
        bool boutonRate = false;   // tempo, Sync, division or bar length changed: the rate knob's look
        bool boutonAuto = false;   // the AUTO button repainted itself (a change, or its pulse)
        bool ecran = false;        // the display's inputs moved: the whole display
    };

    /** One tick of the timer: follows dark mode, mode, link, tempo and status, and
        repaints what changed. */
    Repeints tic();

    /** The current mode: the raw "mode" value rounded half to even, clamped to 0..3. */
    int modeCourant() const;

    /** Re-applies the light look-and-feel colours and repaints; whatever the dark mode. */
    void appliquerTheme();

    /** The display-refresh step of the timer: repaints the display when its ring counters,
        the LFO phase or a setting it shows moved since the last tick; true when it did. */
    bool rafraichirEcran();

    /** Repaints the footer line; the AUTO button calls it after every click. */
    void repeindrePied();

    /** The processor is being destroyed while the window is still open (a host that
        releases the plug-in before closing its view): stops the timer and drops every
        widget, since each one reads the processor. From then on the window draws its
        backdrop and header only, until the host closes it. */
    void oublierProcesseur();

    /** Lays one row of knobs out at y, centred right of the sound card's divider. */
    void placerRangee (const std::array<IndexBouton, 4>& rangee, int n, int y);

    /** The sound card behind the knobs. */
    void dessinerSectionSon (juce::Graphics& g);

    // What the window hands to the voices and rate knobs.
    /** "TAKES" in Doubler, else "VOICES". */
    juce::String libelleVoix() const;
    /** True while the sync pill shows Sync on. */
    bool synchroActive() const;
    /** While Sync is on, the LFO rate of the pill's division at the tempo the audio thread
        last saw; else empty. */
    juce::String texteRateSynchro() const;

    /** The knob of one index of the table. */
    Bouton* boutonDe (IndexBouton b) const;

    // The widgets, for the window's own parts and the tests; null once the processor went.
    [[nodiscard]] Ecran* ecran() const noexcept { return ecranSon.get(); }
    [[nodiscard]] Modes* modes() const noexcept { return selecteurModes.get(); }
    [[nodiscard]] Synchro* synchro() const noexcept { return piluleSynchro.get(); }
    [[nodiscard]] BoutonAuto* boutonAuto() const noexcept { return boutonReglage.get(); }
    [[nodiscard]] const CacheFond* cacheFond() const noexcept { return fond.get(); }
    [[nodiscard]] CacheFond* cacheFond() noexcept { return fond.get(); }
    [[nodiscard]] const juce::LookAndFeel_V4& apparence() const noexcept { return apparenceFenetre; }
    [[nodiscard]] juce::TooltipWindow& infobulles() noexcept { return infobullesFenetre; }
    /** The dark-mode follower; tests stand in for the system's notice through it. */
    [[nodiscard]] vantrel::theme::Suivi& suiviTheme() noexcept { return suivi; }

    // What the last tick saw.
    [[nodiscard]] int modeSuivi() const noexcept { return dernierMode; }
    [[nodiscard]] double tempoSuivi() const noexcept { return dernierTempo; }
    [[nodiscard]] bool lienSuivi() const noexcept { return dernierRelie; }
    [[nodiscard]] const juce::String& messageAffiche() const noexcept { return messageAuto; }
    /** Ticks since the last dark-mode poll (one every 30). */
    [[nodiscard]] int ticsDepuisSondageTheme() const noexcept { return compteurTheme; }
    [[nodiscard]] juce::Rectangle<int> zoneDuPied() const noexcept { return zonePied; }

private:
    ModulationProcessor& processeur;
    std::unique_ptr<Ecran> ecranSon;
    std::unique_ptr<Modes> selecteurModes;
    std::array<std::unique_ptr<Bouton>, nombreBoutons> boutons;   // by IndexBouton
    std::unique_ptr<Synchro> piluleSynchro;
    std::unique_ptr<BoutonAuto> boutonReglage;
    juce::String messageAuto;
    juce::LookAndFeel_V4 apparenceFenetre;
    juce::TooltipWindow infobullesFenetre;
    bool dernierRelie = false;
    int dernierMode = -1;
    double dernierTempo = -1.0;
    bool dernierSyncActif = false;   // the pill's Sync flag, division and bar length at the last tick
    int derniereNoteSync = 7;
    double dernierTempsParMesure = 4.0;
    juce::Rectangle<int> zoneEntete, zoneModes, zoneEcran, zoneSon, zonePied;
    vantrel::theme::Suivi suivi;
    int compteurTheme = 0;
    std::unique_ptr<CacheFond> fond;
    bool processeurParti = false;   // set by oublierProcesseur: nothing reads the processor again

    void dessinerFond (juce::Graphics& g);
    void dessinerEntete (juce::Graphics& g);
    void dessinerPied (juce::Graphics& g);

    // The link flag and the auto-adjust's status, as the processor publishes them.
    bool lienEtabli() const;
    juce::String copierMessageAuto() const;
    bool autoEnEchec() const;

    // The widgets the layout places; null for those not built.
    juce::Component* bouton (IndexBouton b) const;
    juce::Component* synchroComposant() const;
    juce::Component* boutonAutoComposant() const;
    juce::Component* modesComposant() const;
    juce::Component* ecranComposant() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationEditor)
};
