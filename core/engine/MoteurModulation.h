#pragma once

#include "core/InstantaneParametres.h"
#include "core/engine/CiblesModulation.h"
#include "core/engine/DetecteurHilbert.h"
#include "core/engine/FiltreSvf.h"

#include <juce_core/juce_core.h>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** The slow random drift of one doubler voice: half-cosine glides between random points. */
struct VoixDerive
{
    double precedent = 0.0;   // drift at the start of the glide, -1..1
    double cible = 0.0;       // drift at its end, -1..1
    double avancement = 0.0;  // progress of the glide, 0..1
    uint32_t etatAlea = 1;    // its xorshift32 state
};

/** The signal engine of the four modes (0 Chorus, 1 Flanger, 2 Phaser, 3 Doubler), in double
    precision on 32-bit float audio processed in place.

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

    //==============================================================================
    // Per block

    /** Processes n samples in place. canaux[0] is the left channel; the block is stereo when
        nombreCanaux > 1 and canaux[1] is not null. transport may be null (no host position).
        Does nothing before preparer, for n <= 0 or without a left channel. */
    void traiterBloc (float* const* canaux, int nombreCanaux, int nombreEchantillons,
                      const InstantaneParametres& instantane, const PositionTransport* transport) noexcept;

    //==============================================================================
    // Display values, written after every block

    std::atomic<double> affichagePhaseDouble { 0.0 };   // LFO phase over two cycles, 0..2
    std::atomic<double> affichageFrequence { 0.0 };     // LFO rate, Hz
    std::array<std::atomic<float>, 4> affichageVoix;    // per voice: delay in ms, or Hz in Phaser

private:
    friend struct SondeMoteur;   // the unit tests read the state through it

    void appliquerParametres (const InstantaneParametres& instantane, int nombreCanaux) noexcept;
    bool lisserParametres() noexcept;
    void lisserLimite (double& courante, double& intermediaire, double cible) noexcept;
    void calculerCoefficients() noexcept;
    void preparerEntreeMode (int mode) noexcept;
    void avancerPhase() noexcept;

    void traiterStereo (float* gauche, float* droite, int n) noexcept;
    void traiterStereoCorps (float* gauche, float* droite, int n) noexcept;
    void traiterStereoAvx2 (float* gauche, float* droite, int n) noexcept;
    template <int modeSeul, bool precalcule>
    void echantillonStereo (float* gauche, float* droite, int i, const double* lfo) noexcept;
    template <int mode>
    void traiterStereoStable (float* gauche, float* droite, int i, int n) noexcept;
    void calculerLfo (int mode, double* valeurs) noexcept;
    void traiterMono (float* gauche, int n) noexcept;
    void traiterMonoCorps (float* gauche, int n) noexcept;
    void traiterMonoAvx2 (float* gauche, int n) noexcept;
    void voixStereo (bool doubler, const double* retards, double& sortieGauche, double& sortieDroite) noexcept;
    void voixMono (bool doubler, double& sortieGauche, double& sortieDroite) noexcept;
    void calculerRetardsVoix (bool doubler, double* retards) noexcept;
    double retardFlangerEchantillons (double phase) const noexcept;
    double etageFlanger (int canal, double entree, double retard) noexcept;
    void retardsFlanger (double* retards) const noexcept;
    void flangerStereo (double entreeGauche, double entreeDroite, const double* retards, double& sortieGauche,
                        double& sortieDroite) noexcept;
    double coefficientPhaser (int canal, double phase) noexcept;
#if defined(__SSE2__) || defined(_M_X64)
    __m128d coefficientsPhaserPaire (double phaseGauche, double phaseDroite) noexcept;
