#pragma once

#include "editor/ModulationEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The four-way mode selector: one cell per mode with a drawn icon, a name and a subtitle.
    Shows the parameter "mode" and sets it on a press, as one complete host gesture.
    Threads: message thread only; the attachment brings other threads' changes over. */
class ModulationEditor::Modes : public juce::Component,
                                public juce::SettableTooltipClient
{
public:
    explicit Modes (juce::RangedAudioParameter& parametreMode);
    ~Modes() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The cell holding a point of the selector's own pixels, or -1 (a gap, outside). */
    int celluleA (juce::Point<float> point) const noexcept;

    /** The attachment's callback: the plain value, rounded half to even, clamped to 0..3. */
    void surChangementMode (float valeur);

    /** The mode the selector shows as chosen, 0..3. */
    [[nodiscard]] int modeAffiche() const noexcept { return modeActif; }
    /** The cell under the mouse, or -1. */
    [[nodiscard]] int celluleSurvolee() const noexcept { return survol; }

private:
    juce::ParameterAttachment attache;
    int modeActif = 0;
    int survol = -1;

    void dessinerIcone (juce::Graphics& g, int mode, float gx, juce::Colour encre1, juce::Colour encre2) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Modes)
};

/** The selector bound to the parameter "mode", showing its current value. */
std::unique_ptr<ModulationEditor::Modes> creerModes (juce::RangedAudioParameter& parametreMode);

/** Width of one cell of a selector w pixels wide: four cells 10 apart. */
[[nodiscard]] inline float largeurCellule (float w) noexcept
{
    return (w - 30.0f) * 0.25f;
}

/** Left edge of cell i. */
[[nodiscard]] inline float debutCellule (float w, int i) noexcept
{
    return (largeurCellule (w) + 10.0f) * (float) i;
}
