#pragma once

#include "core/engine/Avx2.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/Denormaux.h"

#include <algorithm>
#include <cmath>
#include <iterator>

/** The Phaser's six first-order all-pass stages per channel with their feedback, and the
    all-pass coefficient of an LFO phase.
    Threads: its engine's. */
class EtagesPhaser
{
public:
    void preparer (double frequence) noexcept { frequenceEchantillonnage = frequence; }

    /** Silences the stages and the feedback. */
    void vider() noexcept
    {
        for (auto& canal : etats)
            std::fill (std::begin (canal), std::end (canal), 0.0);
        std::fill (std::begin (retours), std::end (retours), 0.0);
    }

    //==============================================================================
    // Per sample

    /** The all-pass coefficient at an LFO phase for a depth 0..1; `frequence` receives the
        notch frequency in Hz. frequencePhaser (lfoCosinus (phase), depth), then the
        coefficient from tan (pi f / fs), with the fast cosine, power of two and tangent. */
    [[nodiscard]] SIRVANE_EN_LIGNE double coefficient (double phase, double profondeur, double& frequence) const noexcept
    {
        const double fs = frequenceEchantillonnage;
        const double x = 0.5 - 0.5 * cosTour (phase);
        const double p = std::clamp (profondeur, 0.0, 1.0);
        const double v = std::clamp (x, 0.0, 1.0);
        const double f = std::clamp (700.0 * exp2Rapide (6.0 * p * (v - 0.5)), 10.0, 0.45 * fs);
        frequence = f;

        double sinus, cosinus;
        sinCosTour (0.5 * f / fs, sinus, cosinus);
        const double t = sinus / cosinus;
        return (t - 1.0) / (t + 1.0);
    }

    /** Both channels' coefficients, the right `largeur` / 2 of a cycle ahead; their
        frequences in Hz. */
    SIRVANE_EN_LIGNE void coefficients (double phase, double largeur, double profondeur, double* coefficients,
                                        double* frequences) const noexcept
    {
#if SIRVANE_CALCUL_SSE2
        // Side by side, as coefficient computes each.
        const double fs = frequenceEchantillonnage;
        __m128d sinus, cosinus;
        sinCosTourPaire (_mm_set_pd (phase + largeur * 0.5, phase), sinus, cosinus);
        const __m128d demi = _mm_set1_pd (0.5);
        const __m128d x = _mm_sub_pd (demi, _mm_mul_pd (demi, cosinus));
        const double p = std::clamp (profondeur, 0.0, 1.0);
        const __m128d v = _mm_min_pd (_mm_max_pd (x, _mm_setzero_pd()), _mm_set1_pd (1.0));
        __m128d f = _mm_mul_pd (_mm_set1_pd (700.0), exp2Paire (_mm_mul_pd (_mm_set1_pd (6.0 * p), _mm_sub_pd (v, demi))));
        f = _mm_min_pd (_mm_max_pd (f, _mm_set1_pd (10.0)), _mm_set1_pd (0.45 * fs));
        frequences[0] = _mm_cvtsd_f64 (f);
        frequences[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (f, f));

        sinCosTourPaire (_mm_div_pd (_mm_mul_pd (demi, f), _mm_set1_pd (fs)), sinus, cosinus);
        const __m128d t = _mm_div_pd (sinus, cosinus);
        const __m128d un = _mm_set1_pd (1.0);
        _mm_storeu_pd (coefficients, _mm_div_pd (_mm_sub_pd (t, un), _mm_add_pd (t, un)));
#else
        coefficients[0] = coefficient (phase, profondeur, frequences[0]);
        coefficients[1] = coefficient (phase + largeur * 0.5, profondeur, frequences[1]);
#endif
    }

    /** Both channels through their stages with the coefficients given; `reinjection` scales
        the feedback. boucleGauche and boucleDroite receive what entered the stages. */
    SIRVANE_EN_LIGNE void stereo (double entreeGauche, double entreeDroite, double reinjection,
                                  const double* coefficients, double& sortieGauche, double& sortieDroite,
                                  double& boucleGauche, double& boucleDroite) noexcept
    {
        const double aG = coefficients[0], aD = coefficients[1];
        const double uG = reinjection * retours[0] + entreeGauche;
        const double uD = reinjection * retours[1] + entreeDroite;
        boucleGauche = uG;
        boucleDroite = uD;

        // The six stages of both channels side by side, as the scalar form below computes each.
#if SIRVANE_CALCUL_SSE2
        const __m128d a = _mm_set_pd (aD, aG);
        const __m128d seuil = _mm_set1_pd (1.0e-30), signe = _mm_set1_pd (-0.0);
        __m128d u = _mm_set_pd (uD, uG);
        for (int k = 0; k < 6; ++k)
        {
            const __m128d etat = _mm_set_pd (etats[1][k], etats[0][k]);
            const __m128d y = _mm_add_pd (_mm_mul_pd (a, u), etat);
            __m128d suivant = _mm_sub_pd (u, _mm_mul_pd (a, y));
            suivant = _mm_and_pd (suivant, _mm_cmpnlt_pd (_mm_andnot_pd (signe, suivant), seuil));
            _mm_storel_pd (&etats[0][k], suivant);
            _mm_storeh_pd (&etats[1][k], suivant);
            u = y;
        }
        const double yG = _mm_cvtsd_f64 (u);
        const double yD = _mm_cvtsd_f64 (_mm_unpackhi_pd (u, u));
#else
        double yG = uG, yD = uD, vG = uG, vD = uD;
        for (int k = 0; k < 6; ++k)
        {
            yG = aG * vG + etats[0][k];
            yD = aD * vD + etats[1][k];
            etats[0][k] = ecraserDenormal (vG - aG * yG);
            etats[1][k] = ecraserDenormal (vD - aD * yD);
            vG = yG;
            vD = yD;
        }
#endif
        sortieGauche = sortie (0, yG);
        sortieDroite = sortie (1, yD);
    }

    /** One channel through the left stages with coefficient a; `boucle` receives what
        entered them. */
    [[nodiscard]] SIRVANE_EN_LIGNE double mono (double entree, double reinjection, double a, double& boucle) noexcept
    {
        double u = reinjection * retours[0] + entree;
        boucle = u;

        double y = u;
        for (int k = 0; k < 6; ++k)
        {
            y = a * u + etats[0][k];
            etats[0][k] = ecraserDenormal (u - a * y);
            u = y;
        }
        return sortie (0, y);
    }

    //==============================================================================
    // Queries

    [[nodiscard]] double etat (int canal, int k) const noexcept { return etats[canal][k]; }
    [[nodiscard]] double retour (int canal) const noexcept { return retours[canal]; }

    /** Every recursive state, for the no-denormal checks. */
    template <typename Fonction>
    void pourChaqueEtat (Fonction&& f) const
    {
        for (const auto& canal : etats)
            for (double s : canal)
                f (s);
        for (double s : retours)
            f (s);
    }

private:
    // A runaway output (never expected) silences the channel's stages instead of spreading.
    SIRVANE_EN_LIGNE double sortie (int canal, double y) noexcept
    {
        if (! std::isfinite (y) || std::abs (y) > 1.0e6)
        {
            std::fill (etats[canal], etats[canal] + 6, 0.0);
            y = 0.0;
        }
        retours[canal] = ecraserDenormal (y);
        return y;
    }

    double frequenceEchantillonnage = 48000.0;
    double etats[2][6] {};
    double retours[2] {};
};
