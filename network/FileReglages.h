#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <deque>
#include <optional>

namespace vantrel::reseau
{
/** The leader's settings ("regler") waiting for the message thread, oldest first, at most
    `capacite` of them. While there is room each setting keeps its own place, so that each
    becomes a gesture of its own, in the order received. Once full, a setting of a parameter
    that already waits takes the place of that parameter's newest waiting setting (the last
    value of each parameter is always kept, and the file stops growing); one of a parameter
    that does not wait is refused, and its sender must offer it again later.
    Not thread-safe: its owner guards it. */
class FileReglages
{
public:
    static constexpr size_t capacite = 1024;

    struct Reglage
    {
        juce::String parametre;
        float valeur = 0.0f;
        bool brut = false;   // a plain value in the parameter's unit, else normalised
    };

    /** Takes the setting; false when the file is full and its parameter does not wait. */
    bool ajouter (Reglage reglage);

    /** The oldest setting, taken out of the file; nothing when the file is empty. */
    std::optional<Reglage> prendre();

    void vider() noexcept { entrees.clear(); }
    [[nodiscard]] size_t taille() const noexcept { return entrees.size(); }

private:
    std::deque<Reglage> entrees;
};
} // namespace vantrel::reseau
