#include "autoadjust/MesuresSon.h"

#include "autoadjust/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace vantrel::autoreglage
{
namespace
{
constexpr double qualite = 0.70710678;
constexpr int ordreFft = 11;
constexpr int tailleFft = 1 << ordreFft;

/** A cascade of sections run continuously from zero state. */
template <size_t N>
struct Cascade
{
    Biquad sections[N];

    double pas (double x) noexcept
    {
        for (auto& s : sections)
            x = biquadPas (s, x);
        return x;
    }
};

/** Pause frames: every frame of a run of at least 25 inactive frames. */
int compterPauses (const std::vector<bool>& actives)
{
    int pauses = 0, course = 0;
    for (const bool active : actives)
    {
        if (active)
        {
            course = 0;
            continue;
        }
        ++course;
        if (course == 25)
            pauses += 25;
        else if (course > 25)
            ++pauses;
    }
    return pauses;
}

/** Peaks of the smoothed mid level, 4 dB of hysteresis, at least 10 frames apart. */
std::vector<int> trouverPics (const std::vector<double>& lisse)
{
    std::vector<int> pics;
    const auto nombre = (int) lisse.size();
    const double seuil = *std::max_element (lisse.begin(), lisse.end()) - 25.0;

    double extreme = lisse[0];
    int candidat = 0;
    bool monte = true;
    for (int f = 1; f < nombre; ++f)
    {
        const double v = lisse[(size_t) f];
        if (monte)
        {
            if (v > extreme)
            {
                candidat = f;
                extreme = v;
            }
            else if (v < extreme - 4.0)
            {
                if (extreme > seuil && extreme > -65.0 && (pics.empty() || candidat - pics.back() >= 10))
                    pics.push_back (candidat);
                monte = false;
                extreme = v;
            }
        }
        else if (v < extreme)
        {
            extreme = v;
        }
        else if (v > extreme + 4.0)
        {
            monte = true;
            candidat = f;
            extreme = v;
        }
    }
    return pics;
}

/** Peaks of the spectral flux over hops of 1024 with 2048-point frames, about 100 Hz to 6 kHz. */
int compterPicsFlux (const std::vector<float>& mono, double frequence)
{
    const auto n = (int) mono.size();
    if (n < tailleFft)
        return 0;

    juce::dsp::FFT fft (ordreFft);
    std::vector<float> travail ((size_t) (2 * tailleFft));
    std::vector<float> fenetre ((size_t) tailleFft);
    for (int k = 0; k < tailleFft; ++k)
        fenetre[(size_t) k] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / 2047.0));

    const int bas = std::max (1, (int) std::floor (204800.0 / frequence));
    const int haut = std::min (1023, (int) std::ceil (12288000.0 / frequence));
    const int largeur = haut - bas + 1;
    if (largeur <= 0)
        return 0;

    std::vector<double> niveaux ((size_t) largeur), precedents ((size_t) largeur);
    std::vector<double> flux;
    flux.reserve ((size_t) (n / 1024 + 1));

    for (int debut = 0; debut + tailleFft <= n; debut += 1024)
    {
        std::fill (travail.begin(), travail.end(), 0.0f);
        for (int k = 0; k < tailleFft; ++k)
            travail[(size_t) k] = mono[(size_t) (debut + k)] * fenetre[(size_t) k];
        fft.performFrequencyOnlyForwardTransform (travail.data(), true);

        float plusFort = 0.0f;
        for (int b = bas; b <= haut; ++b)
            plusFort = std::max (plusFort, travail[(size_t) b]);
        // nothing counts more than 60 dB below the hop's loudest bin
        const double plancher = 20.0 * std::log10 (std::max ((double) plusFort, 1.0e-12)) - 60.0;
        for (int b = bas; b <= haut; ++b)
            niveaux[(size_t) (b - bas)] = std::max (20.0 * std::log10 ((double) travail[(size_t) b] + 1.0e-12), plancher);

        double valeur = 0.0;
        if (debut > 0)
        {
            for (int i = 0; i < largeur; ++i)
                valeur += std::max (0.0, niveaux[(size_t) i] - precedents[(size_t) i]);
            valeur /= largeur;
        }
        flux.push_back (valeur);
        std::swap (niveaux, precedents);
    }

    int pics = 0, dernier = -100;
    const auto h = (int) flux.size();
    for (int i = 1; i + 1 < h; ++i)
    {
        const double v = flux[(size_t) i];
        if (v > 4.0 && v >= flux[(size_t) (i - 1)] && v >= flux[(size_t) (i + 1)] && i - dernier >= 5)
        {
            ++pics;
            dernier = i;
        }
    }
    return pics;
}
} // namespace

