#pragma once

#include "core/common/Mode.h"
#include "core/engine/Avx2.h"
#include "core/engine/Denormaux.h"
#include "core/engine/DetecteurHilbert.h"

#include <algorithm>
#include <cmath>

/** The level guard of the modes with feedback: it follows the dry envelope and the envelope of
    what enters a mode's loop (Hilbert detectors, one-pole attack and release) and pulls the wet
    signal down when it rises more than about 1 dB over the dry. Indexed by indice (Mode): the
    Flanger and the Phaser use it, the Chorus and the Doubler only reset their slots.
    Threads: its engine's. */
class GardeNiveau
{
public:
    //==============================================================================
    // Setup

    /** The attack and release coefficients for this rate. */
    void preparer (double frequence) noexcept;

    /** Silences every envelope and detector; gains back to 1. */
    void vider() noexcept;

    /** The vector loops the detectors take. */
    void choisirVecteurs (CheminVecteurs c) noexcept { chemin = c; }

    /** A mode that starts: its wet detectors start from what the source detectors heard
        meanwhile, so the guard starts settled. */
    void entrerMode (Mode mode) noexcept;

    //==============================================================================
    // Per sample

    /** The dry envelopes follow the input, once per sample, before the guards read them. */
    SIRVANE_EN_LIGNE void suivreSource (double entreeGauche, double entreeDroite, int nombreCanaux) noexcept
    {
        double p = 0.0;
        if (nombreCanaux >= 2)
        {
            double pG, pD;
            hilbertPaire (detecteurs[0], entreeGauche, entreeDroite, pG, pD, chemin);
            p = (pG + pD) / 2.0;
        }
        else
        {
            p = hilbertGauche (detecteurs[0], entreeGauche);
        }
        const double e = std::sqrt (p);
        for (int mode = indice (Mode::flanger); mode <= indice (Mode::phaser); ++mode)
        {
            double& enveloppe = enveloppesSource[mode];
            enveloppe += (e - enveloppe) * (e > enveloppe ? coefAttaqueSource : coefRelacheSource);
            enveloppe = ecraserDenormal (enveloppe);
        }
    }

    /** Scales a mode's wet pair by its guard. boucleGauche and boucleDroite are what entered
        the mode's feedback loop this sample (the wet detectors hear that, not the delayed
        output); in mono only the left is read. */
    SIRVANE_EN_LIGNE void garder (Mode mode, double boucleGauche, double boucleDroite, double& effetGauche,
                                  double& effetDroite, int nombreCanaux) noexcept
    {
        // The dry envelope as followed at the start of the sample.
        garder (mode, enveloppesSource[indice (mode)], boucleGauche, boucleDroite, effetGauche, effetDroite,
                nombreCanaux);
    }

    /** The same with the dry envelope the mode's source had at this sample, for loops that
        follow the source ahead of the wet path. */
    SIRVANE_EN_LIGNE void garder (Mode mode, double source, double boucleGauche, double boucleDroite,
                                  double& effetGauche, double& effetDroite, int nombreCanaux) noexcept
    {
        const int m = indice (mode);

        double q = 0.0;
        if (nombreCanaux >= 2)
        {
            double qG, qD;
            hilbertPaire (detecteurs[m], boucleGauche, boucleDroite, qG, qD, chemin);
            q = (qG + qD) / 2.0;
        }
        else
        {
            q = hilbertGauche (detecteurs[m], boucleGauche);
        }
        const double w = std::sqrt (q);
        double& enveloppe = enveloppesEffet[m];
        enveloppe += (w - enveloppe) * (w > enveloppe ? coefAttaqueEffet : coefRelacheEffet);
        enveloppe = ecraserDenormal (enveloppe);

        double cible = 1.0;
        if (enveloppe > 1.0e-12)
        {
            // At most about +1 dB over the dry envelope; a NaN quotient fails the test and gives 1.
            const double quotient = 1.122 * source / std::max (w, enveloppe);
            cible = quotient < 1.0 ? quotient : 1.0;
        }

        double& gain = gains[m];
        gain += (cible - gain) * (gain > cible ? coefBaisseGain : coefHausseGain);
        gain = ecraserDenormal (gain);

        effetGauche *= gain;
        effetDroite *= gain;
    }

    //==============================================================================
    // Queries

    [[nodiscard]] double gain (int mode) const noexcept { return gains[mode]; }
    [[nodiscard]] double enveloppeSource (int mode) const noexcept { return enveloppesSource[mode]; }
    [[nodiscard]] double enveloppeEffet (int mode) const noexcept { return enveloppesEffet[mode]; }
    /** 0 the source, then the Flanger's and the Phaser's wet pairs at their modes' places. */
    [[nodiscard]] const PaireHilbert& detecteur (int i) const noexcept { return detecteurs[i]; }

    /** Every recursive state, for the no-denormal checks. */
    template <typename Fonction>
    void pourChaqueEtat (Fonction&& f) const
    {
        for (int m = 0; m < 4; ++m)
            f (enveloppesSource[m]), f (enveloppesEffet[m]), f (gains[m]);
        for (const auto& d : detecteurs)
        {
            for (const auto& section : d.sorties)
                for (const auto& retard : section)
                    for (double x : retard)
                        f (x);
            f (d.precedentA[0]), f (d.precedentA[1]);
        }
    }

private:
    double enveloppesSource[4] {}, enveloppesEffet[4] {};
    double gains[4] = { 1.0, 1.0, 1.0, 1.0 };
    // The source pair (the Flanger's and the Phaser's source detectors hear the same input
    // from the same reset, so one pair serves both), the Flanger's wet pair, the Phaser's.
    PaireHilbert detecteurs[3] {};
    double coefAttaqueEffet = 1.0, coefAttaqueSource = 1.0, coefRelacheSource = 1.0, coefRelacheEffet = 1.0,
           coefBaisseGain = 1.0, coefHausseGain = 1.0;
    CheminVecteurs chemin;
};
