#pragma once

#include "core/common/FormatsValeurs.h"
#include "editor/OutilsDessin.h"

#include <juce_core/juce_core.h>

// The footer's texts. The middle dot is U+00B7 with an ordinary space on each side.

/** "tempo 120 BPM", the tempo rounded half to even, or the fallback note when the host
    gives no tempo. */
[[nodiscard]] inline juce::String texteTempo (bool tempoConnu, double tempo)
{
    if (! tempoConnu)
        return "tempo inconnu (120 BPM pour Sync)";
    return "tempo " + texteEntierLarge (tempo) + " BPM";
}

/** What the link to the analyser adds after the tempo text. */
[[nodiscard]] inline juce::String texteLien (bool relie)
{
    return relie ? utf8 (" · relié à Tolmeris") : juce::String();
}

/** The footer line while the auto-adjust has nothing to say. */
[[nodiscard]] inline juce::String ligneLatence (const juce::String& tempo, const juce::String& lien)
{
    return utf8 ("Aucune latence · ") + tempo
           + utf8 (" · le son d'origine n'est jamais retardé ; Mix 0 % : il ressort intact") + lien;
}

/** The prefix of an auto-adjust status, AUTO and two spaces. */
inline constexpr const char* prefixeAuto = "AUTO  ";
