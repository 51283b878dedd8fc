#include "core/ModulationProcessor.h"

#include "autoadjust/AnalyseContexte.h"
#include "core/Parametres.h"
#include "editor/ModulationEditor.h"
#include "network/Branchement.h"
#include "network/FilMesures.h"

#include <cmath>

namespace
{
juce::ParameterID pid (const char* id) { return { id, 1 }; }

juce::AudioParameterFloatAttributes attributs (const char* unite,
                                               juce::String (*texte) (float, int))
{
    return juce::AudioParameterFloatAttributes().withLabel (unite).withStringFromValueFunction (texte);
}

juce::NormalisableRange<float> plageCentree (float debut, float fin, float pas, float centre)
{
    juce::NormalisableRange<float> plage (debut, fin, pas);
    plage.setSkewForCentre (centre);
    return plage;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ModulationProcessor::creerParametres()
{
    const auto attributsDb = attributs ("dB", texteSortie);
    const auto attributsPourcent = attributs ("%", texteEntier);
    const auto attributsMs = attributs ("ms", texteDelai);

    const auto plageRate = plageCentree (0.02f, 10.0f, 0.01f, 0.6f);
    const auto plageCoupeHaut = plageCentree (1000.0f, 20000.0f, 1.0f, std::sqrt (1000.0f * 20000.0f));
    const auto plageCoupeBas = plageCentree (20.0f, 1000.0f, 1.0f, std::sqrt (20.0f * 1000.0f));

    const juce::StringArray modes (nomsModes, 4);
    const juce::StringArray divisions (nomsDivisions, 11);

    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    disposition.add (creerChoixMode (pid ("mode"), modes, 0));
    disposition.add (creerBoolSync (pid ("sync"), false));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("rate"), "Rate", plageRate, 0.8f,
                                                                  attributs ("Hz", texteVitesse)));
    disposition.add (creerChoixNote (pid ("note"), divisions));
    disposition.add (creerReel (pid ("depth"), "Depth", { 0.0f, 100.0f, 1.0f }, 50.0f, attributsPourcent));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("feedback"), "Feedback",
                                                                  juce::NormalisableRange<float> (-95.0f, 95.0f, 1.0f),
                                                                  50.0f, attributs ("%", texteReinjection)));
    disposition.add (creerEntierVoix (pid ("voix"), 1));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("detune"), "Detune",
                                                                  juce::NormalisableRange<float> (0.0f, 50.0f, 0.1f),
                                                                  12.0f, attributs ("cents", texteDesaccord)));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("delaiChorus"), "Chorus Delay",
                                                                  juce::NormalisableRange<float> (3.0f, 30.0f, 0.1f),
                                                                  10.0f, attributsMs));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("delaiDoubler"), "Doubler Delay",
                                                                  juce::NormalisableRange<float> (10.0f, 40.0f, 0.1f),
                                                                  22.0f, attributsMs));
    disposition.add (creerReel (pid ("largeur"), "Width", { 0.0f, 100.0f, 1.0f }, 100.0f, attributsPourcent));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("coupeHaut"), "High Cut", plageCoupeHaut,
                                                                  12000.0f, attributs ("Hz", texteCoupeHaut)));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("coupeBas"), "Low Cut", plageCoupeBas,
                                                                  80.0f, attributs ("Hz", texteCoupeBas)));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("mix"), "Mix",
                                                                  juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                                                  50.0f, attributsPourcent));
    disposition.add (std::make_unique<juce::AudioParameterFloat> (pid ("sortie"), "Output",
                                                                  juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f),
                                                                  0.0f, attributsDb));
    return disposition;
}

