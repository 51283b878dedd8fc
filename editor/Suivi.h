#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel::theme
{
/** The system's dark-mode setting as the framework reports it; creates the desktop on
    first use. On Linux the value is the one cached from XSettings notices; where the
    framework has no detection (Windows builds with MinGW) it is always false. */
bool modeSombreActif();

/** Follows the system's dark-mode setting and calls rappel when it changes.
    Registers itself with the desktop on construction and removes itself on destruction.
    Threads: message thread only. */
class Suivi : public juce::DarkModeSettingListener
{
public:
    explicit Suivi (std::function<void (bool)> rappelChangement);
    ~Suivi() override;

    void darkModeSettingChanged() override;

    /** Takes d as the current state: when it differs from the one remembered, stores it
        and calls rappel with it. Used by the framework's notice and by the editor's poll. */
    void constater (bool d);

    [[nodiscard]] bool etatRetenu() const noexcept { return sombre; }

private:
    std::function<void (bool)> rappel;
    bool sombre = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Suivi)
};
} // namespace vantrel::theme
