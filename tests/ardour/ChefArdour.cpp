// The Ardour stage's own leader, as the analyser would be: listens on six free loopback ports
// and prints the first ("port: N", for VANTREL_PORT_ESSAI); once an instance has greeted from
// each track named on the command line and the Lua script has written DOSSIER/roule (the
// transport rolling), sends each of them fast "regler" ramps of "mix" for SECONDES, then its
// final value, waits for the instances to report it, and writes DOSSIER/fini: one line per
// track, "PISTE FINALE ENVOYES RAPPORTE" (the Mix the instance last reported, or "aucun").
// Every wait is bounded; the stage also kills it.
// Usage: ChefArdour DOSSIER SECONDES PISTE=FINALE...
#include "network/Chef.h"
#include "network/Messages.h"
#include "tests/PortsLibres.h"

#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace juce
{
// One step of the framework's own loop, as the console host takes it: modal loops, and so
// runDispatchLoopUntil, are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using vantrel::reseau::Chef;

namespace
{
struct Piste
{
    juce::String nom;
    int finale = 0;          // Mix's plain value, 0..100
    int envoyes = 0;
    bool perdue = false;     // a send failed: the link is gone
};

/** Runs the message loop until the condition holds (true) or delaiMs has passed. */
bool attendre (const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        juce::Thread::sleep (1);
    }
}

/** The one Sirvane member that named itself after the track, or null. */
Chef::Client* membreDe (const Chef& chef, const juce::String& piste)
{
    Chef::Client* trouve = nullptr;
    int nombre = 0;
    for (const auto& [client, info] : chef.membres())
        if (info.plugin == "Sirvane" && info.piste == piste)
        {
            trouve = client;
            ++nombre;
        }
    return nombre == 1 ? trouve : nullptr;
}

/** The Mix the member last reported. */
std::optional<double> mixRapporte (const Chef& chef, Chef::Client* client)
{
    const auto it = chef.membres().find (client);
    if (it == chef.membres().end() || ! it->second.parametres.isArray())
        return std::nullopt;
    for (const auto& p : *it->second.parametres.getArray())
        if (p["id"].toString() == "mix")
            return (double) p["brut"];
    return std::nullopt;
}

int executer (const juce::File& dossier, double secondes, std::vector<Piste>& pistes)
{
    const int base = sixPortsLibres();
    Chef chef;
    if (base <= 0 || ! chef.ecouter (base))
    {
        std::cout << "no free ports" << std::endl;
        return 1;
    }
    std::cout << "port: " << base << std::endl;

    std::vector<Chef::Client*> membres (pistes.size(), nullptr);
    const auto tousLies = [&]
    {
        bool tous = true;
        for (size_t k = 0; k < pistes.size(); ++k)
            tous = (membres[k] = membreDe (chef, pistes[k].nom)) != nullptr && tous;
        return tous;
    };
    if (! attendre (tousLies, 60000))
    {
        std::cout << "not every track's instance greeted" << std::endl;
        return 1;
    }
    std::cout << "every track's instance linked" << std::endl;

    const auto roule = dossier.getChildFile ("roule");
    if (! attendre ([&] { return roule.existsAsFile(); }, 60000))
    {
        std::cout << "the transport never rolled" << std::endl;
        return 1;
    }

    const auto regler = [&] (size_t k, int brut)
    {
        auto& p = pistes[k];
        if (p.perdue)
            return;
        // Looked up again: a member that lost its link is gone from the table.
        auto* membre = membreDe (chef, p.nom);
        p.perdue = membre != membres[k]
                   || ! membre->envoyerTrame (vantrel::reseau::varVersMessage (vantrel::reseau::objet (
                          { { "type", "regler" }, { "parametre", "mix" }, { "brut", brut } })));
        if (! p.perdue)
            ++p.envoyes;
    };

    // Triangles between 0 and 100, each track on its own phase, one regler per track every
    // two milliseconds; the message loop runs between them, so that losses are seen.
    const auto fin = juce::Time::getMillisecondCounterHiRes() + secondes * 1000.0;
    for (int pas = 0; juce::Time::getMillisecondCounterHiRes() < fin; ++pas)
    {
        for (size_t k = 0; k < pistes.size(); ++k)
        {
            const int t = (pas * 3 + (int) k * 67) % 200;
            regler (k, t <= 100 ? t : 200 - t);
        }
        attendre ([] { return false; }, 2);
    }
    for (size_t k = 0; k < pistes.size(); ++k)
        regler (k, pistes[k].finale);

    // The member reports its parameters a few times a second once they change.
    attendre ([&]
    {
        for (size_t k = 0; k < pistes.size(); ++k)
            if (! pistes[k].perdue && mixRapporte (chef, membres[k]) != std::optional<double> (pistes[k].finale))
                return false;
        return true;
    }, 10000);

    juce::String texte;
    for (size_t k = 0; k < pistes.size(); ++k)
    {
        const auto mix = membreDe (chef, pistes[k].nom) == membres[k] ? mixRapporte (chef, membres[k]) : std::nullopt;
        texte << pistes[k].nom << " " << pistes[k].finale << " " << pistes[k].envoyes << " "
              << (mix.has_value() ? juce::String (*mix) : juce::String ("aucun")) << "\n";
    }
    std::cout << texte << std::flush;

    // Whole or absent for the script that polls it.
    const auto provisoire = dossier.getChildFile ("fini.part");
    return provisoire.replaceWithText (texte, false, false, "\n") && provisoire.moveFileTo (dossier.getChildFile ("fini")) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<Piste> pistes;
    bool valides = argc >= 4;
    for (int i = 3; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const auto nom = a.upToFirstOccurrenceOf ("=", false, false);
        const auto finale = a.fromFirstOccurrenceOf ("=", false, false);
        valides = valides && nom.isNotEmpty() && finale.isNotEmpty() && finale.containsOnly ("0123456789")
                  && finale.length() <= 3 && finale.getIntValue() <= 100;
        pistes.push_back ({ nom, finale.getIntValue() });
    }
    const auto secondes = argc >= 3 ? juce::String (argv[2]).getDoubleValue() : 0.0;
    if (! valides || secondes <= 0.0 || secondes > 60.0)
    {
        std::cerr << "usage: ChefArdour DOSSIER SECONDES PISTE=FINALE...   (FINALE: Mix 0..100)\n";
        return 2;
    }

    juce::MessageManager::getInstance();
    const auto code = executer (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), secondes, pistes);
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return code;
}
