#include "HoteVst3.h"

#include <cmath>

namespace juce
{
// One step of the framework's own loop: modal loops, and so runDispatchLoopUntil, are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace hote
{
namespace
{
juce::JUCEApplicationBase* aucuneApplication() { return nullptr; }

class TeteLecture : public juce::AudioPlayHead
{
public:
    TeteLecture (const Transport& t, double f) : transport (t), frequence (f) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (transport.tempo);
        info.setTimeSignature (TimeSignature { transport.numerateur, transport.denominateur });
        info.setIsPlaying (transport.enLecture);
        info.setTimeInSamples (echantillons);
        info.setTimeInSeconds ((double) echantillons / frequence);
        const auto ppq = transport.positionPpq + (double) echantillons / frequence * transport.tempo / 60.0;
        info.setPpqPosition (ppq);
        const auto noiresParMesure = 4.0 * transport.numerateur / transport.denominateur;
        info.setPpqPositionOfLastBarStart (std::floor (ppq / noiresParMesure) * noiresParMesure);
        return info;
    }

    void avancer (int n) { if (transport.enLecture) echantillons += n; }

private:
    Transport transport;
    double frequence;
    int64_t echantillons = 0;
};

// The preset file the SDK writes: "VST3", version, class ID as text, chunk list offset,
// then the chunks and their list ("Comp" is the component's own stream).
constexpr int tailleEntetePreset = 48;

int64_t lire64 (const char* p) { return (int64_t) juce::ByteOrder::littleEndianInt64 (p); }

juce::MemoryBlock lirePreset (juce::AudioPluginInstance& instance)
{
    struct Visiteur : juce::ExtensionsVisitor
    {
        juce::MemoryBlock preset;
        void visitVST3Client (const VST3Client& c) override { preset = c.getPreset(); }
    } visiteur;
    instance.getExtensions (visiteur);
    return visiteur.preset;
}
} // namespace

Initialisation::Initialisation()
{
    // Without an application instance JUCE installs no X error handlers, and an X error
    // under a display with no window manager would end the process.
    juce::JUCEApplicationBase::createInstance = &aucuneApplication;
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

Initialisation::~Initialisation() = default;

Greffon charger (const juce::String& chemin, double frequence, int tailleBloc, juce::String& erreur)
{
    Greffon g;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, chemin);
    if (types.isEmpty())
    {
        erreur = "no VST 3 class found in " + chemin;
        return g;
    }
    g.description = *types[0];
    g.instance = format.createInstanceFromDescription (g.description, frequence, tailleBloc, erreur);
    return g;
}

juce::AudioProcessorParameter* parametre (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // A VST 3 host sees the framework's hash of the ID, not the ID itself.
    const auto hache = juce::String ((juce::int64) (id.hashCode() & 0x7fffffff));
    for (auto* p : instance.getParameters())
        if (auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (h->getParameterID() == id || h->getParameterID() == hache)
                return p;
    return nullptr;
}

bool reglerTexte (juce::AudioPluginInstance& instance, const juce::String& id, const juce::String& texte)
{
    auto* p = parametre (instance, id);
    if (p == nullptr)
        return false;

    // A choice given by its index ("mode=2") is not a text its parameter reads.
    float normalise = p->getValueForText (texte);
    const auto pas = p->getNumSteps();
    if (texte.containsOnly ("0123456789") && pas > 1 && pas < 0x7fffffff && p->getText (normalise, 64) != texte)
        normalise = (float) texte.getIntValue() / (float) (pas - 1);

    p->beginChangeGesture();
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalise));
    p->endChangeGesture();
    return true;
}

