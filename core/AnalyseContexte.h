#pragma once

#include "autoadjust/Auto.h"

class ModulationProcessor;

namespace vantrel::autoreglage
{
/** The processor's analysis: `analyser` with the host's bar length and tempo (0 when the
    host gave none) and a copy of the member's track name. The worker. */
[[nodiscard]] Resultat analyserAvecContexte (ModulationProcessor& processeur, const juce::AudioBuffer<float>& enregistrement,
                                             double frequence);
} // namespace vantrel::autoreglage
