#include "network/FileEnvoi.h"

#include <array>
#include <iterator>

namespace vantrel::reseau
{
namespace
{
/** suivant with, for each peak, the larger of its own and jete's; a copy, so that the
    message its sender gave stays as it was. */
juce::var garderCretes (const juce::var& jete, const juce::var& suivant)
{
    auto resultat = suivant.clone();
    for (const auto* cle : { "entree", "sortie" })
    {
        const juce::Identifier nom (cle);
        if (jete.hasProperty (nom) && resultat.hasProperty (nom) && (double) jete[nom] > (double) resultat[nom])
            resultat.getDynamicObject()->setProperty (nom, jete[nom]);
    }
    return resultat;
}
} // namespace

FileEnvoi::Genre FileEnvoi::genreDe (const juce::var& message)
{
    const auto type = message["type"].toString();
    if (type == "bonjour")
        return Genre::salut;
    if (type == "piste")
        return Genre::piste;
    if (type == "parametres")
        return Genre::parametres;
    if (type == "mesures")
        return Genre::mesures;
    return Genre::autre;
}

void FileEnvoi::ajouter (juce::var message)
{
    const auto genre = genreDe (message);
    entrees.push_back ({ std::move (message), genre });
    if (entrees.size() > capacite)
        faireDeLaPlace();
}

std::optional<juce::var> FileEnvoi::prendre()
{
    if (entrees.empty())
        return std::nullopt;

    auto message = std::move (entrees.front().message);
    entrees.pop_front();
    return message;
}

void FileEnvoi::faireDeLaPlace()
{
    std::array<size_t, 5> dernier {};
    for (size_t i = 0; i < entrees.size(); ++i)
        dernier[(size_t) entrees[i].genre] = i;

    const auto perime = [&] (size_t i) { return i < dernier[(size_t) entrees[i].genre]; };
    const auto superflue = [&] (size_t i)
    {
        const auto g = entrees[i].genre;
        return g == Genre::autre || ((g == Genre::mesures || g == Genre::parametres) && perime (i));
    };

    for (const bool pisteAussi : { false, true })
    {
        for (size_t i = 0; i < entrees.size(); ++i)
        {
            if (superflue (i) || (pisteAussi && entrees[i].genre == Genre::piste && perime (i)))
            {
                jeter (i);
                return;
            }
        }
    }
}

void FileEnvoi::jeter (size_t i)
{
    // Each "mesures" covers the period since the one before it, so the next one takes this
    // one's peaks.
    if (entrees[i].genre == Genre::mesures)
    {
        for (auto j = i + 1; j < entrees.size(); ++j)
        {
            if (entrees[j].genre == Genre::mesures)
            {
                entrees[j].message = garderCretes (entrees[i].message, entrees[j].message);
                break;
            }
        }
    }
    entrees.erase (entrees.begin() + (std::ptrdiff_t) i);
}
} // namespace vantrel::reseau
