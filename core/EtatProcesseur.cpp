// Saved state: the parameter tree as one line of XML in the framework's binary wrapper.
#include "core/ModulationProcessor.h"

#include "core/TexteEtat.h"
#include "core/common/Parametres.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ModulationProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState flushes the parameters into the tree under the tree's own lock.
    const auto copie = arbre.copyState();
    destination.reset();
    if (! copie.isValid())
        return;
    if (const auto xml = copie.createXml())
        copyXmlToBinary (*xml, destination);
}

namespace
{
// The text that getXmlFromBinary would parse passes the strict reading first: the framework's
// parser does not survive every damaged or hostile state.
bool texteSain (const void* donnees, int taille)
{
    constexpr juce::uint32 magie = 0x21324356;   // copyXmlToBinary's
    if (donnees == nullptr || taille <= 8 || juce::ByteOrder::littleEndianInt (donnees) != magie)
        return false;
    const auto longueur = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (donnees, 4));
    if (longueur <= 0)
        return false;
    const auto* texte = static_cast<const char*> (donnees) + 8;
    const auto disponible = (std::size_t) juce::jmin (taille - 8, longueur);
    const auto* zero = static_cast<const char*> (std::memchr (texte, 0, disponible));
    return texteEtatSain (texte, zero != nullptr ? (std::size_t) (zero - texte) : disponible);
}
// The framework's number reader accumulates an exponent in an int: past nine digits it
// overflows (undefined behaviour). Such a value reads as no number.
bool exposantDemesure (const juce::String& texte)
{
    for (auto p = texte.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != 'e' && *p != 'E')
            continue;
        auto q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        while (*q == '0')
            ++q;
        int chiffres = 0;
        for (; q.isDigit(); ++q)
            if (++chiffres > 6)
                return true;
    }
    return false;
}
} // namespace

void ModulationProcessor::setStateInformation (const void* donnees, int taille)
{
    if (! texteSain (donnees, taille))
        return;

    const auto xml = getXmlFromBinary (donnees, taille);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (arbre.state.getType().toString()))
        return;

    auto etat = juce::ValueTree::fromXml (*xml);
    if (! etat.isValid())
        return;

    // A PARAM without "value", and a parameter without a PARAM, keep the current value:
    // the framework's tree would set them to their defaults.
    const juce::Identifier idParam ("PARAM"), idId ("id"), idValeur ("value");
    std::vector<juce::String> absents;
    for (const auto* id : identifiantsParametres)
        absents.emplace_back (id);
    std::sort (absents.begin(), absents.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (auto enfant : etat)
    {
        if (! enfant.hasType (idParam))
            continue;
        const auto id = enfant.getProperty (idId).toString();
        auto* brut = arbre.getRawParameterValue (id);
        if (brut == nullptr)
            continue;
        absents.erase (std::remove (absents.begin(), absents.end(), id), absents.end());
        // A NaN (the framework reads "nan" as one) carries no value: keep the current one.
        // Infinities are clamped by the parameter as any value out of range is.
        if (! enfant.hasProperty (idValeur) || exposantDemesure (enfant.getProperty (idValeur).toString())
            || std::isnan ((float) enfant.getProperty (idValeur)))
            enfant.setProperty (idValeur, (double) brut->load(), nullptr);
    }

    for (const auto& id : absents)
    {
        juce::ValueTree enfant (idParam);
        enfant.setProperty (idId, id, nullptr);
        enfant.setProperty (idValeur, (double) arbre.getRawParameterValue (id)->load(), nullptr);
        etat.appendChild (enfant, nullptr);
    }

    arbre.replaceState (etat);
}
