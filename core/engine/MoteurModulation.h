#pragma once

#include "core/common/InstantaneParametres.h"
#include "core/common/Mode.h"
#include "core/engine/CiblesModulation.h"
#include "core/engine/EtagesFlanger.h"
#include "core/engine/EtagesPhaser.h"
#include "core/engine/GardeNiveau.h"
#include "core/engine/HorlogeLfo.h"
#include "core/engine/LignesRetard.h"
#include "core/engine/VoixModulees.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The signal engine of the four modes (Chorus, Flanger, Phaser, Doubler), in double
    precision on 32-bit float audio processed in place. It smooths the settings, runs the
    sample loops with the crossfade between modes, and picks the loops' AVX2 version when the
    processor has it; its parts hold the lines, the voices, the stages, the guard and the LFO.

    Threads: one thread at a time uses an engine. The processor's is prepared and reset by the
    host's control calls while no block runs and processes on the audio thread; the auto-adjust
    builds its own on its worker. Only preparer allocates. The display values are written once
    per block with relaxed stores and read from any thread without a lock. */
class MoteurModulation
{
public:
    MoteurModulation() noexcept;
    ~MoteurModulation();

    //==============================================================================
    // Setup (not while a block runs)

    /** Sizes the delay lines, builds the sinc table and every rate-dependent coefficient,
        then resets. A rate that is not finite and positive counts as 48000 Hz. Allocates. */
    void preparer (double frequence);

    /** Silences every line and state, restarts the LFO and the drifts; the next block
        starts from its own settings without a glide. */
    void reinitialiser() noexcept;

    /** Smoothing time in seconds (clamped at 0; 0 reaches every target in one sample). */
    void reglerLissage (double temps) noexcept;

    /** With false, the plain loops a processor without AVX2 runs, whatever this one has;
        with true (the default), the widest loops the processor has. Their output is the same
        bit for bit; tests render both. */
    void choisirVecteurs (bool larges) noexcept;

    //==============================================================================
    // Per block

    /** Processes n samples in place. canaux[0] is the left channel; the block is stereo when
        nombreCanaux > 1 and canaux[1] is not null. transport may be null (no host position).
        Does nothing before preparer, for n <= 0 or without a left channel. */
    void traiterBloc (float* const* canaux, int nombreCanaux, int nombreEchantillons,
                      const InstantaneParametres& instantane, const PositionTransport* transport) noexcept;

    /** traiterBloc's first step alone: the snapshot's targets, and the entry of a mode that
        starts (its states cleared or settled). */
    void appliquerParametres (const InstantaneParametres& instantane, int nombreCanaux) noexcept;

    //==============================================================================
    // Display values, written after every block

    std::atomic<double> affichagePhaseDouble { 0.0 };   // LFO phase over two cycles, 0..2
    std::atomic<double> affichageFrequence { 0.0 };     // LFO rate, Hz
    std::array<std::atomic<float>, 4> affichageVoix;    // per voice: delay in ms, or Hz in Phaser

    //==============================================================================
    // Queries, for the tests (any time no block runs)

    /** The smoothed settings: the second stage the loops read, the first, the targets. */
    [[nodiscard]] const CiblesModulation& courantes() const noexcept { return reglagesCourants; }
    [[nodiscard]] const CiblesModulation& intermediaires() const noexcept { return reglagesIntermediaires; }
    [[nodiscard]] const CiblesModulation& cibles() const noexcept { return reglagesCibles; }
    [[nodiscard]] bool lissageEnCours() const noexcept { return lissageActif; }
    // Per mode, indexed by indice (Mode).
    [[nodiscard]] bool modeActif (int mode) const noexcept { return modesActifs[mode]; }
    [[nodiscard]] double poidsMode (int mode) const noexcept { return poidsModes[mode]; }
    [[nodiscard]] double gainSec (int mode) const noexcept { return gainsSec[mode]; }
    [[nodiscard]] double gainEffet (int mode) const noexcept { return gainsEffet[mode]; }
    /** The last delay (samples) or, in Phaser, notch frequency (Hz) of each voice. */
    [[nodiscard]] double valeurVoix (int v) const noexcept { return valeursVoix[v]; }
    [[nodiscard]] double frequenceEchantillonnage() const noexcept { return echantillonnage; }
    [[nodiscard]] double coefLissage() const noexcept { return coefficientLissage; }
    [[nodiscard]] double coefLissageProfondeur() const noexcept { return coefficientLissageProfondeur; }
    [[nodiscard]] double pasRampeMode() const noexcept { return pasRampe; }

