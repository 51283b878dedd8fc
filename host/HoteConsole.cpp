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
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    hote::Initialisation initialisation;
    const juce::String commande (argv[1]), bundle (argv[2]);

    juce::StringArray positionnels;
    double frequence = 48000.0;
    bool frequenceDonnee = false;
    int bloc = 512, canaux = 2;
    hote::Transport transport;
    juce::StringArray ordreReglages;
    juce::File etatEntree, etatSortie;

    for (int i = 3; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const auto suivant = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (a == "--frequence") { frequence = suivant().getDoubleValue(); frequenceDonnee = true; }
        else if (a == "--bloc") bloc = juce::jmax (1, suivant().getIntValue());
        else if (a == "--canaux") canaux = juce::jlimit (1, 2, suivant().getIntValue());
        else if (a == "--regler") { const auto r = suivant(); ordreReglages.add (r); }
        else if (a == "--tempo") { transport.actif = true; transport.tempo = suivant().getDoubleValue(); }
        else if (a == "--mesure")
        {
            transport.actif = true;
            const auto m = suivant();
            transport.numerateur = m.upToFirstOccurrenceOf ("/", false, false).getIntValue();
            transport.denominateur = m.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        }
        else if (a == "--ppq") { transport.actif = true; transport.positionPpq = suivant().getDoubleValue(); }
        else if (a == "--arret") { transport.actif = true; transport.enLecture = false; }
        else if (a == "--etat-entree") etatEntree = juce::File::getCurrentWorkingDirectory().getChildFile (suivant());
        else if (a == "--etat-sortie") etatSortie = juce::File::getCurrentWorkingDirectory().getChildFile (suivant());
        else if (a.startsWith ("--")) return usage();
        else positionnels.add (a);
    }

    const auto fichier = [] (const juce::String& p) { return juce::File::getCurrentWorkingDirectory().getChildFile (p); };

    juce::AudioBuffer<float> entree;
    juce::File sortieWav;
    if (commande == "rendre")
    {
        if (positionnels.size() != 2)
            return usage();
        double frequenceFichier = 0.0;
        if (! hote::lireWav (fichier (positionnels[0]), entree, frequenceFichier))
        {
            std::cerr << "cannot read " << positionnels[0] << "\n";
            return 1;
        }
        if (! frequenceDonnee)
            frequence = frequenceFichier;
        canaux = juce::jlimit (1, 2, entree.getNumChannels());
        sortieWav = fichier (positionnels[1]);
    }
    else if (commande == "demo")
    {
        if (positionnels.size() != 1)
            return usage();
        entree = hote::phraseDemo (frequence, 8.0);
        sortieWav = fichier (positionnels[0]);
    }
    else if (commande == "jouer")
    {
        if (positionnels.size() != 1 || positionnels[0].getDoubleValue() <= 0.0)
            return usage();
        transport.actif = true;
    }
    else if (commande != "infos")
        return usage();

    juce::String erreur;
    auto g = hote::charger (bundle, frequence, bloc, erreur);
    if (g.instance == nullptr)
    {
        std::cerr << "cannot load " << bundle << ": " << erreur << "\n";
        return 1;
    }

    if (commande == "infos")
    {
        afficherInfos (g);
        return 0;
    }

    if (! hote::disposerBus (*g.instance, canaux))
    {
        std::cerr << "the plug-in refuses " << canaux << " channel(s)\n";
        return 1;
    }

    if (etatEntree != juce::File())
    {
        juce::MemoryBlock etat;
        if (! etatEntree.loadFileAsData (etat) || ! hote::chargerEtatComposant (*g.instance, etat))
        {
            std::cerr << "cannot load state from " << etatEntree.getFullPathName() << "\n";
            return 1;
        }
    }

    for (const auto& r : ordreReglages)
    {
        const auto id = r.upToFirstOccurrenceOf ("=", false, false);
        if (! hote::reglerTexte (*g.instance, id, r.fromFirstOccurrenceOf ("=", false, false)))
        {
            std::cerr << "no parameter " << id << "\n";
            return 1;
        }
    }

    const auto ecrireEtat = [&]
    {
        const auto etat = hote::etatComposant (*g.instance);
        if (etatSortie == juce::File() || etatSortie.replaceWithData (etat.getData(), etat.getSize()))
            return true;
        std::cerr << "cannot write state to " << etatSortie.getFullPathName() << "\n";
        return false;
    };

    g.instance->prepareToPlay (frequence, bloc);
    if (commande == "jouer")
    {
        const auto secondes = positionnels[0].getDoubleValue();
        hote::jouerEnTempsReel (*g.instance, frequence, bloc, transport, secondes);
        g.instance->releaseResources();
        if (! ecrireEtat())
            return 1;
        std::cout << "played " << secondes << " s" << std::endl;
        return 0;
    }

    if (entree.getNumChannels() > canaux)
        entree.setSize (canaux, entree.getNumSamples(), true);
    const auto sortie = hote::rendre (*g.instance, entree, frequence, bloc, transport);
    g.instance->releaseResources();

    if (! hote::ecrireWav (sortieWav, sortie, frequence))
    {
        std::cerr << "cannot write " << sortieWav.getFullPathName() << "\n";
        return 1;
    }
    if (! ecrireEtat())
        return 1;

    const auto avant = hote::mesurer (entree), apres = hote::mesurer (sortie);
    std::cout << juce::String::formatted ("%s: %d ch, %.2f s at %.0f Hz; in peak %.1f dBFS rms %.1f dBFS; "
                                          "out peak %.1f dBFS rms %.1f dBFS",
                                          sortieWav.getFileName().toRawUTF8(), sortie.getNumChannels(),
                                          sortie.getNumSamples() / frequence, frequence, avant.creteDb,
                                          avant.rmsDb, apres.creteDb, apres.rmsDb)
              << std::endl;
    return 0;
}
