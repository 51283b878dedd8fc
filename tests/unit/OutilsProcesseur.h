#pragma once

#include "core/ModulationProcessor.h"

#include <atomic>

/** The raw (plain) value of parameter `index` of the table: the atomic the processor reads
    in every block, so a test can set a value as the host would between two blocks. */
inline std::atomic<float>& valeurBrute (ModulationProcessor& p, int index)
{
    auto* brut = p.arbreParametres().getRawParameterValue (identifiantsParametres[index]);
    jassert (brut != nullptr);
    return *brut;
}
