#pragma once

#include "network/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The glue between the network member and the processor's parameters. */
namespace vantrel::reseau
{
/** One object per ranged parameter of the processor, in its order: "id", "nom" (40
    characters at most), "valeur" (normalised), "brut" (plain, snapped), "texte" (with its
    label unless empty or already there) and "pas". Any thread (thread-safe accessors). */
juce::var listeParametres (juce::AudioProcessorValueTreeState& arbre);

/** Sets a parameter from a plain value as one host gesture; an unknown ID does nothing.
    Message thread. */
void reglerBrut (juce::AudioProcessorValueTreeState& arbre, const juce::String& parametre, float brut);

/** Sets a parameter from a normalised value clamped to 0..1 as one host gesture; an
    unknown ID does nothing. Message thread. */
void reglerNormalise (juce::AudioProcessorValueTreeState& arbre, const juce::String& parametre, float valeur);

/** Installs the member's callbacks on the parameter tree, records the host's description
    and starts the member thread at low priority. The tree must outlive the member. */
void brancherMembre (Membre& membre, juce::AudioProcessorValueTreeState& arbre);
} // namespace vantrel::reseau
