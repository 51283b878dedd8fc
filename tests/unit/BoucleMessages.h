#pragma once

#include <juce_events/juce_events.h>

#include <thread>

namespace juce
{
// The framework's own per-message dispatch (Linux and Windows): runDispatchLoopUntil exists
// only with modal loops, which the plug-in does not enable.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message thread's queue (timers, async calls) for about `ms` milliseconds.
    Call from the message thread, which is the tests' main thread. */
inline void pomperMessages (int ms)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < fin)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
