#pragma once

#include "core/common/InstantaneParametres.h"
#include "core/engine/Avx2.h"
#include "core/engine/CalculRapide.h"

#include <cstdint>

/** The LFO's phase, free or locked to the host's bar position: it follows small deviations
    over one block and closes a large one (a transport jump or loop) along a half-cosine.
    Threads: its engine's. */
class HorlogeLfo
{
public:
    //==============================================================================
    // Setup

    void preparer (double frequence) noexcept { frequenceEchantillonnage = frequence; }

    /** Back to phase 0, without correction or re-sync. */
    void reinitialiser() noexcept;

    //==============================================================================
    // Per block, then per sample

    /** Before a block of n samples: when synced to a playing transport with a known position,
        the phase is set to it on the first block and pulled toward it after. */
    void suivreTransport (const InstantaneParametres& instantane, double tempsParMesure,
                          const PositionTransport* transport, bool premierBloc, int n) noexcept;

    /** One sample on at `frequence` Hz, with the block's correction and any re-sync. */
    SIRVANE_EN_LIGNE void avancer (double frequence) noexcept
    {
        double increment = frequence / frequenceEchantillonnage + correction;

        if (recalage)
        {
            ++recalageCompte;
            const double v = (0.5 - 0.5 * cosTour (0.5 * recalageCompte / duree)) * ecart;
            increment += v - recalageApplique;
            recalageApplique = v;
            if (recalageCompte >= duree)
                recalage = false;
        }

        const double p = phaseSimple + increment;
        phaseSimple = p - plancher (p);
        const double q = phaseDeuxCycles + increment;
        phaseDeuxCycles = q - 2.0 * plancher (q / 2.0);
    }

    //==============================================================================
    // Queries

    [[nodiscard]] double phase() const noexcept { return phaseSimple; }           // 0..1
    [[nodiscard]] double phaseDouble() const noexcept { return phaseDeuxCycles; } // over two cycles, 0..2
    [[nodiscard]] double correctionParEchantillon() const noexcept { return correction; }
    [[nodiscard]] bool recalageActif() const noexcept { return recalage; }
    [[nodiscard]] double recalageEcart() const noexcept { return ecart; }
    [[nodiscard]] int recalageDuree() const noexcept { return duree; }

private:
    double frequenceEchantillonnage = 48000.0;
    double phaseSimple = 0.0;
    double phaseDeuxCycles = 0.0;
    double correction = 0.0;   // added to every increment of the block
    bool recalage = false;
    double ecart = 0.0, recalageApplique = 0.0;
    int32_t recalageCompte = 0, duree = 1;
};
