#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <deque>
#include <optional>

namespace vantrel::reseau
{
/** The messages waiting to go out on one link, oldest first, at most `capacite` of them.
    A message added to a full file makes room by dropping the oldest of, in turn:
    - a "mesures" or "parametres" that a newer one of its kind follows (each carries the
      whole state, so the newest says all), or a message of a type the member never sends;
    - failing those, a "piste" that a newer "piste" follows (the leader keeps the latest
      name only); only a file holding little else than renames comes to this.
    Every "bonjour" stays, and so do the newest "piste", "parametres" and "mesures".
    A dropped "mesures" leaves its peaks ("entree" and "sortie") in the next "mesures",
    which keeps the larger of each, so that no period's peak is lost.
    Not thread-safe: its owner guards it. */
class FileEnvoi
{
public:
    static constexpr size_t capacite = 16;

    void ajouter (juce::var message);

    /** The oldest message, taken out of the file; nothing when the file is empty. */
    std::optional<juce::var> prendre();

    void vider() noexcept { entrees.clear(); }
    [[nodiscard]] size_t taille() const noexcept { return entrees.size(); }

private:
    enum class Genre
    {
        salut,
        piste,
        parametres,
        mesures,
        autre
    };

    struct Entree
    {
        juce::var message;
        Genre genre;
    };

    [[nodiscard]] static Genre genreDe (const juce::var& message);
    void faireDeLaPlace();
    void jeter (size_t i);

    std::deque<Entree> entrees;
};
} // namespace vantrel::reseau
