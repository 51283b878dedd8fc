#include "core/engine/VoixModulees.h"

namespace
{
constexpr double pi = 3.141592653589793238462643383280;
} // namespace

void VoixModulees::preparer (double frequence) noexcept
{
    frequenceEchantillonnage = frequence;
    for (int v = 0; v < 4; ++v)
    {
        sinusDecalage[v] = std::sin (2.0 * pi * phasesChorus[(size_t) v]);
        cosinusDecalage[v] = std::cos (2.0 * pi * phasesChorus[(size_t) v]);
    }
}

void VoixModulees::vider() noexcept
{
    for (auto& mode : coupesHautes)
        for (auto& e : mode)
            e = {};
    for (auto& mode : coupesBas)
        for (auto& e : mode)
            e = {};

    for (uint32_t v = 0; v < 4; ++v)
    {
        const uint32_t k = 0x9E3779B9u * (v + 1);
        uint32_t etat = graine == k ? 1u : (graine ^ k);
        for (int i = 0; i < 4; ++i)
            xorshift32 (etat);

        auto& d = derives[v];
        d.precedent = (etat >> 8) * (1.0 / 8388608.0) - 1.0;
        d.cible = -d.precedent;
        if (std::abs (2.0 * d.precedent) < 0.3)
            d.cible = d.precedent > 0.0 ? d.precedent - 0.5 : d.precedent + 0.5;
        xorshift32 (etat);
        d.avancement = (etat >> 8) * (1.0 / 16777216.0);
        d.etatAlea = etat;
        calculerPasDerive ((int) v);
    }
}

void VoixModulees::entrerMode (bool doubler) noexcept
{
    const int f = doubler ? 1 : 0;
    for (int c = 0; c < 2; ++c)
    {
        coupesHautes[f][c] = {};
        coupesBas[f][c] = {};
    }
}

void VoixModulees::calculer (const CiblesModulation& courantes, uint32_t modifies) noexcept
{
    const double fs = frequenceEchantillonnage;
    const double nyquistUtile = 0.45 * fs;

    if ((modifies & champs::log2CoupeHaut) != 0)
        svfCoefficients (coefsHaut, coupureVersG (std::exp2 (courantes.log2CoupeHaut), fs));
    if ((modifies & champs::log2CoupeBas) != 0)
    {
        const double coupeBas = std::clamp (std::exp2 (courantes.log2CoupeBas), 1.0, nyquistUtile);
        svfCoefficients (coefsBas, std::tan (pi * coupeBas / fs));
    }

    if ((modifies & (champs::largeur | champs::pans)) != 0)
        for (int i = 0; i < 4; ++i)
        {
            // Equal-power pan: cos and sin of (t + 1) pi / 4, that is of (t + 1) / 8 of a turn.
            const double t = std::clamp (courantes.largeur * courantes.panVoix[i], -1.0, 1.0);
            sinCosTour ((t + 1.0) / 8.0, gainsDroite[i], gainsGauche[i]);
            poidsGauche[i] = (1.0 - t) / 2.0;
            poidsDroite[i] = (1.0 + t) / 2.0;
        }

    if ((modifies & champs::voix) != 0)
    {
        double sommeVoix = 0.0;
        for (int i = 0; i < 4; ++i)
            sommeVoix += courantes.voixActive[i] * courantes.voixActive[i];
        norme = sommeVoix > 1.0e-12 ? std::sqrt (2.0 / sommeVoix) : 0.0;
    }

    if ((modifies & (champs::desaccord | champs::retardDoubler)) != 0)
    {
        echelle = courantes.desaccord / 1731.234;
        const double limite = (0.12 * courantes.desaccord + 2.0) * fs / 1000.0;
        for (int i = 0; i < 4; ++i)
        {
            limites[i] = std::min (limite, 0.35 * rapportsDoubler[(size_t) i] * courantes.retardDoubler);
            calculerPasDerive (i);
        }
    }
}

void VoixModulees::actualiserBalayage (const CiblesModulation& courantes) noexcept
{
    // Chorus sweep: G is the depth in samples (5 ms at full depth); d x G / (d^8 + G^8)^(1/8)
    // is a smooth minimum of d and G that keeps the sweep clear of the 17-sample floor.
    const double fs = frequenceEchantillonnage;
    profondeurBalayage = courantes.profondeur;
    retardBalayage = courantes.retardChorus;
    frequenceBalayage = fs;

    const double g = courantes.profondeur * 5.0 * fs / 1000.0;
    for (int v = 0; v < 4; ++v)
        baseChorus[v] = (1.0 + variationsChorus[(size_t) v]) * courantes.retardChorus;

    // x^8 by three squarings and its eighth root by three square roots: within a few ulps of
    // the powers, at a fraction of their cost while depth glides.
#if SIRVANE_CALCUL_SSE2
    // Two voices at a time, the same operations lane by lane (the square roots are the
    // longest part of a gliding depth's cost).
    const __m128d gg = _mm_set1_pd (g);
    auto huitieme = [] (__m128d x)
    {
        x = _mm_mul_pd (x, x);
        x = _mm_mul_pd (x, x);
        return _mm_mul_pd (x, x);
    };
    for (int v = 0; v < 4; v += 2)
    {
        const __m128d d = _mm_mul_pd (_mm_set1_pd (0.85), _mm_max_pd (_mm_sub_pd (_mm_loadu_pd (baseChorus + v),
                                                                                  _mm_set1_pd (17.0)),
                                                                      _mm_setzero_pd()));
        const __m128d racine = _mm_sqrt_pd (_mm_sqrt_pd (_mm_sqrt_pd (_mm_add_pd (huitieme (d), huitieme (gg)))));
        const __m128d balayage = _mm_div_pd (_mm_mul_pd (d, gg), racine);
        // No sweep without depth or without room above the floor (that lane's quotient may
        // be anything).
        const __m128d utile = _mm_and_pd (_mm_cmpgt_pd (d, _mm_setzero_pd()), _mm_cmpgt_pd (gg, _mm_setzero_pd()));
        _mm_storeu_pd (balayageChorus + v, _mm_and_pd (utile, balayage));
    }
#else
    for (int v = 0; v < 4; ++v)
    {
        double balayage = 0.0;
        if (g > 0.0)
        {
            const double d = 0.85 * std::max (baseChorus[v] - 17.0, 0.0);
            if (d > 0.0)
            {
                auto huitieme = [] (double x) { x *= x; x *= x; return x * x; };
                balayage = d * g / std::sqrt (std::sqrt (std::sqrt (huitieme (d) + huitieme (g))));
            }
        }
        balayageChorus[v] = balayage;
    }
#endif
}