    [[nodiscard]] const LignesRetard& lignes() const noexcept { return lignesRetard; }
    [[nodiscard]] const VoixModulees& voix() const noexcept { return voixModulees; }
    [[nodiscard]] const EtagesPhaser& phaser() const noexcept { return etagesPhaser; }
    [[nodiscard]] const GardeNiveau& garde() const noexcept { return gardeNiveau; }
    [[nodiscard]] const HorlogeLfo& horloge() const noexcept { return horlogeLfo; }

    /** Every recursive state of the engine, for the no-denormal checks. */
    template <typename Fonction>
    void pourChaqueEtat (Fonction&& f) const
    {
        voixModulees.pourChaqueEtat (f);
        etagesPhaser.pourChaqueEtat (f);
        gardeNiveau.pourChaqueEtat (f);
    }

private:
    bool lisserParametres() noexcept;
    void lisserLimite (double& courante, double& intermediaire, double cible) noexcept;
    void calculerCoefficients (uint32_t modifies = champs::tous) noexcept;
    void preparerEntreeMode (Mode mode) noexcept;

    void traiterStereo (float* gauche, float* droite, int n) noexcept;
    void traiterStereoCorps (float* gauche, float* droite, int n) noexcept;
    void traiterStereoAvx2 (float* gauche, float* droite, int n) noexcept;
    void echantillonStereo (float* gauche, float* droite, int i) noexcept;
    template <int mode>
    void traiterStereoMode (float* gauche, float* droite, int i, int n) noexcept;
    void calculerLfo (int mode, double* valeurs) noexcept;
    void traiterMono (float* gauche, int n) noexcept;
    void traiterMonoCorps (float* gauche, int n) noexcept;
    void traiterMonoAvx2 (float* gauche, int n) noexcept;
    double melanger (int mode, double sec, double effet) const noexcept;

    //==============================================================================
    double echantillonnage = 48000.0;
    double tempsLissage = 0.03;
    double coefficientLissage = 1.0;
    double coefLissageRetard = 1.0;
    double coefficientLissageProfondeur = 1.0;
    double pasRampe = 1.0;
    double tempsParMesure = 4.0;

    CiblesModulation reglagesCourants, reglagesIntermediaires, reglagesCibles;
    bool lissageActif = false;
    uint32_t champsEnMouvement = 0;   // the settings a smoothing step moves (champs bits)
    uint32_t champsDeplaces = 0;      // moved outside the smoothing since the last step
    bool premierBloc = true;
    bool estPrepare = false;
    bool modesActifs[4] = { true, false, false, false };

    double gainsSec[4] = { 1.0, 1.0, 1.0, 1.0 };
    double gainsEffet[4] {};
    double poidsModes[4] = { 1.0, 0.0, 0.0, 0.0 };
    double valeursVoix[4] {};

    CheminVecteurs chemin;
    LignesRetard lignesRetard;
    VoixModulees voixModulees;
    EtagesFlanger etagesFlanger;
    EtagesPhaser etagesPhaser;
    GardeNiveau gardeNiveau;
    HorlogeLfo horlogeLfo;

    // What a slice of one mode's samples takes from the settings, the LFO and the dry input,
    // computed ahead of its audio: the LFO's values (delays or all-pass coefficients), the
    // voices' cut sum, the mode's gains and feedback, and the dry envelope.
    struct Tranche
    {
        double lfo[4];
        double voixGauche, voixDroite;
        double sec, effet, sortie, reinjection;
        double source;
        float entreeGauche, entreeDroite;   // the input with NaN and infinities as 0
    };
    static constexpr int tailleTranche = 32;   // at most 48 (LignesRetard::ecrireStereoEnAvance)
    Tranche tranche[tailleTranche] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoteurModulation)
};
