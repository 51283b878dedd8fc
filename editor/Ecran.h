#pragma once

#include "editor/CourbesEcran.h"
#include "editor/EchelleMouvement.h"
#include "editor/EchellePrises.h"
#include "editor/LecturesStereo.h"
#include "editor/ModulationEditor.h"

#include <vector>

/** One legend item: a coloured square and its text. */
struct ElementLegende
{
    juce::Colour couleur;
    juce::String texte;
};

/** A row of legend items in the box; each item's step is limited to the width left, so the
    row never runs past the box. */
void dessinerLegende (juce::Graphics& g, juce::Rectangle<float> zone, const std::vector<ElementLegende>& elements);

/** The editor's display card: on the left the LFO movement (Chorus, Flanger, Phaser) or the
    takes (Doubler), on the right the stereo image of the output.
    What does not move (card, grids, scales, labels, legend, the curves and the takes'
    targets) is drawn once into a cached layer per size, scale, theme, mode and shown
    settings; a paint copies it and draws only the cursor, the traces, the dots and the
    readouts over it, each only where the region being painted needs it.
    Threads: message thread only. It reads the processor's snapshot, display data and engine
    display values without locks (single writers on the audio thread); a paint may mix two
    blocks, which the next repaint corrects. */
class ModulationEditor::Ecran : public juce::Component,
                                public juce::SettableTooltipClient
{
public:
    explicit Ecran (ModulationProcessor& p);
    ~Ecran() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The window timer's step: compares what it just read with the last tick and repaints
        the parts of the display those changes reach (all of it when a shown setting
        moved). Returns the regions it repainted, none when nothing moved. */
    juce::RectangleList<int> suivre (const InstantaneParametres& s, int32_t indexHistorique, int32_t indexAnneau,
                                     double phase);

    /** A panel's title, above its left end. */
    void dessinerTitre (juce::Graphics& g, const juce::String& texte, juce::Rectangle<float> zone) const;

    /** A panel's information line, above its right end. */
    void dessinerInfo (juce::Graphics& g, const juce::String& texte, juce::Rectangle<float> zone) const;

    /** The curves of the snapshot's mode, for this processor's sample rate and input bus. */
    std::vector<Courbe> construireCourbes (const InstantaneParametres& s) const;

    /** True when the main input bus has two channels or more. */
    bool enStereo() const;

    /** The regions a tick may repaint alone: the left panel's moving part, the goniometer,
        the readouts. */
    juce::Rectangle<int> zoneGaucheMobile() const;
    juce::Rectangle<int> zoneGonio() const;
    juce::Rectangle<int> zoneLectures() const;

    // What the editor's timer saw at its last repaint decision.
    [[nodiscard]] int indexHistoriqueSuivi() const noexcept { return dernierIndexHistorique; }
    [[nodiscard]] int indexAnneauSuivi() const noexcept { return dernierIndexAnneau; }
    [[nodiscard]] double phaseSuivie() const noexcept { return dernierePhase; }

    /** The goniometer's auto-scale as the last paint left it; 0 before the first. */
    [[nodiscard]] float echelleGoniometre() const noexcept { return echelleGonio; }
    /** Starts the auto-scale at one another display reached (its echelleGoniometre()), so a
        display built in its place draws the same dots at its first paint. */
    void reprendreEchelleGoniometre (float echelle) noexcept { echelleGonio = echelle; }

    /** The boxes of the movement (or takes) panel and of the stereo panel, in the display's
        pixels, as the last layout placed them. */
    [[nodiscard]] juce::Rectangle<float> zonePanneauMouvement() const noexcept { return zoneMouvement; }
    [[nodiscard]] juce::Rectangle<float> zonePanneauStereo() const noexcept { return zoneStereo; }

    /** Drops the cached layers (the fixed one and the takes' traces): the next paint draws
        them whole again. */
    void oublierCouches();

private:
    ModulationProcessor& processeur;

    // What the editor's timer saw at its last repaint decision; written by the timer only.
    int dernierIndexHistorique = -1;
    int dernierIndexAnneau = -1;
    double dernierePhase = -1.0;

    float echelleGonio = 0.0f;   // the goniometer's scale, kept from paint to paint
    InstantaneParametres derniersReglages;
    juce::Rectangle<float> zoneMouvement, zoneStereo;

    /** What the cached layer was drawn for; any difference draws it again. */
    struct CleCouche
    {
        int largeur = 0, hauteur = 0;
        float echelle = 0.0f;
        const PaletteTheme* theme = nullptr;
        bool stereo = false;
        double frequence = 0.0, tempsParMesure = 0.0;
        InstantaneParametres reglages;
    };
    juce::Image couche;   // null until the first paint
    CleCouche cleCouche;
    juce::Image couchePrises;   // the takes' traces over zoneGaucheMobile, for cleTraces at compteTraces
    CleCouche cleTraces;
    int32_t compteTraces = 0;

    /** The readouts as the stereo panel shows them. */
    struct Lectures
    {
        Lecture correlation, perte, largeur;
        float xRepere = 0.0f;   // the correlation marker's centre
        int repere = -1;        // the same in 1/256 pixel, for comparing; -1 when silent
    };
    Lectures lecturesCourantes() const;
    static bool memesLectures (const Lectures& a, const Lectures& b);

    CleCouche cleCourante (float echelle, const InstantaneParametres& s) const;
    static bool memeCle (const CleCouche& a, const CleCouche& b);

    // What does not move, into the cached layer.
    void dessinerFixe (juce::Graphics& g, const InstantaneParametres& s) const;
    void dessinerCadre (juce::Graphics& g) const;

    // Movement panel (modes 0 to 2): the curves over two cycles and the live cursor.
    void dessinerEnteteMouvement (juce::Graphics& g, const InstantaneParametres& s,
                                  const std::vector<Courbe>& courbes) const;
    void dessinerGrilleMouvement (juce::Graphics& g, const InstantaneParametres& s,
                                  const EchelleMouvement& echelle) const;
    void dessinerCourbes (juce::Graphics& g, const std::vector<Courbe>& courbes, const EchelleMouvement& echelle) const;
    void dessinerCurseur (juce::Graphics& g, const InstantaneParametres& s) const;

    // Takes panel (mode 3): each take's target and its last six seconds of drift.
    void dessinerEntetePrises (juce::Graphics& g, const InstantaneParametres& s, int n) const;
    void dessinerGrillePrises (juce::Graphics& g, const EchellePrises& echelle) const;
    void dessinerCibles (juce::Graphics& g, const InstantaneParametres& s, int n, const EchellePrises& echelle) const;
    /** The traces through their layer (slid along, or drawn whole), then the hint when no
        take has an entry to show. */
    void peindreTraces (juce::Graphics& g, const InstantaneParametres& s, float echelle);
    /** The traces of the history entries behind `compte` whose pixel column k lies in [k0, k1). */
    void dessinerTraces (juce::Graphics& g, const InstantaneParametres& s, int32_t compte, int k0, int k1) const;
    bool tracesVides (int32_t compte, int n) const;
    void dessinerIndicePrises (juce::Graphics& g) const;

    // Stereo panel: goniometer and readouts; the dots move echelleGonio.
    void dessinerCadreGonio (juce::Graphics& g) const;
    void dessinerEtiquettesLectures (juce::Graphics& g) const;
    void dessinerPointsGonio (juce::Graphics& g, bool visibles);
    void dessinerLectures (juce::Graphics& g, const Lectures& l) const;

    float derniereCrete = 0.0f;   // the goniometer's peak at the last paint
    Lectures lecturesDessinees;   // the readouts at the last paint that drew them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ecran)
};
