#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The fifteen parameter IDs, in the order of the processor's parameters and of
    ModulationProcessor::valeursBrutes. */
inline constexpr const char* identifiantsParametres[] = {
    "mode", "sync", "rate", "note", "depth", "feedback", "voix", "detune",
    "delaiChorus", "delaiDoubler", "largeur", "coupeHaut", "coupeBas", "mix", "sortie"
};
inline constexpr int nombreParametres = 15;

/** Index of each parameter in identifiantsParametres. */
enum IndexParametre : int
{
    pMode, pSync, pRate, pNote, pDepth, pFeedback, pVoix, pDetune,
    pDelaiChorus, pDelaiDoubler, pLargeur, pCoupeHaut, pCoupeBas, pMix, pSortie
};

/** Names of the modes ("mode" 0..3) and of the sync divisions ("note" 0..10). */
inline constexpr const char* nomsModes[] = { "Chorus", "Flanger", "Phaser", "Doubler" };
inline constexpr const char* nomsDivisions[] = { "1/16", "1/8T", "1/8", "1/8D", "1/4T", "1/4",
                                                 "1/4D", "1/2", "1 bar", "2 bars", "4 bars" };

// Value-to-text functions of the float parameters (the host shows the unit beside them).
juce::String texteVitesse (float valeur, int longueurMax);
juce::String texteEntier (float valeur, int longueurMax);
juce::String texteReinjection (float valeur, int longueurMax);
juce::String texteDesaccord (float valeur, int longueurMax);
juce::String texteDelai (float valeur, int longueurMax);
juce::String texteCoupeHaut (float valeur, int longueurMax);
juce::String texteCoupeBas (float valeur, int longueurMax);
juce::String texteSortie (float valeur, int longueurMax);

std::unique_ptr<juce::AudioParameterChoice> creerChoixMode (const juce::ParameterID& id,
                                                            const juce::StringArray& modes, int defaut);
std::unique_ptr<juce::AudioParameterBool> creerBoolSync (const juce::ParameterID& id, bool defaut);
std::unique_ptr<juce::AudioParameterChoice> creerChoixNote (const juce::ParameterID& id,
                                                            const juce::StringArray& divisions);
std::unique_ptr<juce::AudioParameterFloat> creerReel (const juce::ParameterID& id, const juce::String& nom,
                                                      juce::NormalisableRange<float> plage, float defaut,
                                                      const juce::AudioParameterFloatAttributes& attributs);
std::unique_ptr<juce::AudioParameterInt> creerEntierVoix (const juce::ParameterID& id, int minimum);

/** Sets a parameter from a plain value as one complete host gesture: clamp to the range,
    snap to its step, normalise, notify the host. An unknown ID does nothing.
    Message thread. */
void reglerValeurPlaine (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur);