juce::MemoryBlock etatComposant (juce::AudioPluginInstance& instance)
{
    const auto preset = lirePreset (instance);

    const auto* d = static_cast<const char*> (preset.getData());
    const auto taille = (int64_t) preset.getSize();
    if (taille < tailleEntetePreset || std::memcmp (d, "VST3", 4) != 0)
        return {};
    const auto liste = lire64 (d + 40);
    if (liste < 0 || liste + 8 > taille || std::memcmp (d + liste, "List", 4) != 0)
        return {};
    const auto entrees = (int) juce::ByteOrder::littleEndianInt (d + liste + 4);
    for (int i = 0; i < entrees; ++i)
    {
        const auto e = liste + 8 + 20 * i;
        if (e + 20 > taille)
            break;
        if (std::memcmp (d + e, "Comp", 4) == 0)
        {
            const auto debut = lire64 (d + e + 4), longueur = lire64 (d + e + 12);
            if (debut >= 0 && longueur >= 0 && debut + longueur <= taille)
                return { d + debut, (size_t) longueur };
        }
    }
    return {};
}

juce::String classeComposant (juce::AudioPluginInstance& instance)
{
    const auto preset = lirePreset (instance);
    if (preset.getSize() < tailleEntetePreset)
        return {};
    return juce::String (static_cast<const char*> (preset.getData()) + 8, 32);
}

bool chargerEtatComposant (juce::AudioPluginInstance& instance, const juce::MemoryBlock& etat)
{
    const auto preset = lirePreset (instance);
    if (preset.getSize() < tailleEntetePreset)
        return false;

    // Same header (class ID), one "Comp" chunk holding the given stream.
    juce::MemoryOutputStream sortie;
    sortie.write (preset.getData(), 40);
    sortie.writeInt64 ((juce::int64) (tailleEntetePreset + etat.getSize()));
    sortie.write (etat.getData(), etat.getSize());
    sortie.write ("List", 4);
    sortie.writeInt (1);
    sortie.write ("Comp", 4);
    sortie.writeInt64 (tailleEntetePreset);
    sortie.writeInt64 ((juce::int64) etat.getSize());

    bool charge = false;
    struct Ecrivain : juce::ExtensionsVisitor
    {
        juce::MemoryBlock donnees;
        bool* resultat = nullptr;
        void visitVST3Client (const VST3Client& c) override { *resultat = c.setPreset (donnees); }
    } ecrivain;
    ecrivain.donnees = sortie.getMemoryBlock();
    ecrivain.resultat = &charge;
    instance.getExtensions (ecrivain);
    return charge;
}

bool disposerBus (juce::AudioPluginInstance& instance, int canaux)
{
    const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (ensemble);
    disposition.outputBuses.add (ensemble);
    return instance.setBusesLayout (disposition);
}

juce::AudioBuffer<float> rendre (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& entree,
                                 double frequence, int tailleBloc, const Transport& transport)
{
    TeteLecture tete (transport, frequence);
    instance.setPlayHead (transport.actif ? &tete : nullptr);

    const int canaux = juce::jmax (entree.getNumChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> sortie (canaux, entree.getNumSamples());
    sortie.clear();
    for (int c = 0; c < entree.getNumChannels(); ++c)
        sortie.copyFrom (c, 0, entree, c, 0, entree.getNumSamples());

    juce::AudioBuffer<float> bloc (canaux, tailleBloc);
    juce::MidiBuffer midi;
    for (int debut = 0; debut < entree.getNumSamples(); debut += tailleBloc)
    {
        const int n = juce::jmin (tailleBloc, entree.getNumSamples() - debut);
        bloc.setSize (canaux, n, false, false, true);
        for (int c = 0; c < canaux; ++c)
            bloc.copyFrom (c, 0, sortie, c, debut, n);
        instance.processBlock (bloc, midi);
        for (int c = 0; c < canaux; ++c)
            sortie.copyFrom (c, debut, bloc, c, 0, n);
        midi.clear();
        tete.avancer (n);
    }
    instance.setPlayHead (nullptr);
    return sortie;
}

void jouerEnTempsReel (juce::AudioPluginInstance& instance, double frequence, int tailleBloc,
                       const Transport& transport, double secondes)
{
    const auto phrase = phraseDemo (frequence, 8.0);
    TeteLecture tete (transport, frequence);
    instance.setPlayHead (transport.actif ? &tete : nullptr);

    const int canaux = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> bloc (canaux, tailleBloc);
    juce::MidiBuffer midi;
    const auto total = (int64_t) (secondes * frequence);
    const auto debut = juce::Time::getMillisecondCounterHiRes();

    for (int64_t joues = 0; joues < total;)
    {
        // Each block waits for its own start time, as an audio device would ask for it.
        const auto echeance = debut + (double) joues * 1000.0 / frequence;
        do
        {
            pomperMessages();
            juce::Thread::sleep (1);
        } while (juce::Time::getMillisecondCounterHiRes() < echeance);

        const int n = (int) juce::jmin ((int64_t) tailleBloc, total - joues);
        bloc.setSize (canaux, n, false, false, true);
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < n; ++i)
                bloc.setSample (c, i, phrase.getSample (juce::jmin (c, phrase.getNumChannels() - 1),
                                                        (int) ((joues + i) % phrase.getNumSamples())));
        instance.processBlock (bloc, midi);
        midi.clear();
        tete.avancer (n);
        joues += n;
    }
    instance.setPlayHead (nullptr);
    pomperMessages();
}

void pomperMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

bool lireWav (const juce::File& fichier, juce::AudioBuffer<float>& tampon, double& frequence)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> lecteur (wav.createReaderFor (fichier.createInputStream().release(), true));
    if (lecteur == nullptr)
        return false;
    tampon.setSize ((int) lecteur->numChannels, (int) lecteur->lengthInSamples);
    lecteur->read (&tampon, 0, (int) lecteur->lengthInSamples, 0, true, true);
    frequence = lecteur->sampleRate;
    return true;
}

bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& tampon, double frequence)
{
    fichier.deleteFile();
    auto flux = fichier.createOutputStream();
    if (flux == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (flux.get(), frequence, (unsigned) tampon.getNumChannels(), 24, {}, 0));
    if (ecrivain == nullptr)
        return false;
    flux.release();
    return ecrivain->writeFromAudioSampleBuffer (tampon, 0, tampon.getNumSamples());
}

juce::AudioBuffer<float> phraseDemo (double frequence, double secondes)
{
    const int n = (int) (frequence * secondes);
    juce::AudioBuffer<float> tampon (2, n);
    tampon.clear();
    // A minor arpeggio, two notes a second, over a sustained pad.
    const double notes[] = { 220.0, 261.63, 329.63, 392.0, 329.63, 261.63, 246.94, 293.66 };
    const int pas = (int) (frequence * 0.5);
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / frequence;
        const int k = (i / pas) % 8;
        const double tNote = (double) (i % pas) / frequence;
        const double f = notes[k];
        const double enveloppe = std::exp (-tNote * 5.0) * (1.0 - std::exp (-tNote * 400.0));
        double pince = 0.0;
        for (int h = 1; h <= 6; ++h)
            pince += std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t) / (h * h);
        const double nappe = 0.08 * (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                     + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 164.81 * t));
        const float v = (float) (0.35 * enveloppe * pince + nappe);
        tampon.setSample (0, i, v);
        tampon.setSample (1, i, v);
    }
    return tampon;
}

Niveaux mesurer (const juce::AudioBuffer<float>& tampon)
{
    double crete = 0.0, somme = 0.0;
    for (int c = 0; c < tampon.getNumChannels(); ++c)
        for (int i = 0; i < tampon.getNumSamples(); ++i)
        {
            const double v = tampon.getSample (c, i);
            crete = std::max (crete, std::abs (v));
            somme += v * v;
        }
    const double n = juce::jmax (1.0, (double) tampon.getNumChannels() * tampon.getNumSamples());
    const auto db = [] (double x) { return x > 0.0 ? 20.0 * std::log10 (x) : -150.0; };
    return { db (crete), db (std::sqrt (somme / n)) };
}
} // namespace hote
