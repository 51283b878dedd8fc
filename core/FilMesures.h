#pragma once

#include "core/ModulationProcessor.h"

/** The metering publisher "Sirvane mesures": every 300 ms takes and zeroes the two peak
    maxima and, while the member is linked and sound reached the input within the last
    1000 ms, sends one "mesures" message through Membre::envoyer.
    Threads: run() on its own low-priority thread; it reads the processor's atomics
    without locks and takes no lock of its own. Started by the processor's constructor,
    stopped first by its destructor. */
class ModulationProcessor::FilMesures : public juce::Thread
{
public:
    explicit FilMesures (ModulationProcessor& proprietaire);

    void run() override;

private:
    ModulationProcessor& processeur;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilMesures)
};
