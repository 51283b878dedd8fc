#pragma once

#include "core/common/TableParametres.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Value-to-text functions of the float parameters (the host shows the unit beside them).
juce::String texteVitesse (float valeur, int longueurMax);
juce::String texteEntier (float valeur, int longueurMax);
juce::String texteReinjection (float valeur, int longueurMax);
juce::String texteDesaccord (float valeur, int longueurMax);
juce::String texteDelai (float valeur, int longueurMax);
juce::String texteCoupeHaut (float valeur, int longueurMax);
juce::String texteCoupeBas (float valeur, int longueurMax);
juce::String texteSortie (float valeur, int longueurMax);

/** Sets a parameter from a plain value as one complete host gesture: clamp to the range,
    snap to its step, normalise, notify the host. An unknown ID does nothing.
    Message thread. */
void reglerValeurPlaine (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur);
