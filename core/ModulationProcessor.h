#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "autoadjust/Auto.h"
#include "core/ContratEnveloppe.h"
#include "core/MesuresAffichage.h"
#include "core/common/InstantaneParametres.h"
#include "core/engine/MoteurModulation.h"
#include "network/Membre.h"

#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's audio processor: one per insert of the effect.
    Threads: the constructor, destructor, preparation, state and track calls run on the
    host's control threads; processBlock and processBlockBypassed on the audio thread;
    prendreInstantane from any thread (atomic loads only). */
class ModulationProcessor : public juce::AudioProcessor, public ContratEnveloppe
{
public:
    ModulationProcessor();
    ~ModulationProcessor() override;

    const juce::String getName() const override { return "Sirvane"; }

    void prepareToPlay (double frequence, int tailleBloc) override;
    void releaseResources() override {}

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& tampon, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& tampon, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* donnees, int taille) override;
    bool chargerEtat (const void* donnees, int taille) override;

    void updateTrackProperties (const TrackProperties& proprietes) override;
    void definirProprietesPiste (const TrackProperties& proprietes, bool nomDonne) override;
    bool isBusesLayoutSupported (const BusesLayout& disposition) const override;

    /** The fifteen parameters in table order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout creerParametres();

    /** The settings of this block, each field rounded to its step. Any thread. */
    InstantaneParametres prendreInstantane() const noexcept;

    // The block road's metering state, for tests; read while no block runs.
    [[nodiscard]] int32_t periodeDeMesure() const noexcept { return periodeMesure; }
    [[nodiscard]] int32_t positionDansLaPeriode() const noexcept { return compteurPeriode; }
    [[nodiscard]] uint32_t echantillonsMesures() const noexcept { return compteurEchantillons; }
    [[nodiscard]] double lissageDesMesures() const noexcept { return coefLissageMesure; }

    // What the other subsystems reach. The references live as long as the processor.
    /** The fifteen parameters: the editor's attachments, the gestures of the adjustment and
        of the link, the saved state. */
    [[nodiscard]] juce::AudioProcessorValueTreeState& arbreParametres() noexcept { return arbre; }
    [[nodiscard]] const juce::AudioProcessorValueTreeState& arbreParametres() const noexcept { return arbre; }
    /** The engine: the audio thread runs it, the others only read its display values
        (tests stage them). */
    [[nodiscard]] MoteurModulation& moteur() noexcept { return moteurModulation; }
    [[nodiscard]] const MoteurModulation& moteur() const noexcept { return moteurModulation; }
    /** The member of the link. */
    [[nodiscard]] vantrel::reseau::Membre& membre() noexcept { return membreReseau; }
    [[nodiscard]] const vantrel::reseau::Membre& membre() const noexcept { return membreReseau; }
    /** The metering and display data, published by the audio thread (tests stage them). */
    [[nodiscard]] MesuresAffichage& affichage() noexcept { return mesures; }
    [[nodiscard]] const MesuresAffichage& affichage() const noexcept { return mesures; }
    /** The automatic adjustment behind the AUTO button. */
    [[nodiscard]] vantrel::autoreglage::Auto& reglageAuto() noexcept { return reglage; }
    [[nodiscard]] const vantrel::autoreglage::Auto& reglageAuto() const noexcept { return reglage; }

private:
    class FilMesures;

    juce::AudioProcessorValueTreeState arbre;
    MoteurModulation moteurModulation;
    vantrel::reseau::Membre membreReseau;
    MesuresAffichage mesures;
    std::vector<std::atomic<float>*> valeursBrutes;   // the fifteen raw values, in table order
    std::unique_ptr<FilMesures> filMesures;

    // Metering work fields of the block road.
    int32_t periodeMesure = 480;
    int32_t compteurPeriode = 0;
    uint32_t compteurEchantillons = 0;   // wraps by definition; only its parity is used
    double moyenneGauche = 0.0, moyenneDroite = 0.0, moyenneCroisee = 0.0;
    double coefLissageMesure = 0.1;

    // Last, so it is destroyed first: its destructor joins an analysis that reads the others.
    vantrel::autoreglage::Auto reglage;

    /** Shared core of both block calls: the engine in metering periods, then the meters.
        Audio thread. */
    void traiterEtMesurer (juce::AudioBuffer<float>& tampon, int canaux, const InstantaneParametres& instantane,
                           const PositionTransport& transport);
    bool preparerBloc (juce::AudioBuffer<float>& tampon, int canaux);
    void terminerPeriode (int canaux, int mode, double sommeLL, double sommeRR, double sommeLR, int trames);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationProcessor)
};
