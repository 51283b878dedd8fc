#include "core/common/Parametres.h"

#include <cstdio>

namespace
{
juce::String avecDecimales (float valeur, int decimales)
{
    return juce::String ((double) valeur, decimales);
}

// Six significant digits, no trailing zeros ("12", "12.3"), whatever the C locale says.
juce::String formeGenerale (float valeur)
{
    char tampon[32];
    std::snprintf (tampon, sizeof (tampon), "%g", (double) valeur);
    return juce::String (tampon).replaceCharacter (',', '.');
}
} // namespace

juce::String texteVitesse (float valeur, int)
{
    return avecDecimales (valeur, valeur < 1.0f ? 2 : 1);
}

juce::String texteEntier (float valeur, int)
{
    return juce::String (juce::roundToInt (valeur));
}

juce::String texteReinjection (float valeur, int)
{
    const auto n = juce::roundToInt (valeur);
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}

juce::String texteDesaccord (float valeur, int)
{
    return valeur < 10.0f ? avecDecimales (valeur, 1) : formeGenerale (valeur);
}

juce::String texteDelai (float valeur, int)
{
    return avecDecimales (valeur, 1);
}

juce::String texteCoupeHaut (float valeur, int)
{
    return valeur >= 19999.5f ? juce::String ("Off") : juce::String (juce::roundToInt (valeur));
}

juce::String texteCoupeBas (float valeur, int)
{
    return juce::String (juce::roundToInt (valeur));
}

juce::String texteSortie (float valeur, int)
{
    const auto texte = avecDecimales (valeur, 1);
    return valeur > 0.04f ? "+" + texte : texte;
}

void reglerValeurPlaine (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur)
{
    auto* parametre = arbre.getParameter (id);
    if (parametre == nullptr)
        return;

    const auto& plage = parametre->getNormalisableRange();
    parametre->beginChangeGesture();
    const auto borne = valeur < plage.start ? plage.start : juce::jmin (valeur, plage.end);
    parametre->setValueNotifyingHost (plage.convertTo0to1 (plage.snapToLegalValue (borne)));
    parametre->endChangeGesture();
}
