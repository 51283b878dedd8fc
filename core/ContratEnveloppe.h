#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the project's VST 3 wrapper asks of the processor beyond the framework's
    AudioProcessor, whose state load answers nothing and whose track properties give an empty
    name when the host gave none. The wrapper finds it by dynamic_cast. */
class ContratEnveloppe
{
public:
    virtual ~ContratEnveloppe() = default;

    /** The highest sample rate played, in Hz: the wrapper refuses a set-up above it, where the
        delay lines and the capture would take gigabytes. */
    static constexpr double frequenceMaximale = 768000.0;

    /** The lowest sample rate played, in Hz: the wrapper refuses a positive set-up below it (a
        tiny rate made the LFO's step per sample infinite). 8 kHz, the lowest rate in use, plays. */
    static constexpr double frequenceMinimale = 8000.0;

    /** Loads a saved state as setStateInformation does; false when it was refused whole and
        nothing changed. Host control thread. */
    virtual bool chargerEtat (const void* donnees, int taille) = 0;

    /** The host's track properties; `nomDonne` when they carry a name, an empty one included.
        Message thread. */
    virtual void definirProprietesPiste (const juce::AudioProcessor::TrackProperties& proprietes, bool nomDonne) = 0;
};
