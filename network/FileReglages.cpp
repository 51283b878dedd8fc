#include "network/FileReglages.h"

namespace vantrel::reseau
{
bool FileReglages::ajouter (Reglage reglage)
{
    if (entrees.size() < capacite)
    {
        entrees.push_back (std::move (reglage));
        return true;
    }

    // Newest first: a flood cycles through a few parameters, each found near the end.
    for (auto i = entrees.rbegin(); i != entrees.rend(); ++i)
    {
        if (i->parametre == reglage.parametre)
        {
            *i = std::move (reglage);
            return true;
        }
    }
    return false;
}

std::optional<FileReglages::Reglage> FileReglages::prendre()
{
    if (entrees.empty())
        return std::nullopt;

    auto reglage = std::move (entrees.front());
    entrees.pop_front();
    return reglage;
}
} // namespace vantrel::reseau
