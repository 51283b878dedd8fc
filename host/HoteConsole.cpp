// Console VST 3 host: describes the bundle, renders audio through it, saves and loads state.
#include "HoteVst3.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage:\n"
                 "  HoteConsole infos BUNDLE\n"
                 "  HoteConsole demo BUNDLE OUT.wav [options]\n"
                 "  HoteConsole rendre BUNDLE IN.wav OUT.wav [options]\n"
                 "  HoteConsole jouer BUNDLE SECONDS [options]   (real time, message loop running)\n"
                 "options: --frequence HZ --bloc N --canaux 1|2 --regler ID=VALEUR (repeatable)\n"
                 "         --tempo BPM --mesure N/D --ppq P --arret (transport stopped)\n"
                 "         --etat-entree FILE --etat-sortie FILE\n";
    return 2;
}

void afficherInfos (hote::Greffon& g)
{
    const auto& d = g.description;
    std::cout << "name: " << d.name << "\nvendor: " << d.manufacturerName << "\ncategory: " << d.category
              << "\nversion: " << d.version << "\nuid: " << juce::String::toHexString (d.uniqueId)
              << "\nclass: " << hote::classeComposant (*g.instance)
              << "\ninputs: " << g.instance->getTotalNumInputChannels()
              << " outputs: " << g.instance->getTotalNumOutputChannels() << "\n";
    for (auto* p : g.instance->getParameters())
    {
        const auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        std::cout << "param " << (h != nullptr ? h->getParameterID() : juce::String())
                  << " | " << p->getName (64) << " | default " << p->getDefaultValue()
                  << " | text " << p->getCurrentValueAsText() << " | label " << p->getLabel()
                  << " | steps " << p->getNumSteps() << "\n";
    }
}
/** What follows the command and the bundle on the command line. */
struct Options
{
    juce::StringArray positionnels;
    double frequence = 48000.0;
    bool frequenceDonnee = false;
    int bloc = 512, canaux = 2;
    hote::Transport transport;
    juce::StringArray ordreReglages;
    juce::File etatEntree, etatSortie;
};

juce::File fichier (const juce::String& chemin)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (chemin);
}

/** Reads the options from argv[3] on; false for an option this host does not know. */
bool lireOptions (int argc, char** argv, Options& o)
{
    for (int i = 3; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const auto suivant = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (a == "--frequence") { o.frequence = suivant().getDoubleValue(); o.frequenceDonnee = true; }
        else if (a == "--bloc") o.bloc = juce::jmax (1, suivant().getIntValue());
        else if (a == "--canaux") o.canaux = juce::jlimit (1, 2, suivant().getIntValue());
        else if (a == "--regler") { const auto r = suivant(); o.ordreReglages.add (r); }
        else if (a == "--tempo") { o.transport.actif = true; o.transport.tempo = suivant().getDoubleValue(); }
        else if (a == "--mesure")
        {
            o.transport.actif = true;
            const auto m = suivant();
            o.transport.numerateur = m.upToFirstOccurrenceOf ("/", false, false).getIntValue();
            o.transport.denominateur = m.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        }
        else if (a == "--ppq") { o.transport.actif = true; o.transport.positionPpq = suivant().getDoubleValue(); }
        else if (a == "--arret") { o.transport.actif = true; o.transport.enLecture = false; }
        else if (a == "--etat-entree") o.etatEntree = fichier (suivant());
        else if (a == "--etat-sortie") o.etatSortie = fichier (suivant());
        else if (a.startsWith ("--")) return false;
        else o.positionnels.add (a);
    }
    return true;
}

/** The bundle loaded at the options' rate and block size; says why on failure (no instance). */
hote::Greffon chargerGreffon (const juce::String& bundle, const Options& o)
{
    juce::String erreur;
    auto g = hote::charger (bundle, o.frequence, o.bloc, erreur);
    if (g.instance == nullptr)
        std::cerr << "cannot load " << bundle << ": " << erreur << "\n";
    return g;
}

/** Before a run: the buses, the state to load and the settings, in that order; says what
    failed. */
bool preparerGreffon (hote::Greffon& g, const Options& o)
{
    if (! hote::disposerBus (*g.instance, o.canaux))
    {
        std::cerr << "the plug-in refuses " << o.canaux << " channel(s)\n";
        return false;
    }

    if (o.etatEntree != juce::File())
    {
        juce::MemoryBlock etat;
        if (! o.etatEntree.loadFileAsData (etat) || ! hote::chargerEtatComposant (*g.instance, etat))
        {
            std::cerr << "cannot load state from " << o.etatEntree.getFullPathName() << "\n";
            return false;
        }
    }

    for (const auto& r : o.ordreReglages)
    {
        const auto id = r.upToFirstOccurrenceOf ("=", false, false);
        if (! hote::reglerTexte (*g.instance, id, r.fromFirstOccurrenceOf ("=", false, false)))
        {
            std::cerr << "no parameter " << id << "\n";
            return false;
        }
    }
    return true;
}

