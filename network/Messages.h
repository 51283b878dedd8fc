#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

/** Building, writing and reading the network's messages. Any thread. */
namespace vantrel::reseau
{
/** One member of a message: a key that is never empty, and its value. */
using Paire = std::pair<const char*, juce::var>;

/** A new object with the pairs set in list order, which is the order on the wire.
    A key given twice keeps its first place and takes the later value. */
juce::var objet (std::initializer_list<Paire> paires);

/** The value's one-line JSON text as UTF-8 bytes, without a terminator. */
juce::MemoryBlock varVersMessage (const juce::var& message);

/** The payload read as UTF-8 JSON text; void when it is empty, not UTF-8, not JSON,
    nested too deep, or not an object or an array at the top. */
juce::var messageVersVar (const juce::MemoryBlock& message);
} // namespace vantrel::reseau
