#pragma once

#include "core/common/FormatsValeurs.h"
#include "core/common/InstantaneParametres.h"
#include "core/common/Mode.h"
#include "core/engine/Rythme.h"
#include "editor/TextesControles.h"

#include <juce_core/juce_core.h>

/** The voices knob's title in a mode (indice (Mode)): "TAKES" in Doubler, else "VOICES". */
[[nodiscard]] inline juce::String titreVoix (int mode)
{
    return mode == indice (Mode::doubler) ? titreVoixDoubler : titreVoixChorus;
}

/** The synced LFO rate of a division (0..10) at a tempo (BPM) and bar length (quarter
    notes), as the rate knob shows it while Sync is on. */
[[nodiscard]] inline juce::String texteRateAuTempo (int note, double tempo, double tempsParMesure)
{
    InstantaneParametres instantane;
    instantane.sync = true;
    instantane.note = note;
    instantane.tempo = tempo;
    return texteFrequence (frequenceLfo (instantane, tempsParMesure));
}
