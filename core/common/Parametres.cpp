#include "core/common/Parametres.h"

#include <cstdio>
#include <optional>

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

// After an "e": the end of its exponent (sign, zeros, digits) when that exponent has more
// than six significant digits, else nothing. The framework's reader would overflow on it.
std::optional<juce::String::CharPointerType> finExposantDemesure (juce::String::CharPointerType p) noexcept
{
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;
    int chiffres = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        ++chiffres;
    if (chiffres > 6)
        return p;
    return std::nullopt;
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

bool exposantDemesure (const juce::String& texte)
{
    for (auto p = texte.getCharPointer(); ! p.isEmpty(); ++p)
        if ((*p == 'e' || *p == 'E') && finExposantDemesure (p + 1))
            return true;
    return false;
}

float reelDepuisTexte (const juce::String& texte)
{
    if (! exposantDemesure (texte))
        return texte.getFloatValue();

    // Any exponent of seven digits or more over- or underflows a double as this one does, so
    // the framework reads the same infinity or zero from it.
    juce::String borne;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        borne += c;
        if (c != 'e' && c != 'E')
            continue;
        if (const auto fin = finExposantDemesure (p))
        {
            if (*p == '+' || *p == '-')
                borne += *p;
            borne += "999999";
            p = *fin;
        }
    }
    return borne.getFloatValue();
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
