#pragma once

#include "core/engine/Avx2.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/CiblesModulation.h"
#include "core/engine/FiltreSvf.h"
#include "core/engine/LignesRetard.h"
#include "core/engine/TablesVoix.h"
#include "core/engine/Xorshift32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The slow random drift of one doubler voice: half-cosine glides between random points. */
struct VoixDerive
{
    double precedent = 0.0;   // drift at the start of the glide, -1..1
    double cible = 0.0;       // drift at its end, -1..1
    double avancement = 0.0;  // progress of the glide, 0..1
    uint32_t etatAlea = 1;    // its xorshift32 state
};

/** The four voices of the Chorus and the Doubler on the stereo line: their delays (the
    Chorus's sweep, the Doubler's drifts), their equal-power places and the low and high cuts
    of their sum, one pair of filters per mode.
    Threads: its engine's. */
class VoixModulees
{
public:
    //==============================================================================
    // Setup

    /** The voices' phase offsets and the rate the sweep and the drifts are scaled by. */
    void preparer (double frequence) noexcept;

    /** Silences the filters and restarts the drifts from their seed. */
    void vider() noexcept;

    /** A mode that starts (the Doubler when doubler, else the Chorus): its filters start from
        silence. */
    void entrerMode (bool doubler) noexcept;

    /** What follows the smoothed settings whose bits (champs) are in `modifies`: the cuts,
        the places and their gains, the drifts' reach. The Chorus's sweep follows its own
        settings where it is read (retards), so no other mode pays for it while depth glides. */
    void calculer (const CiblesModulation& courantes, uint32_t modifies = champs::tous) noexcept;

    //==============================================================================
    // Per sample

    /** Each active voice's delay in samples at an LFO phase, between 17 samples and
        `maximum`; also written to valeurs. */
    SIRVANE_EN_LIGNE void retards (bool doubler, double phase, const CiblesModulation& courantes, double maximum,
                                   double* retards, double* valeurs) noexcept
    {
        double sinus = 0.0, cosinus = 0.0;
        double glissements[4] {};   // the doubler drifts' half-cosine glides, 0..1
        if (! doubler)
        {
            // Unchanged inputs: spare the twelve powers of the sweep.
            if (courantes.profondeur != profondeurBalayage || courantes.retardChorus != retardBalayage
                || frequenceEchantillonnage != frequenceBalayage)
                actualiserBalayage (courantes);
            sinCosTour (phase, sinus, cosinus);
        }
        else
        {
#if SIRVANE_CALCUL_SSE2
            for (int v = 0; v < 4; v += 2)
            {
                __m128d s, c;
                sinCosTourPaire (_mm_set_pd (0.5 * derives[v + 1].avancement, 0.5 * derives[v].avancement), s, c);
                const __m128d demi = _mm_set1_pd (0.5);
                _mm_storeu_pd (glissements + v, _mm_sub_pd (demi, _mm_mul_pd (demi, c)));
            }
#else
            for (int v = 0; v < 4; ++v)
                glissements[v] = 0.5 - 0.5 * cosTour (0.5 * derives[v].avancement);
#endif
        }

        for (int v = 0; v < 4; ++v)
        {
            if (! (courantes.voixActive[v] > 0.0))
                continue;

            double r;
            if (doubler)
            {
                const auto& d = derives[v];
                const double derive = d.precedent + (d.cible - d.precedent) * glissements[v];
                r = derive * limites[v] + rapportsDoubler[(size_t) v] * courantes.retardDoubler;
            }
            else
            {
                // sin (2 pi (offset + phase)) for the voice's offset, from the one sine and cosine.
                r = baseChorus[v] + balayageChorus[v] * (sinus * cosinusDecalage[v] + cosinus * sinusDecalage[v]);
            }

            // A NaN delay (never expected) reads at the floor rather than at an undefined index.
            retards[v] = ! (r >= 17.0) ? 17.0 : (r > maximum ? maximum : r);
            valeurs[v] = retards[v];
        }
    }

    /** The voices read at their delays, placed, summed and cut; the reads `avance` samples
        ahead of the lines' write position (see LignesRetard::ecrireStereoEnAvance). */
    SIRVANE_EN_LIGNE void stereo (bool doubler, const LignesRetard& lignes, const CiblesModulation& courantes,
                                  const double* retards, double& sortieGauche, double& sortieDroite,
                                  int avance = 0) noexcept
    {
        double sommeG = 0.0, sommeD = 0.0;
        for (int v = 0; v < 4; ++v)
        {
            if (! (courantes.voixActive[v] > 0.0))
                continue;

            double lG, lD;
            lignes.lireStereo (retards[v], lG, lD, avance);
            const double s = lG * poidsGauche[v] + lD * poidsDroite[v];
            sommeG += courantes.voixActive[v] * gainsGauche[v] * s;
            sommeD += courantes.voixActive[v] * gainsDroite[v] * s;
        }

        const int f = doubler ? 1 : 0;
        sortieGauche = sommeG * norme;
        sortieDroite = sommeD * norme;
        svfCoupesStereo (coupesBas[f], coupesHautes[f], coefsBas, coefsHaut, sortieGauche, sortieDroite);
    }

