#pragma once

#include "editor/ModulationEditor.h"

#include <functional>

/** The AUTO button at the header's right end: starts, stops and undoes the processor's
    auto-adjust, and mirrors its state (label, outline, pulsing light, capture progress).
    paint reads only what the last refresh stored.
    Threads: message thread only; the refresh reads the controller's atomics. */
class ModulationEditor::BoutonAuto : public juce::Component,
                                     public juce::SettableTooltipClient
{
public:
    explicit BoutonAuto (ModulationProcessor& p);
    ~BoutonAuto() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Takes the controller's state and capture progress again; repaints when the label,
        the state or the progress (by more than 0.004) moved, and on every call while the
        adjustment listens or computes (the light pulses). Returns whether it repainted. */
    bool rafraichir();

    /** The look for a pulse f (0..1): what paint draws at this moment. */
    void dessiner (juce::Graphics& g, float f) const;

    /** The capture's progress 0..1, or 0 while the capture has no room. */
    float progression() const;

    /** Called after every click; the window repaints its footer with it. */
    std::function<void()> surClic;

    // What the last refresh stored, as paint draws it.
    [[nodiscard]] const juce::String& libelleActuel() const noexcept { return libelle; }
    /** The controller's state (an EtatAuto) at the last refresh. */
    [[nodiscard]] int etatAffiche() const noexcept { return dernierEtat; }
    [[nodiscard]] float progressionAffichee() const noexcept { return derniereProgression; }
    /** True while the mouse is over the button. */
    [[nodiscard]] bool estSurvole() const noexcept { return survol; }

private:
    ModulationProcessor& processeur;
    juce::String libelle;
    int dernierEtat = 0;
    float derniereProgression = 0.0f;
    bool survol = false;

    juce::String calculerLibelle() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoutonAuto)
};

/** The light's pulse 0..1 for a state at a time in milliseconds: one cycle in 2 pi / 6
    seconds while the adjustment listens or computes, 0 otherwise. */
float pulsationAuto (int etat, double millisecondes);

/** The label of the listening state for a capture progress p (0..1) and whether anything
    was captured yet: the seconds left, rounded up, or the hint to start playback, or the
    computing label once the capture is full. */
juce::String libelleEcoute (float progression, bool dejaCapture);
