/*
 * Exposes the processor's parameters to the network member as a list of descriptive objects, and
 * applies the member's requests back onto the parameters as host gestures, from plain or
 * normalised values.
 */
#include "core/Branchement.h"

#include "core/common/Parametres.h"
#include "network/Messages.h"

#include <cmath>

namespace vantrel::reseau
{
juce::var listeParametres (juce::AudioProcessorValueTreeState& arbre)
{
    juce::Array<juce::var> liste;
    for (auto* p : arbre.processor.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (r == nullptr)
            continue;

        const auto valeur = r->getValue();
        const auto& plage = r->getNormalisableRange();
        // The plain value is rebuilt from the normalised one clamped to 0..1, then snapped, so it
        // always lies on the range's legal values.
        const auto brut = plage.snapToLegalValue (plage.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, valeur)));

        auto texte = r->getCurrentValueAsText();
        const auto unite = r->getLabel();
        // The unit is appended only when the text does not already end with it, so "50 %" is not
        // doubled.
        if (unite.isNotEmpty() && ! texte.endsWith (unite))
            texte << " " << unite;

        liste.add (objet ({ { "id", r->getParameterID() },
                            { "nom", r->getName (40) },
                            { "valeur", (double) valeur },
                            { "brut", (double) brut },
                            { "texte", texte },
                            { "pas", r->getNumSteps() } }));
    }
    return liste;
}

void reglerBrut (juce::AudioProcessorValueTreeState& arbre, const juce::String& parametre, float brut)
{
    // A NaN plain value becomes 0 before it reaches reglerValeurPlaine.
    reglerValeurPlaine (arbre, parametre, std::isnan (brut) ? 0.0f : brut);
}

void reglerNormalise (juce::AudioProcessorValueTreeState& arbre, const juce::String& parametre, float valeur)
{
    auto* p = arbre.getParameter (parametre);
    if (p == nullptr)
        return;

    // The begin and end calls around the set make the host record each request as a single
    // automation gesture.
    p->beginChangeGesture();
    p->setValueNotifyingHost (std::isnan (valeur) ? 0.0f : juce::jlimit (0.0f, 1.0f, valeur));
    p->endChangeGesture();
}

void brancherMembre (Membre& membre, juce::AudioProcessorValueTreeState& arbre)
{
    // The callbacks capture the tree's address rather than a copy, which is why the tree must
    // outlive the member.
    auto* a = &arbre;
    RappelsMembre rappels;
    rappels.lireParametres = [a] { return listeParametres (*a); };
    rappels.surRegler = [a] (const juce::String& id, float valeur) { reglerNormalise (*a, id, valeur); };
    rappels.surReglerBrut = [a] (const juce::String& id, float brut) { reglerBrut (*a, id, brut); };

    membre.demarrer (std::move (rappels), juce::PluginHostType().getHostDescription());
}
} // namespace vantrel::reseau
