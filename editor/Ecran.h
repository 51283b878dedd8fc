#pragma once

#include "editor/CourbesEcran.h"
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

    /** A panel's title, above its left end. */
    void dessinerTitre (juce::Graphics& g, const juce::String& texte, juce::Rectangle<float> zone) const;

    /** A panel's information line, above its right end. */
    void dessinerInfo (juce::Graphics& g, const juce::String& texte, juce::Rectangle<float> zone) const;

    /** The curves of the snapshot's mode, for this processor's sample rate and input bus. */
    std::vector<Courbe> construireCourbes (const InstantaneParametres& s) const;

    /** The left panel in modes 0 to 2: the curves over two cycles and the live cursor. */
    void dessinerMouvement (juce::Graphics& g, const InstantaneParametres& s);

    /** The left panel in mode 3: each take's target and its last six seconds of drift. */
    void dessinerPrises (juce::Graphics& g, const InstantaneParametres& s);

    /** The right panel: goniometer and readouts; moves echelleGonio. */
    void dessinerStereo (juce::Graphics& g);

    /** True when the main input bus has two channels or more. */
    bool enStereo() const;

    ModulationProcessor& processeur;

    // What the editor's timer saw at its last repaint decision; written by the timer only.
    int dernierIndexHistorique = -1;
    int dernierIndexAnneau = -1;
    double dernierePhase = -1.0;

    float echelleGonio = 0.0f;   // the goniometer's scale, kept from paint to paint
    InstantaneParametres derniersReglages;
    juce::Rectangle<float> zoneMouvement, zoneStereo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ecran)
};
