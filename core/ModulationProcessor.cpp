#include "core/ModulationProcessor.h"

#include "core/AnalyseContexte.h"
#include "core/Branchement.h"
#include "core/FilMesures.h"
#include "core/common/ChampsInstantane.h"
#include "core/common/Parametres.h"
#include "editor/ModulationEditor.h"

#include <cmath>

namespace
{
// The value-to-text function of each float parameter, in table order.
using TexteValeur = juce::String (*) (float, int);
constexpr TexteValeur textesValeurs[nombreParametres] = {
    nullptr, nullptr, texteVitesse, nullptr, texteEntier, texteReinjection, nullptr, texteDesaccord,
    texteDelai, texteDelai, texteEntier, texteCoupeHaut, texteCoupeBas, texteEntier, texteSortie
};

std::unique_ptr<juce::RangedAudioParameter> creerParametre (int i)
{
    const auto& d = tableParametres[i];
    const juce::ParameterID id { d.id, 1 };
    switch (d.genre)
    {
        case GenreParametre::choix:
            return std::make_unique<juce::AudioParameterChoice> (
                id, d.nom, juce::StringArray (d.choix, (int) d.maximum + 1), (int) d.defaut);
        case GenreParametre::interrupteur:
            return std::make_unique<juce::AudioParameterBool> (id, d.nom, d.defaut > 0.5f);
        case GenreParametre::entier:
            return std::make_unique<juce::AudioParameterInt> (id, d.nom, (int) d.minimum, (int) d.maximum,
                                                              (int) d.defaut);
        case GenreParametre::reel:
            break;
    }

    juce::NormalisableRange<float> plage (d.minimum, d.maximum, d.pas);
    if (d.centre > 0.0f)
        plage.setSkewForCentre (d.centre);
    // The host's typed text is read as the framework reads it, but bounded: see reelDepuisTexte.
    return std::make_unique<juce::AudioParameterFloat> (
        id, d.nom, plage, d.defaut,
        juce::AudioParameterFloatAttributes().withLabel (d.unite).withStringFromValueFunction (textesValeurs[i])
            .withValueFromStringFunction (reelDepuisTexte));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ModulationProcessor::creerParametres()
{
    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    for (int i = 0; i < nombreParametres; ++i)
        disposition.add (creerParametre (i));
    return disposition;
}

ModulationProcessor::ModulationProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      arbre (*this, nullptr, juce::Identifier ("SIRVANE"), creerParametres()),
      membreReseau ("Sirvane", "plugin", "1.0.0")
{
    for (const auto* id : identifiantsParametres)
        valeursBrutes.push_back (arbre.getRawParameterValue (id));

    for (auto& voix : mesures.historiqueVoix)
        for (auto& v : voix)
            v.store (0.0f, std::memory_order_relaxed);
    for (auto& v : mesures.historiqueMode)
        v.store (0, std::memory_order_relaxed);
    for (auto& v : mesures.anneauGauche)
        v.store (0.0f, std::memory_order_relaxed);
    for (auto& v : mesures.anneauDroite)
        v.store (0.0f, std::memory_order_relaxed);

    filMesures = std::make_unique<FilMesures> (*this);
    filMesures->startThread (juce::Thread::Priority::low);

    vantrel::reseau::brancherMembre (membreReseau, arbre);

    // Last: from here on the auto-adjust is ready once prepareToPlay has sized the capture.
    reglage.definirAnalyse ([this] (const juce::AudioBuffer<float>& enregistrement, double frequence) {
        return vantrel::autoreglage::analyserAvecContexte (*this, enregistrement, frequence);
    });
}

ModulationProcessor::~ModulationProcessor()
{
    // A host may release the plug-in before it closes the view (closing a project in that
    // order): the window then lets go of everything it reads here before any of it goes.
    if (auto* editeur = dynamic_cast<ModulationEditor*> (getActiveEditor()))
    {
        editeur->oublierProcesseur();
        editorBeingDeleted (editeur);
    }
    filMesures->stopThread (2000);
}

void ModulationProcessor::prepareToPlay (double frequence, int)
{
    moteurModulation.preparer (frequence);

    if (getLatencySamples() != 0)
        setLatencySamples (0);

    periodeMesure = juce::jmax (1, juce::roundToInt (frequence * 0.01));
    compteurPeriode = 0;
    moyenneGauche = moyenneDroite = moyenneCroisee = 0.0;
    coefLissageMesure = 1.0 - std::exp (-1.0 / 30.0);

    // Six seconds of capture for the auto-adjust; a change of shape or rate disarms it.
    reglage.preparer (juce::jlimit (1, 2, getMainBusNumInputChannels()), frequence);
}

void ModulationProcessor::reset()
{
    moteurModulation.reinitialiser();
}

double ModulationProcessor::getTailLengthSeconds() const
{
    const auto instantane = prendreInstantane();
    if (instantane.mode != Mode::flanger && instantane.mode != Mode::phaser)
        return 0.1;

    const double g = std::abs ((double) instantane.feedback) / 100.0;
    if (! (g > 0.01))
        return 0.1;

    const double perteParPassage = juce::jmax (-100.0, 20.0 * std::log10 (g));
    const double passages = std::ceil (60.0 / -perteParPassage);
    const double dureePassage = instantane.mode == Mode::flanger ? 0.0091 : 0.025;
    return juce::jmin (dureePassage * passages + 0.06, 10.0);
}

juce::AudioProcessorEditor* ModulationProcessor::createEditor()
{
    return new ModulationEditor (*this);
}

const juce::String ModulationProcessor::getProgramName (int)
{
    // Conformance checks and hosts reject an unnamed program.
    return "Default";
}

void ModulationProcessor::updateTrackProperties (const TrackProperties& proprietes)
{
    // The framework leaves the name empty when the host gives none: from here an empty name
    // cannot be told from a missing one and changes nothing. The VST 3 wrapper tells them
    // apart through definirProprietesPiste.
    definirProprietesPiste (proprietes, proprietes.name.isNotEmpty());
}

void ModulationProcessor::definirProprietesPiste (const TrackProperties& proprietes, bool nomDonne)
{
    if (nomDonne)
        membreReseau.definirPiste (proprietes.name);
}

bool ModulationProcessor::isBusesLayoutSupported (const BusesLayout& disposition) const
{
    const auto entree = disposition.getMainInputChannelSet();
    const auto sortie = disposition.getMainOutputChannelSet();
    return entree == sortie && entree.size() > 0
           && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

InstantaneParametres ModulationProcessor::prendreInstantane() const noexcept
{
    // Each value as the host's parameter holds it: a whole number within its range, a
    // switch's raw value (its field reads it as on above one half), or rounded to its step.
    const auto tenue = [this] (int i)
    {
        const auto& d = tableParametres[i];
        const float brut = valeursBrutes[(size_t) i]->load();
        switch (d.genre)
        {
            case GenreParametre::choix:
            case GenreParametre::entier:
                return (float) juce::jlimit ((int) d.minimum, (int) d.maximum, juce::roundToInt (brut));
            case GenreParametre::interrupteur:
                return brut;
            case GenreParametre::reel:
                break;
        }
        return std::round (brut / d.pas) * d.pas;
    };

    InstantaneParametres s;
    for (int i = 0; i < nombreParametres; ++i)
        champsInstantane[i].ecrire (s, tenue (i));
    s.tempo = mesures.tempo.load();
    return s;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ModulationProcessor();
}
