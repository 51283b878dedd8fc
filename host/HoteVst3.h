#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

/** A small VST 3 host: loads a bundle by path through JUCE's hosting code, as a DAW does.
    Everything runs on the calling thread, which must be JUCE's message thread. */
namespace hote
{
/** Starts JUCE for a console program (message thread, X error handlers). */
struct Initialisation
{
    Initialisation();
    ~Initialisation();
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

/** What the host feeds to the plug-in's play head. */
struct Transport
{
    bool actif = false;         // no play head at all when false
    double tempo = 120.0;
    int numerateur = 4, denominateur = 4;
    bool enLecture = true;
    double positionPpq = 0.0;   // at the first sample
};

struct Greffon
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** Loads the bundle at `chemin`; on failure returns no instance and fills `erreur`. */
Greffon charger (const juce::String& chemin, double frequence, int tailleBloc, juce::String& erreur);

/** The hosted parameter with this ID, or null. */
juce::AudioProcessorParameter* parametre (juce::AudioPluginInstance& instance, const juce::String& id);

/** Sets a parameter from a plain value written as text ("2.5", "Phaser", "on"): through the
    plug-in's own text reader, or as an index for a choice given by number. */
bool reglerTexte (juce::AudioPluginInstance& instance, const juce::String& id, const juce::String& texte);

/** The component's state as the host stores it (the raw IComponent stream) and its load. */
juce::MemoryBlock etatComposant (juce::AudioPluginInstance& instance);
bool chargerEtatComposant (juce::AudioPluginInstance& instance, const juce::MemoryBlock& etat);

/** The component class ID as the preset header writes it (32 hex characters). */
juce::String classeComposant (juce::AudioPluginInstance& instance);

/** Renders `entree` through the plug-in in blocks of `tailleBloc`, with an optional play head.
    The plug-in must be prepared for the buffer's channel count. */
juce::AudioBuffer<float> rendre (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& entree,
                                 double frequence, int tailleBloc, const Transport& transport);

/** Plays the demo phrase, looped, through the plug-in for `secondes` in real time, block by
    block with an optional play head, running the message loop between blocks, so that the
    plug-in lives as in a playing host (its loopback link included). */
void jouerEnTempsReel (juce::AudioPluginInstance& instance, double frequence, int tailleBloc,
                       const Transport& transport, double secondes);

/** Runs the callbacks already posted to this thread's message loop. */
void pomperMessages();

/** Sets the main buses to `canaux` (1 or 2) in and out; false when the plug-in refuses. */
bool disposerBus (juce::AudioPluginInstance& instance, int canaux);

bool lireWav (const juce::File& fichier, juce::AudioBuffer<float>& tampon, double& frequence);
bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& tampon, double frequence);

/** A short synthesised phrase: plucked notes over a soft pad, stereo. */
juce::AudioBuffer<float> phraseDemo (double frequence, double secondes);

/** Peak and RMS in dBFS, over all channels. */
struct Niveaux { double creteDb, rmsDb; };
Niveaux mesurer (const juce::AudioBuffer<float>& tampon);
} // namespace hote