ModulationProcessor::ModulationProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      arbreParametres (*this, nullptr, juce::Identifier ("SIRVANE"), creerParametres()),
      membre ("Sirvane", "plugin", "1.0.0")
{
    for (const auto* id : identifiantsParametres)
        valeursBrutes.push_back (arbreParametres.getRawParameterValue (id));

    for (auto& voix : affichage.historiqueVoix)
        for (auto& v : voix)
            v.store (0.0f, std::memory_order_relaxed);
    for (auto& v : affichage.historiqueMode)
        v.store (0, std::memory_order_relaxed);
    for (auto& v : affichage.anneauGauche)
        v.store (0.0f, std::memory_order_relaxed);
    for (auto& v : affichage.anneauDroite)
        v.store (0.0f, std::memory_order_relaxed);

    filMesures = std::make_unique<FilMesures> (*this);
    filMesures->startThread (juce::Thread::Priority::low);

    vantrel::reseau::brancherMembre (membre, arbreParametres);

    // Last: from here on the auto-adjust is ready once prepareToPlay has sized the capture.
    reglageAuto.analyse = [this] (const juce::AudioBuffer<float>& enregistrement, double frequence) {
        return vantrel::autoreglage::analyserAvecContexte (*this, enregistrement, frequence);
    };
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
    moteur.preparer (frequence);

    if (getLatencySamples() != 0)
        setLatencySamples (0);

    periodeMesure = juce::jmax (1, juce::roundToInt (frequence * 0.01));
    compteurPeriode = 0;
    moyenneGauche = moyenneDroite = moyenneCroisee = 0.0;
    coefLissageMesure = 1.0 - std::exp (-1.0 / 30.0);

    // Six seconds of capture for the auto-adjust; a change of shape or rate disarms it.
    const int canauxCapture = juce::jlimit (1, 2, getMainBusNumInputChannels());
    {
        const std::lock_guard<std::mutex> garde (reglageAuto.verrou);
        auto& capture = reglageAuto.capture;
        const int capacite = (int) std::ceil (frequence * 6.0);
        const bool autreForme = canauxCapture != capture.getNumChannels() || capacite != capture.getNumSamples();
        if (std::abs (frequence - reglageAuto.frequence) > 0.5 || autreForme)
        {
            reglageAuto.enEcoute.store (false);
            if (autreForme)
                capture.setSize (canauxCapture, capacite, false, false, false);
            reglageAuto.frequence = frequence;
            reglageAuto.ecrits.store (0);
        }
    }
}

void ModulationProcessor::reset()
{
    moteur.reinitialiser();
}

double ModulationProcessor::getTailLengthSeconds() const
{
    const auto instantane = prendreInstantane();
    if (instantane.mode != 1 && instantane.mode != 2)
        return 0.1;

    const double g = std::abs ((double) instantane.feedback) / 100.0;
    if (! (g > 0.01))
        return 0.1;

    const double perteParPassage = juce::jmax (-100.0, 20.0 * std::log10 (g));
    const double passages = std::ceil (60.0 / -perteParPassage);
    const double dureePassage = instantane.mode == 1 ? 0.0091 : 0.025;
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
    // The framework leaves the name empty when the host gives none, so an empty name
    // cannot be told from a missing one and changes nothing.
    if (proprietes.name.isNotEmpty())
        membre.definirPiste (proprietes.name);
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
    const auto brut = [this] (int i) { return valeursBrutes[(size_t) i]->load(); };

    InstantaneParametres s;
    s.mode = juce::jlimit (0, 3, juce::roundToInt (brut (pMode)));
    s.sync = brut (pSync) > 0.5f;
    s.rate = std::round (brut (pRate) / 0.01f) * 0.01f;
    s.note = juce::jlimit (0, 10, juce::roundToInt (brut (pNote)));
    s.tempo = affichage.tempo.load();
    s.depth = std::round (brut (pDepth));
    s.feedback = std::round (brut (pFeedback));
    s.voix = juce::jlimit (1, 4, juce::roundToInt (brut (pVoix)));
    s.detune = std::round (brut (pDetune) / 0.1f) * 0.1f;
    s.delaiChorus = std::round (brut (pDelaiChorus) / 0.1f) * 0.1f;
    s.delaiDoubler = std::round (brut (pDelaiDoubler) / 0.1f) * 0.1f;
    s.largeur = std::round (brut (pLargeur));
    s.coupeHaut = std::round (brut (pCoupeHaut));
    s.coupeBas = std::round (brut (pCoupeBas));
    s.mix = std::round (brut (pMix));
    s.sortie = std::round (brut (pSortie) / 0.1f) * 0.1f;
    return s;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ModulationProcessor();
}