    /** In mono: the voices' delays at an LFO phase, their left reads summed and cut. */
    [[nodiscard]] SIRVANE_EN_LIGNE double mono (bool doubler, const LignesRetard& lignes,
                                                const CiblesModulation& courantes, double phase, double maximum,
                                                double* valeurs) noexcept
    {
        double r[4] {};
        retards (doubler, phase, courantes, maximum, r, valeurs);

        double somme = 0.0;
        for (int v = 0; v < 4; ++v)
        {
            if (! (courantes.voixActive[v] > 0.0))
                continue;

            double lG, lD;
            lignes.lireStereo (r[v], lG, lD);
            somme += gainsGauche[v] * lG * courantes.voixActive[v];
        }

        const int f = doubler ? 1 : 0;
        return svfPasseBas (coupesHautes[f][0], coefsHaut, svfPasseHaut (coupesBas[f][0], coefsBas, somme * norme));
    }

    /** Every drift one sample on. */
    SIRVANE_EN_LIGNE void avancerDerives() noexcept
    {
        for (int v = 0; v < 4; ++v)
            avancerDerive (v);
    }

    //==============================================================================
    // Queries

    [[nodiscard]] double gainGauche (int v) const noexcept { return gainsGauche[v]; }
    [[nodiscard]] double gainDroite (int v) const noexcept { return gainsDroite[v]; }
    [[nodiscard]] double poidsEntreeGauche (int v) const noexcept { return poidsGauche[v]; }
    [[nodiscard]] double poidsEntreeDroite (int v) const noexcept { return poidsDroite[v]; }
    [[nodiscard]] double normeVoix() const noexcept { return norme; }
    [[nodiscard]] double limiteDerive (int v) const noexcept { return limites[v]; }   // samples
    [[nodiscard]] double echelleDerive() const noexcept { return echelle; }
    [[nodiscard]] const VoixDerive& derive (int v) const noexcept { return derives[v]; }
    /** The filters of the Chorus (0) or the Doubler (1), left (0) or right (1). */
    [[nodiscard]] const EtatSvf& coupeHaut (int f, int canal) const noexcept { return coupesHautes[f][canal]; }
    [[nodiscard]] const EtatSvf& coupeBas (int f, int canal) const noexcept { return coupesBas[f][canal]; }
    [[nodiscard]] const CoefficientsSvf& coefsCoupeHaut() const noexcept { return coefsHaut; }
    [[nodiscard]] const CoefficientsSvf& coefsCoupeBas() const noexcept { return coefsBas; }

    /** Every recursive state, for the no-denormal checks. */
    template <typename Fonction>
    void pourChaqueEtat (Fonction&& f) const
    {
        for (const auto& mode : coupesHautes)
            for (const auto& e : mode)
                f (e.s1), f (e.s2);
        for (const auto& mode : coupesBas)
            for (const auto& e : mode)
                f (e.s1), f (e.s2);
    }

private:
    SIRVANE_EN_LIGNE void calculerPasDerive (int v) noexcept
    {
        constexpr double pi = 3.141592653589793238462643383280;
        const double s = echelle, limite = limites[v];
        const auto& d = derives[v];
        pas[v] = s > 0.0 && limite > 1.0e-9
                     ? (2.0 * s / limite) / (pi * std::max (std::abs (d.cible - d.precedent), 0.05))
                     : 0.0;
    }

    void actualiserBalayage (const CiblesModulation& courantes) noexcept;

    SIRVANE_EN_LIGNE void avancerDerive (int v) noexcept
    {
        if (echelle <= 0.0 || limites[v] <= 1.0e-9)
            return;

        // The step only changes with the detune, the drift depth and the glide's end points, so
        // it is kept from when one of them last changed.
        auto& d = derives[v];
        d.avancement += pas[v];
        if (d.avancement < 1.0)
            return;

        const double ancienne = d.cible;
        d.precedent = ancienne;
        d.avancement = std::min (0.999, d.avancement - 1.0);

        // New point at least 0.3 away from the old one, so every glide is audible as movement.
        double f = 0.0;
        bool trouve = false;
        for (int essai = 0; essai < 8 && ! trouve; ++essai)
        {
            xorshift32 (d.etatAlea);
            f = (d.etatAlea >> 8) * (1.0 / 8388608.0) - 1.0;
            trouve = std::abs (f - ancienne) >= 0.3;
        }
        if (! trouve)
            f = ancienne > 0.0 ? ancienne - 0.6 : ancienne + 0.6;
        d.cible = f;
        calculerPasDerive (v);
    }

    double frequenceEchantillonnage = 48000.0;

    CoefficientsSvf coefsHaut, coefsBas;
    EtatSvf coupesHautes[2][2] {};   // Chorus then Doubler, each left then right
    EtatSvf coupesBas[2][2] {};
    double gainsGauche[4] {}, gainsDroite[4] {};
    double poidsGauche[4] {}, poidsDroite[4] {};
    double norme = 1.0;

    VoixDerive derives[4];
    uint32_t graine = 0x2545F491u;
    double limites[4] {};
    double pas[4] {};   // each drift's glide step per sample, kept with its inputs
    double echelle = 0.0;

    // Chorus sweep per voice, a function of the current depth and delay only, so it is
    // refreshed when they move instead of once per sample; and the sine and cosine of each
    // voice's phase offset, to turn one LFO sine and cosine into four.
    double baseChorus[4] {};
    double balayageChorus[4] {};
    double profondeurBalayage = -1.0, retardBalayage = -1.0, frequenceBalayage = -1.0;   // their inputs
    double sinusDecalage[4] {}, cosinusDecalage[4] {};
};