MesuresSon mesurerSon (const juce::AudioBuffer<float>& enregistrement, double frequence)
{
    MesuresSon mesures;
    const int n = enregistrement.getNumSamples();
    if (! (frequence > 0.0) || n <= 0 || enregistrement.getNumChannels() < 1)
        return mesures;

    // 10 ms frames; lround sends halves away from zero (221 samples at 22050 Hz)
    const int longueur = (int) std::max (1L, std::lround (0.01 * frequence));
    const int trames = n / longueur;
    if (trames < 10)
        return mesures;

    const int canaux = juce::jlimit (1, 2, enregistrement.getNumChannels());

    Cascade<4> medium { { biquadConcevoir (0, 300.0, frequence, qualite), biquadConcevoir (0, 300.0, frequence, qualite),
                          biquadConcevoir (1, 3000.0, frequence, qualite),
                          biquadConcevoir (1, 3000.0, frequence, qualite) } };
    Cascade<2> grave { { biquadConcevoir (1, 150.0, frequence, qualite), biquadConcevoir (1, 150.0, frequence, qualite) } };
    Cascade<2> aigu { { biquadConcevoir (0, 5000.0, frequence, qualite),
                        biquadConcevoir (0, 5000.0, frequence, qualite) } };

    std::vector<double> niveauPlein ((size_t) trames), niveauMedium ((size_t) trames);
    std::vector<float> mono ((size_t) n, 0.0f);
    double energieTotale = 0.0, energieGrave = 0.0, energieAigu = 0.0;

    const float* gauche = enregistrement.getReadPointer (0);
    const float* droite = canaux > 1 ? enregistrement.getReadPointer (1) : nullptr;
    for (int f = 0; f < trames; ++f)
    {
        double sommePlein = 0.0, sommeMedium = 0.0;
        for (int t = f * longueur; t < (f + 1) * longueur; ++t)
        {
            const double m = droite != nullptr ? ((double) gauche[t] + (double) droite[t]) / 2.0 : (double) gauche[t];
            mono[(size_t) t] = (float) m;
            const double bande = medium.pas (m);
            const double bas = grave.pas (m);
            const double haut = aigu.pas (m);
            sommePlein += m * m;
            sommeMedium += bande * bande;
            energieGrave += bas * bas;
            energieAigu += haut * haut;
        }
        energieTotale += sommePlein;
        niveauPlein[(size_t) f] = 10.0 * std::log10 (sommePlein / longueur + 1.0e-20);
        niveauMedium[(size_t) f] = 10.0 * std::log10 (sommeMedium / longueur + 1.0e-20);
    }

    if (energieTotale > 0.0)
    {
        mesures.fractionGrave = energieGrave / energieTotale;
        mesures.fractionAigu = energieAigu / energieTotale;
    }
    mesures.fractionMedium = std::max (0.0, 1.0 - mesures.fractionGrave - mesures.fractionAigu);

    const double maximum = *std::max_element (niveauPlein.begin(), niveauPlein.end());
    std::vector<bool> actives ((size_t) trames);
    int nombreActives = 0;
    for (int f = 0; f < trames; ++f)
    {
        const double v = niveauPlein[(size_t) f];
        actives[(size_t) f] = v > maximum - 30.0 && v > -70.0;
        nombreActives += actives[(size_t) f] ? 1 : 0;
    }
    mesures.fractionActive = (double) nombreActives / trames;
    mesures.secondesActives = 0.01 * nombreActives;
    const double secondesSonnantes = 0.01 * (trames - compterPauses (actives));

    std::vector<double> lisse ((size_t) trames);
    for (int f = 0; f < trames; ++f)
    {
        const int debut = std::max (0, f - 2), fin = std::min (trames - 1, f + 2);
        double somme = 0.0;
        for (int g = debut; g <= fin; ++g)
            somme += niveauMedium[(size_t) g];
        lisse[(size_t) f] = somme / (fin - debut + 1);
    }

    const auto pics = trouverPics (lisse);
    mesures.picsParSeconde = (double) pics.size() / std::max (secondesSonnantes, 0.5);

    std::vector<double> chutes;
    for (const int p : pics)
        if (p + 12 < trames)
            chutes.push_back (niveauPlein[(size_t) p] - niveauPlein[(size_t) (p + 12)]);
    mesures.chuteMediane = mediane (std::move (chutes));

    const double seuilAttaque = maximum - 35.0;
    int attaques = 0, derniere = -100;
    for (int f = 3; f < trames; ++f)
    {
        const double v = niveauPlein[(size_t) f];
        if (v > seuilAttaque && v - niveauPlein[(size_t) (f - 3)] >= 9.0 && f - derniere >= 10)
        {
            ++attaques;
            derniere = f;
        }
    }
    const double secondesDiviseur = std::max (mesures.secondesActives, 0.5);
    mesures.attaquesParSeconde = attaques / secondesDiviseur;
    mesures.fluxParSeconde = compterPicsFlux (mono, frequence) / secondesDiviseur;
    return mesures;
}
} // namespace vantrel::autoreglage
