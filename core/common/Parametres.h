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

/** The text-to-value function of the float parameters: the framework's default reading of
    a host's typed text (the number at the start, 0 when there is none), without the overflow
    of its exponent on seven digits or more. Any thread. */
float reelDepuisTexte (const juce::String& texte);

/** True when an exponent in `texte` has more than six significant digits: the framework's
    number reader accumulates an exponent in an int, which past nine digits overflows
    (undefined behaviour). */
[[nodiscard]] bool exposantDemesure (const juce::String& texte);

/** Sets a parameter from a plain value as one complete host gesture: clamp to the range,
    snap to its step, normalise, notify the host. An unknown ID does nothing.
    Message thread. */
void reglerValeurPlaine (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur);
