// Saved state: the parameter tree as one line of XML in the framework's binary wrapper.
#include "core/ModulationProcessor.h"

#include "core/TexteEtat.h"
#include "core/common/Parametres.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier idParam ("PARAM"), idId ("id"), idValeur ("value");

// Index in the table of the parameter that `id` names, or -1.
int indexParametre (const juce::var& id)
{
    const auto texte = id.toString();
    for (int i = 0; i < nombreParametres; ++i)
        if (texte == identifiantsParametres[i])
            return i;
    return -1;
}

// Table indexes in ascending byte order of their IDs, the order of a tree the plug-in builds.
const std::array<int, nombreParametres>& indexCroissants()
{
    static const auto ordre = []
    {
        std::array<int, nombreParametres> o {};
        for (int i = 0; i < nombreParametres; ++i)
            o[(size_t) i] = i;
        std::sort (o.begin(), o.end(),
                   [] (int a, int b) { return std::strcmp (identifiantsParametres[a], identifiantsParametres[b]) < 0; });
        return o;
    }();
    return ordre;
}

// The element a tree the plug-in builds holds for one parameter.
juce::ValueTree enfantParametre (int i, const juce::var& valeur)
{
    juce::ValueTree enfant (idParam);
    enfant.setProperty (idId, identifiantsParametres[i], nullptr);
    enfant.setProperty (idValeur, valeur, nullptr);
    return enfant;
}
} // namespace

void ModulationProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState flushes the parameters into the tree under the tree's own lock.
    const auto copie = arbre.copyState();
    destination.reset();
    if (! copie.isValid())
        return;

    // One PARAM per parameter, where the last child naming it stands (the one the tree binds),
    // with the parameter's own value. A loaded text may be one the parameter clamped, and
    // whatever else a load carried could grow the save beyond what a load accepts.
    bool vu[nombreParametres] {};
    std::vector<int> ordre;
    for (int k = copie.getNumChildren(); --k >= 0;)
    {
        const auto i = indexParametre (copie.getChild (k).getProperty (idId));
        if (i >= 0 && ! vu[i])
        {
            vu[i] = true;
            ordre.insert (ordre.begin(), i);
        }
    }
    for (const auto i : indexCroissants())
        if (! vu[i])
            ordre.push_back (i);

    juce::ValueTree sauve (copie.getType());
    for (const auto i : ordre)
        sauve.appendChild (enfantParametre (i, (double) valeursBrutes[(size_t) i]->load()), nullptr);
    if (const auto xml = sauve.createXml())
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
} // namespace

void ModulationProcessor::setStateInformation (const void* donnees, int taille)
{
    chargerEtat (donnees, taille);
}

bool ModulationProcessor::chargerEtat (const void* donnees, int taille)
{
    if (! texteSain (donnees, taille))
        return false;

    const auto xml = getXmlFromBinary (donnees, taille);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (arbre.state.getType().toString()))
        return false;

    auto etat = juce::ValueTree::fromXml (*xml);
    if (! etat.isValid())
        return false;

    // The tree applies, in order, every child that names a parameter, whatever its tag. One
    // without a value it can use (none, NaN, an exponent that would overflow the framework's
    // number reader) takes the value the parameter holds at that point, so it changes nothing:
    // the tree would set the default, or NaN. Infinities are clamped as any value out of range.
    juce::var courantes[nombreParametres];
    bool presents[nombreParametres] {};
    for (int i = 0; i < nombreParametres; ++i)
        courantes[i] = (double) valeursBrutes[(size_t) i]->load();

    for (auto enfant : etat)
    {
        const auto i = indexParametre (enfant.getProperty (idId));
        if (i < 0)
            continue;
        presents[i] = true;
        const auto* valeur = enfant.getPropertyPointer (idValeur);
        if (valeur == nullptr || exposantDemesure (valeur->toString()) || std::isnan ((float) *valeur))
            enfant.setProperty (idValeur, courantes[i], nullptr);
        else
            courantes[i] = *valeur;
    }

    // A parameter without a child keeps its value too.
    for (const auto i : indexCroissants())
        if (! presents[i])
            etat.appendChild (enfantParametre (i, courantes[i]), nullptr);

    arbre.replaceState (etat);
    return true;
}
