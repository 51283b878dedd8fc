#include "editor/Suivi.h"

namespace vantrel::theme
{
bool modeSombreActif()
{
    return juce::Desktop::getInstance().isDarkModeActive();
}

Suivi::Suivi (std::function<void (bool)> rappelChangement)
    : rappel (std::move (rappelChangement)),
      sombre (modeSombreActif())
{
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
}

void Suivi::darkModeSettingChanged()
{
    constater (modeSombreActif());
}

void Suivi::constater (bool d)
{
    if (d == sombre)
        return;

    sombre = d;
    if (rappel)
        rappel (d);
}
} // namespace vantrel::theme