#endif
    double sortiePhaser (int canal, double y) noexcept;
    void coefficientsPhaser (double* coefficients) noexcept;
    void phaserStereo (double entreeGauche, double entreeDroite, const double* coefficients, double& sortieGauche,
                       double& sortieDroite) noexcept;
    void phaserMono (double entree, double& sortieGauche, double& sortieDroite) noexcept;
    void gardeNiveauSource (double entreeGauche, double entreeDroite, int nombreCanaux) noexcept;
    void gardeNiveauEffet (int mode, double& effetGauche, double& effetDroite, int nombreCanaux) noexcept;
    void avancerDerive (int v) noexcept;
    void calculerPasDerive (int v) noexcept;
    double lireRetardMono (const std::vector<float>& ligne, double retard) const noexcept;
    void lireRetardStereo (double retard, double& gauche, double& droite) const noexcept;
    double melanger (int mode, double sec, double effet) const noexcept;

    //==============================================================================
    double frequenceEchantillonnage = 48000.0;
    double tempsLissage = 0.03;
    double coefLissage = 1.0;
    double coefLissageRetard = 1.0;
    double coefLissageProfondeur = 1.0;
    double pasRampeMode = 1.0;

    CiblesModulation courantes, intermediaires, cibles;
    bool lissageEnCours = false;
    bool premierBloc = true;
    bool estPrepare = false;
    bool modesActifs[4] = { true, false, false, false };

    CoefficientsSvf coefsCoupeHaut, coefsCoupeBas;
    double gainVoixGauche[4] {}, gainVoixDroite[4] {};
    double poidsEntreeGauche[4] {}, poidsEntreeDroite[4] {};
    double normeVoix = 1.0;
    double gainSec[4] = { 1.0, 1.0, 1.0, 1.0 };
    double gainEffet[4] {};
    double poidsMode[4] = { 1.0, 0.0, 0.0, 0.0 };

    std::vector<float> ligneStereo;        // interleaved left/right, 2 x N
    std::vector<float> lignesFlanger[2];   // N each
    int32_t masqueLigne = 0;
    int32_t positionEcriture = 0;
    std::vector<double> tableSinc;         // 513 x 32
    std::vector<double> ecartsSinc;        // 512 x 32, row r + 1 minus row r

    EtatSvf coupeHautVoix[2][2] {};   // Chorus then Doubler, each left then right
    EtatSvf coupeBasVoix[2][2] {};
    double etatsPhaser[2][6] {};
    double retourPhaser[2] {};
    double enveloppeSource[4] {}, enveloppeEffet[4] {};
    double gainGarde[4] = { 1.0, 1.0, 1.0, 1.0 };
    // Left and right detectors of the level guard: the source (the Flanger's and the
    // Phaser's source detectors hear the same input from the same reset, so one pair
    // serves both), the Flanger's wet pair, the Phaser's wet pair.
    PaireHilbert detecteurs[3] {};
    double entreeDetecteur[2] {};
    double coefAttaqueEffet = 1.0, coefAttaqueSource = 1.0, coefRelacheSource = 1.0, coefRelacheEffet = 1.0,
           coefBaisseGain = 1.0, coefHausseGain = 1.0;

    double phaseLfo = 0.0;
    double phaseLfoDouble = 0.0;
    double tempsParMesure = 4.0;
    double correctionParEchantillon = 0.0;
    bool recalageActif = false;
    double recalageEcart = 0.0, recalageApplique = 0.0;
    int32_t recalageCompte = 0, recalageDuree = 1;

    VoixDerive derives[4];
    uint32_t graine = 0x2545F491u;
    double limiteDerive[4] {};
    double pasDerive[4] {};   // each drift's glide step per sample, kept with its inputs
    double echelleDerive = 0.0;

    double valeurVoix[4] {};

    // Chorus sweep per voice, a function of the current depth and delay only, so it is
    // refreshed with the other coefficients instead of once per sample; and the sine and
    // cosine of each voice's phase offset, to turn one LFO sine and cosine into four.
    double baseChorus[4] {};
    double balayageChorus[4] {};
    double profondeurBalayage = -1.0, retardBalayage = -1.0, frequenceBalayage = -1.0;   // their inputs
    double sinusDecalage[4] {}, cosinusDecalage[4] {};
    double echelleTriangle;   // 1 / (2 asin 0.97), the rounded triangle's scale

    // The LFO's values (delays or all-pass coefficients) of a slice of settled samples.
    static constexpr int tailleTranche = 32;
    double tranche[tailleTranche][4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoteurModulation)
};
