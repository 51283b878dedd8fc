#pragma once

#include "editor/ModulationEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>

/** The rotary knob: paints the whole knob (title, arc, ticks, end labels, body, pointer,
    value text, sub-title) around an invisible child slider that takes the drags and is
    bound to one parameter. Large (the MIX knob, 226 x 236) or small (160 x 128).
    Threads: message thread only. */
class ModulationEditor::Bouton : public juce::Component,
                                 public juce::SettableTooltipClient
{
public:
    /** Texts are UTF-8; a null text is empty. The parameter ID must name a parameter of
        the tree, and the formatter (plain value to value text) must be callable. */
    Bouton (juce::AudioProcessorValueTreeState& arbre, const juce::String& identifiant, const char* titreBouton,
            bool grandBouton, std::function<juce::String (double)> formateur, const char* debut, const char* fin,
            const char* sousTitreBouton = nullptr);
    ~Bouton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Also given to the slider: the knob takes no mouse events, so the framework's
        tooltip window finds the slider under the mouse, never the knob. */
    void setTooltip (const juce::String& texte) override;

    /** When set and true, the knob is drawn dimmed (it still turns). */
    std::function<bool()> estInactif;
    /** When set and not empty, replaces the formatted value. */
    std::function<juce::String()> texteValeurImpose;
    /** When set, replaces the title. */
    std::function<juce::String()> titreImpose;

    /** The title and the value text as the next paint draws them. */
    juce::String titreAffiche() const;
    juce::String texteValeurAffiche() const;
    bool inactif() const;

    /** The invisible slider that takes the drags, as the knob set it up. */
    [[nodiscard]] const juce::Slider& curseurSaisie() const noexcept { return curseur; }
    /** The title given at construction, drawn unless titreImpose replaces it. */
    [[nodiscard]] const juce::String& titreDeBase() const noexcept { return titre; }
    /** The labels at the start and at the end of the sweep. */
    [[nodiscard]] const juce::String& libelleDebut() const noexcept { return texteMin; }
    [[nodiscard]] const juce::String& libelleFin() const noexcept { return texteMax; }
    /** The line under the value; empty for none. */
    [[nodiscard]] const juce::String& sousTitreAffiche() const noexcept { return sousTitre; }
    /** True for the large geometry (226 x 236), false for the small one (160 x 128). */
    [[nodiscard]] bool estGrand() const noexcept { return grand; }

private:
    void surChangementValeur();

    juce::Slider curseur;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attache;
    juce::String titre, texteMin, texteMax, sousTitre;
    bool grand = false;
    std::function<juce::String (double)> formatValeur;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bouton)
};

/** The angle of a proportion 0..1 of the knob's 270-degree sweep, radians clockwise from
    12 o'clock, in single precision. */
[[nodiscard]] inline float angleBouton (float proportion) noexcept
{
    return proportion * 4.712388f - 2.356194f;
}

/** True when the angle is at the start of the sweep (no value arc, dimmed pointer). */
[[nodiscard]] inline bool auMinimum (float angle) noexcept
{
    return std::abs (angle + 2.356194f) < 0.01f;
}