/** After a run: the state written where --etat-sortie says, if it says. */
bool ecrireEtat (hote::Greffon& g, const Options& o)
{
    const auto etat = hote::etatComposant (*g.instance);
    if (o.etatSortie == juce::File() || o.etatSortie.replaceWithData (etat.getData(), etat.getSize()))
        return true;
    std::cerr << "cannot write state to " << o.etatSortie.getFullPathName() << "\n";
    return false;
}

int commandeInfos (const juce::String& bundle, const Options& o)
{
    auto g = chargerGreffon (bundle, o);
    if (g.instance == nullptr)
        return 1;
    afficherInfos (g);
    return 0;
}

int commandeJouer (const juce::String& bundle, Options o)
{
    if (o.positionnels.size() != 1 || o.positionnels[0].getDoubleValue() <= 0.0)
        return usage();
    o.transport.actif = true;

    auto g = chargerGreffon (bundle, o);
    if (g.instance == nullptr || ! preparerGreffon (g, o))
        return 1;

    g.instance->prepareToPlay (o.frequence, o.bloc);
    const auto secondes = o.positionnels[0].getDoubleValue();
    hote::jouerEnTempsReel (*g.instance, o.frequence, o.bloc, o.transport, secondes);
    g.instance->releaseResources();
    if (! ecrireEtat (g, o))
        return 1;
    std::cout << "played " << secondes << " s" << std::endl;
    return 0;
}

/** "rendre" renders a WAV file, "demo" the built-in phrase. */
int commandeRendre (bool demo, const juce::String& bundle, Options o)
{
    juce::AudioBuffer<float> entree;
    juce::File sortieWav;
    if (demo)
    {
        if (o.positionnels.size() != 1)
            return usage();
        entree = hote::phraseDemo (o.frequence, 8.0);
        sortieWav = fichier (o.positionnels[0]);
    }
    else
    {
        if (o.positionnels.size() != 2)
            return usage();
        double frequenceFichier = 0.0;
        if (! hote::lireWav (fichier (o.positionnels[0]), entree, frequenceFichier))
        {
            std::cerr << "cannot read " << o.positionnels[0] << "\n";
            return 1;
        }
        if (! o.frequenceDonnee)
            o.frequence = frequenceFichier;
        o.canaux = juce::jlimit (1, 2, entree.getNumChannels());
        sortieWav = fichier (o.positionnels[1]);
    }

    auto g = chargerGreffon (bundle, o);
    if (g.instance == nullptr || ! preparerGreffon (g, o))
        return 1;

    g.instance->prepareToPlay (o.frequence, o.bloc);
    if (entree.getNumChannels() > o.canaux)
        entree.setSize (o.canaux, entree.getNumSamples(), true);
    const auto sortie = hote::rendre (*g.instance, entree, o.frequence, o.bloc, o.transport);
    g.instance->releaseResources();

    if (! hote::ecrireWav (sortieWav, sortie, o.frequence))
    {
        std::cerr << "cannot write " << sortieWav.getFullPathName() << "\n";
        return 1;
    }
    if (! ecrireEtat (g, o))
        return 1;

    const auto avant = hote::mesurer (entree), apres = hote::mesurer (sortie);
    // The name stays out of formatted(): on Windows its %s reads a wide string.
    std::cout << sortieWav.getFileName()
              << juce::String::formatted (": %d ch, %.2f s at %.0f Hz; in peak %.1f dBFS rms %.1f dBFS; "
                                          "out peak %.1f dBFS rms %.1f dBFS",
                                          sortie.getNumChannels(),
                                          sortie.getNumSamples() / o.frequence, o.frequence, avant.creteDb,
                                          avant.rmsDb, apres.creteDb, apres.rmsDb)
              << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    hote::Initialisation initialisation;
    const juce::String commande (argv[1]), bundle (argv[2]);

    Options options;
    if (! lireOptions (argc, argv, options))
        return usage();

    if (commande == "infos")
        return commandeInfos (bundle, options);
    if (commande == "jouer")
        return commandeJouer (bundle, options);
    if (commande == "rendre" || commande == "demo")
        return commandeRendre (commande == "demo", bundle, options);
    return usage();
}
