#include "network/Messages.h"

#include "network/Json.h"

namespace vantrel::reseau
{
juce::var objet (std::initializer_list<Paire> paires)
{
    auto* o = new juce::DynamicObject();
    juce::var resultat (o);
    for (const auto& [cle, valeur] : paires)
        o->setProperty (cle, valeur);
    return resultat;
}

juce::MemoryBlock varVersMessage (const juce::var& message)
{
    const auto texte = texteJson (message);
    return { texte.toRawUTF8(), texte.getNumBytesAsUTF8() };
}

juce::var messageVersVar (const juce::MemoryBlock& message)
{
    const auto* octets = static_cast<const char*> (message.getData());

    // The framework's parser recurses per level and reads past a truncated number, so
    // only text that is already known to be sound JSON reaches it.
    if (! estJsonValide (octets, message.getSize()))
        return {};

    if (const auto lisible = nombresLisibles (octets, message.getSize()))
        return juce::JSON::parse (juce::String::fromUTF8 (lisible->data(), (int) lisible->size()));

    return juce::JSON::parse (juce::String::fromUTF8 (octets, (int) message.getSize()));
}
} // namespace vantrel::reseau
