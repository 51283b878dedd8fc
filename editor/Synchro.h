#pragma once

#include "editor/ModulationEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The tempo-sync pill under the RATE knob: shows whether the LFO follows the host tempo
    and at which division, and opens a menu that turns Sync off or picks a division.
    Bound to "sync" and "note"; each choice is one complete host gesture per parameter.
    Threads: message thread only; the attachments bring other threads' changes over. */
class ModulationEditor::Synchro : public juce::Component,
                                  public juce::SettableTooltipClient
{
public:
    Synchro (juce::RangedAudioParameter& parametreSync, juce::RangedAudioParameter& parametreNote);
    ~Synchro() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The menu: item 1 turns Sync off, items 2 + i choose division i; the current choice
        is ticked. It draws with the pill's look-and-feel, the window's. */
    juce::PopupMenu creerMenu();

    /** The menu's answer r (0 or less: dismissed), for a pill that may be gone by then. */
    static void surChoixMenu (juce::Component::SafePointer<Synchro> pilule, int r);

    /** "SYNC : " then the division or "OFF", then the arrow. */
    juce::String legende() const;

    void surChangementSync (float valeur);
    void surChangementNote (float valeur);

    /** True while the pill shows Sync on. */
    [[nodiscard]] bool estSynchronise() const noexcept { return actif; }
    /** The division the pill shows, 0..10 (kept while Sync is off). */
    [[nodiscard]] int divisionAffichee() const noexcept { return indexNote; }
    /** True while the mouse is over the pill. */
    [[nodiscard]] bool estSurvole() const noexcept { return survol; }

private:
    juce::ParameterAttachment attacheSync;
    juce::ParameterAttachment attacheNote;
    bool actif = false;
    bool survol = false;
    int indexNote = 7;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synchro)
};
