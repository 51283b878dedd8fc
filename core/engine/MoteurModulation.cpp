#include "core/engine/MoteurModulation.h"

#include "core/engine/Avx2.h"
#include "core/engine/Borner.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/CourbeDouce.h"
#include "core/engine/EcretageDoux.h"
#include "core/engine/InterpolationSinc.h"
#include "core/engine/PanoramiqueVoix.h"
#include "core/engine/Rythme.h"
#include "core/engine/TablesVoix.h"
#include "core/engine/Xorshift32.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define SIRVANE_MOTEUR_SSE2 1
#endif

namespace
{
constexpr double pi = 3.141592653589793238462643383280;

double coefficientUnPole (double frequence, double temps) noexcept
{
    return 1.0 - std::exp (-1.0 / (frequence * temps));
}

bool estFini (double x) noexcept
{
    return std::isfinite (x);
}
} // namespace

MoteurModulation::MoteurModulation() noexcept : echelleTriangle (1.0 / (2.0 * std::asin (0.97)))
{
    for (auto& v : affichageVoix)
        v.store (0.0f, std::memory_order_relaxed);
}

MoteurModulation::~MoteurModulation() = default;

//==============================================================================
void MoteurModulation::preparer (double frequence)
{
    const double fs = frequence > 0.0 && std::isfinite (frequence) ? frequence : 48000.0;
    frequenceEchantillonnage = fs;

    // Stops at 2^30 so an absurd rate cannot overflow the index; delays are clamped to the line.
    int32_t taille = 1;
    while (taille < 0.08 * fs + 128.0 && taille < (1 << 30))
        taille *= 2;
    ligneStereo.assign ((size_t) (2 * taille), 0.0f);
    for (auto& ligne : lignesFlanger)
        ligne.assign ((size_t) taille, 0.0f);
    masqueLigne = taille - 1;

    tableSinc.assign ((size_t) (lignesTableSinc * tapsSinc), 0.0);
    ecartsSinc.assign ((size_t) ((lignesTableSinc - 1) * tapsSinc), 0.0);
    remplirTableSinc (tableSinc.data());
    remplirEcartsSinc (tableSinc.data(), ecartsSinc.data());

    coefAttaqueSource = coefficientUnPole (fs, 0.002);
    coefAttaqueEffet = coefficientUnPole (fs, 0.0005);
    coefRelacheSource = coefficientUnPole (fs, 0.4);
    coefRelacheEffet = coefficientUnPole (fs, 0.05);
    coefBaisseGain = coefficientUnPole (fs, 0.002);
    coefHausseGain = coefficientUnPole (fs, 0.15);

    reglerLissage (tempsLissage);

    for (int v = 0; v < 4; ++v)
    {
        sinusDecalage[v] = std::sin (2.0 * pi * phasesChorus[(size_t) v]);
        cosinusDecalage[v] = std::cos (2.0 * pi * phasesChorus[(size_t) v]);
    }

    estPrepare = true;
    reinitialiser();
}

void MoteurModulation::reglerLissage (double temps) noexcept
{
    tempsLissage = std::max (temps, 0.0);
    const double fs = frequenceEchantillonnage;
    if (tempsLissage > 0.0)
    {
        coefLissage = 1.0 - std::exp (-2.0 / (fs * tempsLissage));
        coefLissageRetard = 1.0 - std::exp (-1.0 / (fs * 0.02));
        coefLissageProfondeur = 1.0 - std::exp (-2.0 / (fs * 0.1));
        pasRampeMode = 1.0 / (fs * 0.04);
    }
    else
    {
        coefLissage = coefLissageRetard = coefLissageProfondeur = pasRampeMode = 1.0;
    }
}

void MoteurModulation::reinitialiser() noexcept
{
    std::fill (ligneStereo.begin(), ligneStereo.end(), 0.0f);
    for (auto& ligne : lignesFlanger)
        std::fill (ligne.begin(), ligne.end(), 0.0f);

    for (auto& mode : coupeHautVoix)
        for (auto& e : mode)
            e = {};
    for (auto& mode : coupeBasVoix)
        for (auto& e : mode)
            e = {};
    for (auto& canal : etatsPhaser)
        std::fill (std::begin (canal), std::end (canal), 0.0);
    std::fill (std::begin (retourPhaser), std::end (retourPhaser), 0.0);
    std::fill (std::begin (enveloppeSource), std::end (enveloppeSource), 0.0);
    std::fill (std::begin (enveloppeEffet), std::end (enveloppeEffet), 0.0);
    for (auto& d : detecteurs)
        d = {};
    std::fill (std::begin (gainGarde), std::end (gainGarde), 1.0);

    positionEcriture = 0;
    phaseLfoDouble = 0.0;
    phaseLfo = 0.0;
    correctionParEchantillon = 0.0;
    recalageActif = false;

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

    lissageEnCours = false;
    premierBloc = true;
}

SIRVANE_EN_LIGNE void MoteurModulation::avancerPhase() noexcept
{
    double increment = courantes.frequence / frequenceEchantillonnage + correctionParEchantillon;

    if (recalageActif)
    {
        ++recalageCompte;
        const double v = (0.5 - 0.5 * cosTour (0.5 * recalageCompte / recalageDuree)) * recalageEcart;
        increment += v - recalageApplique;
        recalageApplique = v;
        if (recalageCompte >= recalageDuree)
            recalageActif = false;
    }

    const double p = phaseLfo + increment;
    phaseLfo = p - plancher (p);
    const double q = phaseLfoDouble + increment;
    phaseLfoDouble = q - 2.0 * plancher (q / 2.0);
}

//==============================================================================
void MoteurModulation::traiterBloc (float* const* canaux, int nombreCanaux, int n,
                                    const InstantaneParametres& instantane,
                                    const PositionTransport* transport) noexcept
{
    if (! estPrepare || n <= 0 || canaux == nullptr || canaux[0] == nullptr)
        return;

    const bool stereo = nombreCanaux > 1 && canaux[1] != nullptr;

    tempsParMesure = 4.0;
    if (transport != nullptr && std::isfinite (transport->tempsParMesure) && transport->tempsParMesure > 0.25)
        tempsParMesure = transport->tempsParMesure;

    appliquerParametres (instantane, stereo ? 2 : 1);
    if (premierBloc)
        calculerCoefficients();

    correctionParEchantillon = 0.0;

    if (instantane.sync && transport != nullptr && transport->ppqConnu && transport->enLecture
        && std::isfinite (transport->positionPpq))
    {
        const double cycle = tempsParCycle (instantane.note, tempsParMesure);
        const double c = transport->positionPpq / cycle;
        const double entier = std::floor (c);
        const double fraction = c - entier;

        if (premierBloc)
        {
            phaseLfo = fraction;
            phaseLfoDouble = std::fmod (entier, 2.0) + fraction;
            if (phaseLfoDouble < 0.0)
                phaseLfoDouble += 2.0;
        }
        else if (! recalageActif)
        {
            double ecart = fraction - phaseLfo;
            ecart -= std::floor (ecart + 0.5);
            if (std::abs (ecart) > 0.01)
            {
                // A large deviation (a transport jump or loop) is closed over 150 ms along a
                // half-cosine, so the sweep bends instead of jumping.
                recalageActif = true;
                recalageEcart = ecart;
                recalageApplique = 0.0;
                recalageCompte = 0;
                recalageDuree = std::max<int32_t> (1, (int32_t) std::lround (0.15 * frequenceEchantillonnage));
            }
            else
            {
                correctionParEchantillon = ecart / n;
            }
        }
    }

    premierBloc = false;

    if (stereo)
        traiterStereo (canaux[0], canaux[1], n);
    else
        traiterMono (canaux[0], n);

    affichagePhaseDouble.store (phaseLfoDouble, std::memory_order_relaxed);
    affichageFrequence.store (courantes.frequence, std::memory_order_relaxed);
    const int mode = std::clamp (instantane.mode, 0, 3);
    for (int v = 0; v < 4; ++v)
    {
        const double valeur = mode == 2 ? valeurVoix[v] : valeurVoix[v] * 1000.0 / frequenceEchantillonnage;
        affichageVoix[(size_t) v].store ((float) valeur, std::memory_order_relaxed);
    }
}

//==============================================================================
void MoteurModulation::appliquerParametres (const InstantaneParametres& s, int nombreCanaux) noexcept
{
    const double fs = frequenceEchantillonnage;

    cibles.frequence = frequenceLfo (s, tempsParMesure);
    cibles.profondeur = borner (s.depth, 0.0, 100.0, 50.0) / 100.0;
    cibles.reinjection = borner (s.feedback, -95.0, 95.0, 50.0) / 100.0;
    cibles.desaccord = borner (s.detune, 0.0, 50.0, 12.0);
    cibles.retardChorus = borner (s.delaiChorus, 3.0, 30.0, 10.0) * fs / 1000.0;
    cibles.retardDoubler = borner (s.delaiDoubler, 10.0, 40.0, 22.0) * fs / 1000.0;
    cibles.largeur = nombreCanaux >= 2 ? borner (s.largeur, 0.0, 100.0, 100.0) / 100.0 : 0.0;
    cibles.log2CoupeHaut = std::log2 (borner (s.coupeHaut, 1000.0, 20000.0, 12000.0));
    cibles.log2CoupeBas = std::log2 (borner (s.coupeBas, 20.0, 1000.0, 80.0));
    cibles.melange = borner (s.mix, 0.0, 100.0, 50.0) / 100.0;
    const double sortieDb = borner (s.sortie, -12.0, 12.0, 0.0);
    cibles.gainSortie = sortieDb == 0.0 ? 1.0 : std::pow (10.0, sortieDb / 20.0);

    const int nombreVoix = std::clamp (s.voix, 1, 4);
    for (int i = 0; i < 4; ++i)
    {
        if (i < nombreVoix)
        {
            cibles.voixActive[i] = 1.0;
            cibles.panVoix[i] = panoramiqueVoix (i, nombreVoix);
        }
        else
        {
            // A voice that fades out keeps its place.
            cibles.voixActive[i] = 0.0;
            cibles.panVoix[i] = courantes.panVoix[i];
        }

        // A silent voice that fades in starts at its new place.
        if (courantes.voixActive[i] <= 0.0 && intermediaires.voixActive[i] <= 0.0)
            intermediaires.panVoix[i] = courantes.panVoix[i] = cibles.panVoix[i];
    }

    const int mode = std::clamp (s.mode, 0, 3);
    for (int i = 0; i < 4; ++i)
    {
        cibles.rampeMode[i] = i == mode ? 1.0 : 0.0;
        if (i == mode && ! modesActifs[i])
        {
            preparerEntreeMode (i);
            modesActifs[i] = true;
        }
    }

    if (premierBloc)
    {
        intermediaires = cibles;
        courantes = intermediaires;
        for (int i = 0; i < 4; ++i)
            modesActifs[i] = i == mode;
    }

    lissageEnCours = ! (memesCibles (courantes, cibles) && memesCibles (intermediaires, cibles));
}

void MoteurModulation::preparerEntreeMode (int mode) noexcept
{
    if (mode == 0 || mode == 3)
    {
        const int f = mode == 0 ? 0 : 1;
        for (int c = 0; c < 2; ++c)
        {
            coupeHautVoix[f][c] = {};
            coupeBasVoix[f][c] = {};
        }
        enveloppeSource[mode] = 0.0;
        enveloppeEffet[mode] = 0.0;
        gainGarde[mode] = 1.0;
        return;
    }

    if (mode == 2)
    {
        for (auto& canal : etatsPhaser)
            std::fill (std::begin (canal), std::end (canal), 0.0);
        std::fill (std::begin (retourPhaser), std::end (retourPhaser), 0.0);
    }

    // The wet detectors start from what the source detectors heard while the mode was
    // off, so the guard starts settled; the flanger's lines kept the input meanwhile.
    detecteurs[mode] = detecteurs[0];
    enveloppeEffet[mode] = enveloppeSource[mode];
    gainGarde[mode] = 1.0;
}

bool MoteurModulation::lisserParametres() noexcept
{
    const double c = coefLissage;
    lisserDeux (courantes.frequence, intermediaires.frequence, cibles.frequence, c);
    lisserDeux (courantes.profondeur, intermediaires.profondeur, cibles.profondeur, coefLissageProfondeur);
    lisserDeux (courantes.reinjection, intermediaires.reinjection, cibles.reinjection, c);
    lisserDeux (courantes.desaccord, intermediaires.desaccord, cibles.desaccord, c);
    lisserLimite (courantes.retardChorus, intermediaires.retardChorus, cibles.retardChorus);
    lisserLimite (courantes.retardDoubler, intermediaires.retardDoubler, cibles.retardDoubler);
    lisserDeux (courantes.largeur, intermediaires.largeur, cibles.largeur, c);
    lisserDeux (courantes.log2CoupeHaut, intermediaires.log2CoupeHaut, cibles.log2CoupeHaut, c);
    lisserDeux (courantes.log2CoupeBas, intermediaires.log2CoupeBas, cibles.log2CoupeBas, c);
    lisserDeux (courantes.melange, intermediaires.melange, cibles.melange, c);
    lisserDeux (courantes.gainSortie, intermediaires.gainSortie, cibles.gainSortie, c);
    for (int i = 0; i < 4; ++i)
    {
        lisserDeux (courantes.voixActive[i], intermediaires.voixActive[i], cibles.voixActive[i], c);
        lisserDeux (courantes.panVoix[i], intermediaires.panVoix[i], cibles.panVoix[i], c);
    }

    for (int i = 0; i < 4; ++i)
    {
        const double t = cibles.rampeMode[i];
        double r = courantes.rampeMode[i];
        r = t > r ? std::min (r + pasRampeMode, t) : std::max (r - pasRampeMode, t);
        courantes.rampeMode[i] = intermediaires.rampeMode[i] = r;
        if (r <= 0.0 && t <= 0.0)
            modesActifs[i] = false;
    }

    calculerCoefficients();

    return memesCibles (courantes, cibles) && memesCibles (intermediaires, cibles);
}

void MoteurModulation::lisserLimite (double& courante, double& intermediaire, double cible) noexcept
{
    // The first stage is a slew limiter: 0.03 samples per sample bounds the pitch shift of a
    // delay change to 3 %.
    double pas = cible - intermediaire;
    if (tempsLissage > 0.0)
        pas = std::clamp (pas, -0.03, 0.03);
    intermediaire += pas;
    if (std::abs (cible - intermediaire) < 1.0e-9)
        intermediaire = cible;

    courante += (intermediaire - courante) * coefLissageRetard;
    if (intermediaire == cible && std::abs (cible - courante) < 1.0e-5)
        courante = cible;
}

void MoteurModulation::calculerCoefficients() noexcept
{
    const double fs = frequenceEchantillonnage;
    const double nyquistUtile = 0.45 * fs;

    svfCoefficients (coefsCoupeHaut, coupureVersG (std::exp2 (courantes.log2CoupeHaut), fs));
    const double coupeBas = std::clamp (std::exp2 (courantes.log2CoupeBas), 1.0, nyquistUtile);
    svfCoefficients (coefsCoupeBas, std::tan (pi * coupeBas / fs));

    double sommeVoix = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        // Equal-power pan: cos and sin of (t + 1) pi / 4, that is of (t + 1) / 8 of a turn.
        const double t = std::clamp (courantes.largeur * courantes.panVoix[i], -1.0, 1.0);
        sinCosTour ((t + 1.0) / 8.0, gainVoixDroite[i], gainVoixGauche[i]);
        poidsEntreeGauche[i] = (1.0 - t) / 2.0;
        poidsEntreeDroite[i] = (1.0 + t) / 2.0;
        sommeVoix += courantes.voixActive[i] * courantes.voixActive[i];
    }
    normeVoix = sommeVoix > 1.0e-12 ? std::sqrt (2.0 / sommeVoix) : 0.0;

    const double m = courantes.melange;
    double sinusMelange, cosinusMelange;   // of m pi / 2, a quarter turn at m = 1
    sinCosTour (m / 4.0, sinusMelange, cosinusMelange);
    const double secPuissance = m >= 1.0 ? 0.0 : cosinusMelange;
    const double effetPuissance = m <= 0.0 ? 0.0 : sinusMelange;
    gainSec[0] = gainSec[3] = secPuissance;
    gainEffet[0] = gainEffet[3] = effetPuissance;
    gainSec[1] = gainSec[2] = 1.0 - m;
    gainEffet[1] = gainEffet[2] = m;

    double w[4], sommePoids = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        w[i] = courbeDouce (courantes.rampeMode[i]);
        sommePoids += w[i];
    }
    for (int i = 0; i < 4; ++i)
        poidsMode[i] = sommePoids > 0.0 ? w[i] / sommePoids : (i == 0 ? 1.0 : 0.0);

    echelleDerive = courantes.desaccord / 1731.234;
    const double limite = (0.12 * courantes.desaccord + 2.0) * fs / 1000.0;
    for (int i = 0; i < 4; ++i)
    {
        limiteDerive[i] = std::min (limite, 0.35 * rapportsDoubler[(size_t) i] * courantes.retardDoubler);
        calculerPasDerive (i);
    }

    // Chorus sweep: G is the depth in samples (5 ms at full depth); d x G / (d^8 + G^8)^(1/8)
    // is a smooth minimum of d and G that keeps the sweep clear of the 17-sample floor.
    if (courantes.profondeur == profondeurBalayage && courantes.retardChorus == retardBalayage
        && fs == frequenceBalayage)
        return;   // unchanged inputs: spare the twelve powers while other settings glide
    profondeurBalayage = courantes.profondeur;
    retardBalayage = courantes.retardChorus;
    frequenceBalayage = fs;

    const double g = courantes.profondeur * 5.0 * fs / 1000.0;
    for (int v = 0; v < 4; ++v)
    {
        baseChorus[v] = (1.0 + variationsChorus[(size_t) v]) * courantes.retardChorus;
        double balayage = 0.0;
        if (g > 0.0)
        {
            const double d = 0.85 * std::max (baseChorus[v] - 17.0, 0.0);
            if (d > 0.0)
            {
                // x^8 by three squarings and its eighth root by three square roots: within
                // a few ulps of the powers, at a fraction of their cost while depth glides.
                auto huitieme = [] (double x) { x *= x; x *= x; return x * x; };
                balayage = d * g / std::sqrt (std::sqrt (std::sqrt (huitieme (d) + huitieme (g))));
            }
        }
        balayageChorus[v] = balayage;
    }
}

//==============================================================================
SIRVANE_EN_LIGNE double MoteurModulation::melanger (int mode, double sec, double effet) const noexcept
{
    double y = gainSec[mode] * sec;
    if (gainEffet[mode] > 0.0)
        y += gainEffet[mode] * ecretageDoux (effet);
    return y;
}

SIRVANE_EN_LIGNE void MoteurModulation::calculerLfo (int mode, double* valeurs) noexcept
{
    if (mode == 0 || mode == 3)
        calculerRetardsVoix (mode == 3, valeurs);
    else if (mode == 1)
        retardsFlanger (valeurs);
    else
        coefficientsPhaser (valeurs);
}

template <int modeSeul, bool precalcule>
SIRVANE_EN_LIGNE void MoteurModulation::echantillonStereo (float* gauche, float* droite, int i, const double* lfo) noexcept
{
    const double xG = gauche[i], xD = droite[i];
    const double eG = estFini (xG) ? xG : 0.0;
    const double eD = estFini (xD) ? xD : 0.0;

    // The Flanger's and the Phaser's dry envelopes follow the input whether the modes run
    // or not; once per sample, before the guards read them.
    gardeNiveauSource (eG, eD, 2);

    // With modeSeul >= 0 only that mode runs and no setting moves: the same steps without
    // looking the modes up for every sample.
    const int actifs = modeSeul >= 0 ? 1
                                     : (int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2]
                                           + (int) modesActifs[3];
    double sG = 0.0, sD = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        if (modeSeul >= 0 ? j != modeSeul : ! modesActifs[j])
        {
            if (j == 1)
            {
                lignesFlanger[0][(size_t) positionEcriture] = (float) eG;
                lignesFlanger[1][(size_t) positionEcriture] = (float) eD;
            }
            continue;
        }

        // What the LFO gives this mode (delays or all-pass coefficients) depends only on the
        // phase, the drifts and the settings, so it may have been computed ahead.
        double valeurs[4] {};
        if (! precalcule)
            calculerLfo (j, valeurs);
        const double* v = precalcule ? lfo : valeurs;

        double wG = 0.0, wD = 0.0;
        if (j == 0)
            voixStereo (false, v, wG, wD);
        else if (j == 1)
        {
            flangerStereo (eG, eD, v, wG, wD);
            gardeNiveauEffet (1, wG, wD, 2);
        }
        else if (j == 2)
        {
            phaserStereo (eG, eD, v, wG, wD);
            gardeNiveauEffet (2, wG, wD, 2);
        }
        else
        {
            voixStereo (true, v, wG, wD);
            if (! precalcule)
                for (int voix = 0; voix < 4; ++voix)
                    avancerDerive (voix);
        }

        const double yG = melanger (j, xG, wG);
        const double yD = melanger (j, xD, wD);
        if (actifs <= 1)
        {
            sG = yG;
            sD = yD;
        }
        else
        {
            sG += poidsMode[j] * yG;
            sD += poidsMode[j] * yD;
        }
    }

    ligneStereo[(size_t) (2 * positionEcriture)] = (float) eG;
    ligneStereo[(size_t) (2 * positionEcriture + 1)] = (float) eD;
    positionEcriture = (positionEcriture + 1) & masqueLigne;

    if (! precalcule)
        avancerPhase();

    if (courantes.gainSortie != 1.0)
    {
        sG *= courantes.gainSortie;
        sD *= courantes.gainSortie;
    }
    gauche[i] = (float) sG;
    droite[i] = (float) sD;
}

template <int mode>
SIRVANE_EN_LIGNE void MoteurModulation::traiterStereoStable (float* gauche, float* droite, int i, int n) noexcept
{
    // Settled, one mode: the LFO's values for a slice of samples first, then the audio. The
    // LFO chain (sine, arcsine, powers, divisions) no longer waits on the audio of each
    // sample, and the same operations on the same values give the same results.
    while (i < n)
    {
        const int m = std::min (n - i, tailleTranche);
        for (int k = 0; k < m; ++k)
        {
            calculerLfo (mode, tranche[k]);
            if (mode == 3)
                for (int voix = 0; voix < 4; ++voix)
                    avancerDerive (voix);
            avancerPhase();
        }
        for (int k = 0; k < m; ++k)
            echantillonStereo<mode, true> (gauche, droite, i + k, tranche[k]);
        i += m;
    }
}

SIRVANE_EN_LIGNE void MoteurModulation::traiterStereoCorps (float* gauche, float* droite, int n) noexcept
{
    int i = 0;
    for (; i < n; ++i)
    {
        if (lissageEnCours && lisserParametres())
            lissageEnCours = false;

        // Settled with one mode: nothing can change before the next block, so the rest of
        // this one takes that mode's own loop.
        if (! lissageEnCours && (int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2] + (int) modesActifs[3] == 1)
            break;
        echantillonStereo<-1, false> (gauche, droite, i, nullptr);
    }

    if (i >= n)
        return;
    if (modesActifs[0])
        traiterStereoStable<0> (gauche, droite, i, n);
    else if (modesActifs[1])
        traiterStereoStable<1> (gauche, droite, i, n);
    else if (modesActifs[2])
        traiterStereoStable<2> (gauche, droite, i, n);
    else
        traiterStereoStable<3> (gauche, droite, i, n);
}

SIRVANE_EN_LIGNE void MoteurModulation::traiterMonoCorps (float* gauche, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (lissageEnCours && lisserParametres())
            lissageEnCours = false;

        const double x = gauche[i];
        const double e = estFini (x) ? x : 0.0;

        gardeNiveauSource (e, e, 1);

        const int actifs = (int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2] + (int) modesActifs[3];
        double s = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            if (! modesActifs[j])
            {
                if (j == 1)
                    lignesFlanger[0][(size_t) positionEcriture] = (float) e;
                continue;
            }

            double wG = 0.0, wD = 0.0;
            if (j == 0)
                voixMono (false, wG, wD);
            else if (j == 1)
            {
                wG = wD = etageFlanger (0, e, retardFlangerEchantillons (phaseLfo));
                entreeDetecteur[1] = entreeDetecteur[0];
                gardeNiveauEffet (1, wG, wD, 1);
            }
            else if (j == 2)
            {
                phaserMono (e, wG, wD);
                gardeNiveauEffet (2, wG, wD, 1);
            }
            else
            {
                voixMono (true, wG, wD);
                for (int v = 0; v < 4; ++v)
                    avancerDerive (v);
            }

            const double y = melanger (j, x, wG);
            if (actifs <= 1)
                s = y;
            else
                s += poidsMode[j] * y;
        }

        ligneStereo[(size_t) (2 * positionEcriture)] = (float) e;
        ligneStereo[(size_t) (2 * positionEcriture + 1)] = 0.0f;
        positionEcriture = (positionEcriture + 1) & masqueLigne;

        avancerPhase();

        if (courantes.gainSortie != 1.0)
            s *= courantes.gainSortie;
        gauche[i] = (float) s;
    }
}

// The two versions of each loop: the same source, compiled for the baseline and for AVX2.
#if SIRVANE_AVX2
SIRVANE_CIBLE_AVX2 void MoteurModulation::traiterStereoAvx2 (float* gauche, float* droite, int n) noexcept
{
    traiterStereoCorps (gauche, droite, n);
}

SIRVANE_CIBLE_AVX2 void MoteurModulation::traiterMonoAvx2 (float* gauche, int n) noexcept
{
    traiterMonoCorps (gauche, n);
}
#endif

void MoteurModulation::traiterStereo (float* gauche, float* droite, int n) noexcept
{
#if SIRVANE_AVX2
    if (avx2Disponible)
    {
        traiterStereoAvx2 (gauche, droite, n);
        return;
    }
#endif
    traiterStereoCorps (gauche, droite, n);
}

void MoteurModulation::traiterMono (float* gauche, int n) noexcept
{
#if SIRVANE_AVX2
    if (avx2Disponible)
    {
        traiterMonoAvx2 (gauche, n);
        return;
    }
#endif
    traiterMonoCorps (gauche, n);
}

//==============================================================================
SIRVANE_EN_LIGNE void MoteurModulation::calculerRetardsVoix (bool doubler, double* retards) noexcept
{
    double sinus = 0.0, cosinus = 0.0;
    double glissements[4] {};   // the doubler drifts' half-cosine glides, 0..1
    if (! doubler)
    {
        sinCosTour (phaseLfo, sinus, cosinus);
    }
    else
    {
#if SIRVANE_MOTEUR_SSE2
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

    const double maximum = masqueLigne - 64;
    for (int v = 0; v < 4; ++v)
    {
        if (! (courantes.voixActive[v] > 0.0))
            continue;

        double r;
        if (doubler)
        {
            const auto& d = derives[v];
            const double derive = d.precedent + (d.cible - d.precedent) * glissements[v];
            r = derive * limiteDerive[v] + rapportsDoubler[(size_t) v] * courantes.retardDoubler;
        }
        else
        {
            // sin (2 pi (offset + phase)) for the voice's offset, from the one sine and cosine.
            r = baseChorus[v] + balayageChorus[v] * (sinus * cosinusDecalage[v] + cosinus * sinusDecalage[v]);
        }

        // A NaN delay (never expected) reads at the floor rather than at an undefined index.
        retards[v] = ! (r >= 17.0) ? 17.0 : (r > maximum ? maximum : r);
        valeurVoix[v] = retards[v];
    }
}

SIRVANE_EN_LIGNE void MoteurModulation::voixStereo (bool doubler, const double* retards, double& sortieGauche,
                                                    double& sortieDroite) noexcept
{
    double sommeG = 0.0, sommeD = 0.0;
    for (int v = 0; v < 4; ++v)
    {
        if (! (courantes.voixActive[v] > 0.0))
            continue;

        double lG, lD;
        lireRetardStereo (retards[v], lG, lD);
        const double s = lG * poidsEntreeGauche[v] + lD * poidsEntreeDroite[v];
        sommeG += courantes.voixActive[v] * gainVoixGauche[v] * s;
        sommeD += courantes.voixActive[v] * gainVoixDroite[v] * s;
    }

    const int f = doubler ? 1 : 0;
    sortieGauche = sommeG * normeVoix;
    sortieDroite = sommeD * normeVoix;
    svfCoupesStereo (coupeBasVoix[f], coupeHautVoix[f], coefsCoupeBas, coefsCoupeHaut, sortieGauche, sortieDroite);
}

SIRVANE_EN_LIGNE void MoteurModulation::voixMono (bool doubler, double& sortieGauche, double& sortieDroite) noexcept
{
    double retards[4] {};
    calculerRetardsVoix (doubler, retards);

    double somme = 0.0;
    for (int v = 0; v < 4; ++v)
    {
        if (! (courantes.voixActive[v] > 0.0))
            continue;

        double lG, lD;
        lireRetardStereo (retards[v], lG, lD);
        somme += gainVoixGauche[v] * lG * courantes.voixActive[v];
    }

    const int f = doubler ? 1 : 0;
    sortieGauche = sortieDroite = svfPasseBas (coupeHautVoix[f][0], coefsCoupeHaut,
                                               svfPasseHaut (coupeBasVoix[f][0], coefsCoupeBas, somme * normeVoix));
}

void MoteurModulation::calculerPasDerive (int v) noexcept
{
    const double s = echelleDerive, limite = limiteDerive[v];
    const auto& d = derives[v];
    pasDerive[v] = s > 0.0 && limite > 1.0e-9
                       ? (2.0 * s / limite) / (pi * std::max (std::abs (d.cible - d.precedent), 0.05))
                       : 0.0;
}

SIRVANE_EN_LIGNE void MoteurModulation::avancerDerive (int v) noexcept
{
    if (echelleDerive <= 0.0 || limiteDerive[v] <= 1.0e-9)
        return;

    // The step only changes with the detune, the drift depth and the glide's end points, so
    // it is kept from when one of them last changed.
    auto& d = derives[v];
    d.avancement += pasDerive[v];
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

//==============================================================================
SIRVANE_EN_LIGNE double MoteurModulation::retardFlangerEchantillons (double phase) const noexcept
{
    // retardFlanger (lfoTriangleDoux (phase), depth) in samples, with the fast sine, arcsine
    // and power of two.
    const double x = asinRapide (0.97 * sinTour (phase)) * echelleTriangle + 0.5;
    const double p = std::clamp (courantes.profondeur, 0.0, 1.0);
    const double v = std::clamp (x, 0.0, 1.0);
    const double retard = 1.9027 * exp2Rapide (4.5 * p * (v - 0.5)) * frequenceEchantillonnage / 1000.0;
    const double maximum = masqueLigne - 64;
    return ! (retard >= 17.0) ? 17.0 : (retard > maximum ? maximum : retard);
}

SIRVANE_EN_LIGNE double MoteurModulation::etageFlanger (int canal, double entree, double retard) noexcept
{
    valeurVoix[canal] = retard;
    auto& ligne = lignesFlanger[canal];
    const double y = lireRetardMono (ligne, retard);
    double u = y * (courantes.reinjection * courantes.rampeMode[1]) + entree;
    if (! estFini (u) || std::abs (u) > 1.0e6)
        u = 0.0;
    ligne[(size_t) positionEcriture] = std::abs (u) < 1.0e-20 ? 0.0f : (float) u;
    entreeDetecteur[canal] = u;
    return y;
}

SIRVANE_EN_LIGNE void MoteurModulation::retardsFlanger (double* retards) const noexcept
{
#if SIRVANE_MOTEUR_SSE2
    // Both channels' delays side by side, as retardFlangerEchantillons computes each.
    const __m128d phases = _mm_set_pd (phaseLfo + courantes.largeur * 0.5, phaseLfo);
    __m128d sinus, cosinus;
    sinCosTourPaire (phases, sinus, cosinus);
    const __m128d x = _mm_add_pd (
        _mm_mul_pd (asinPaire (_mm_mul_pd (_mm_set1_pd (0.97), sinus)), _mm_set1_pd (echelleTriangle)),
        _mm_set1_pd (0.5));
    const double p = std::clamp (courantes.profondeur, 0.0, 1.0);
    const __m128d v = _mm_min_pd (_mm_max_pd (x, _mm_setzero_pd()), _mm_set1_pd (1.0));
    const __m128d puissance = exp2Paire (_mm_mul_pd (_mm_set1_pd (4.5 * p), _mm_sub_pd (v, _mm_set1_pd (0.5))));
    __m128d retard = _mm_div_pd (
        _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (1.9027), puissance), _mm_set1_pd (frequenceEchantillonnage)),
        _mm_set1_pd (1000.0));
    retard = _mm_min_pd (_mm_max_pd (retard, _mm_set1_pd (17.0)), _mm_set1_pd (masqueLigne - 64));
    _mm_storeu_pd (retards, retard);
#else
    retards[0] = retardFlangerEchantillons (phaseLfo);
    retards[1] = retardFlangerEchantillons (phaseLfo + courantes.largeur * 0.5);
#endif
}

SIRVANE_EN_LIGNE void MoteurModulation::flangerStereo (double entreeGauche, double entreeDroite, const double* retards,
                                                       double& sortieGauche, double& sortieDroite) noexcept
{
    sortieGauche = etageFlanger (0, entreeGauche, retards[0]);
    sortieDroite = etageFlanger (1, entreeDroite, retards[1]);
}

SIRVANE_EN_LIGNE double MoteurModulation::coefficientPhaser (int canal, double phase) noexcept
{
    // frequencePhaser (lfoCosinus (phase), depth), then the all-pass coefficient from
    // tan (pi f / fs), with the fast cosine, power of two and tangent.
    const double fs = frequenceEchantillonnage;
    const double x = 0.5 - 0.5 * cosTour (phase);
    const double p = std::clamp (courantes.profondeur, 0.0, 1.0);
    const double v = std::clamp (x, 0.0, 1.0);
    const double f = std::clamp (700.0 * exp2Rapide (6.0 * p * (v - 0.5)), 10.0, 0.45 * fs);
    valeurVoix[canal] = f;

    double sinus, cosinus;
    sinCosTour (0.5 * f / fs, sinus, cosinus);
    const double t = sinus / cosinus;
    return (t - 1.0) / (t + 1.0);
}

#if SIRVANE_MOTEUR_SSE2
SIRVANE_EN_LIGNE __m128d MoteurModulation::coefficientsPhaserPaire (double phaseGauche, double phaseDroite) noexcept
{
    const double fs = frequenceEchantillonnage;
    __m128d sinus, cosinus;
    sinCosTourPaire (_mm_set_pd (phaseDroite, phaseGauche), sinus, cosinus);
    const __m128d demi = _mm_set1_pd (0.5);
    const __m128d x = _mm_sub_pd (demi, _mm_mul_pd (demi, cosinus));
    const double p = std::clamp (courantes.profondeur, 0.0, 1.0);
    const __m128d v = _mm_min_pd (_mm_max_pd (x, _mm_setzero_pd()), _mm_set1_pd (1.0));
    __m128d f = _mm_mul_pd (_mm_set1_pd (700.0), exp2Paire (_mm_mul_pd (_mm_set1_pd (6.0 * p), _mm_sub_pd (v, demi))));
    f = _mm_min_pd (_mm_max_pd (f, _mm_set1_pd (10.0)), _mm_set1_pd (0.45 * fs));
    valeurVoix[0] = _mm_cvtsd_f64 (f);
    valeurVoix[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (f, f));

    sinCosTourPaire (_mm_div_pd (_mm_mul_pd (demi, f), _mm_set1_pd (fs)), sinus, cosinus);
    const __m128d t = _mm_div_pd (sinus, cosinus);
    const __m128d un = _mm_set1_pd (1.0);
    return _mm_div_pd (_mm_sub_pd (t, un), _mm_add_pd (t, un));
}
#endif

SIRVANE_EN_LIGNE double MoteurModulation::sortiePhaser (int canal, double y) noexcept
{
    if (! estFini (y) || std::abs (y) > 1.0e6)
    {
        std::fill (etatsPhaser[canal], etatsPhaser[canal] + 6, 0.0);
        y = 0.0;
    }
    retourPhaser[canal] = ecraserDenormal (y);
    return y;
}

SIRVANE_EN_LIGNE void MoteurModulation::coefficientsPhaser (double* coefficients) noexcept
{
#if SIRVANE_MOTEUR_SSE2
    // Both channels' coefficients side by side, as coefficientPhaser computes each.
    _mm_storeu_pd (coefficients, coefficientsPhaserPaire (phaseLfo, phaseLfo + courantes.largeur * 0.5));
#else
    coefficients[0] = coefficientPhaser (0, phaseLfo);
    coefficients[1] = coefficientPhaser (1, phaseLfo + courantes.largeur * 0.5);
#endif
}

SIRVANE_EN_LIGNE void MoteurModulation::phaserStereo (double entreeGauche, double entreeDroite, const double* coefficients,
                                                      double& sortieGauche, double& sortieDroite) noexcept
{
    const double aG = coefficients[0], aD = coefficients[1];
    const double fb = courantes.rampeMode[2] * courantes.reinjection;
    const double uG = fb * retourPhaser[0] + entreeGauche;
    const double uD = fb * retourPhaser[1] + entreeDroite;
    entreeDetecteur[0] = uG;
    entreeDetecteur[1] = uD;

    // The six stages of both channels side by side, as the scalar form below computes each.
#if SIRVANE_MOTEUR_SSE2
    const __m128d a = _mm_set_pd (aD, aG);
    const __m128d seuil = _mm_set1_pd (1.0e-30), signe = _mm_set1_pd (-0.0);
    __m128d u = _mm_set_pd (uD, uG);
    for (int k = 0; k < 6; ++k)
    {
        const __m128d etat = _mm_set_pd (etatsPhaser[1][k], etatsPhaser[0][k]);
        const __m128d y = _mm_add_pd (_mm_mul_pd (a, u), etat);
        __m128d suivant = _mm_sub_pd (u, _mm_mul_pd (a, y));
        suivant = _mm_and_pd (suivant, _mm_cmpnlt_pd (_mm_andnot_pd (signe, suivant), seuil));
        _mm_storel_pd (&etatsPhaser[0][k], suivant);
        _mm_storeh_pd (&etatsPhaser[1][k], suivant);
        u = y;
    }
    const double yG = _mm_cvtsd_f64 (u);
    const double yD = _mm_cvtsd_f64 (_mm_unpackhi_pd (u, u));
#else
    double yG = uG, yD = uD, vG = uG, vD = uD;
    for (int k = 0; k < 6; ++k)
    {
        yG = aG * vG + etatsPhaser[0][k];
        yD = aD * vD + etatsPhaser[1][k];
        etatsPhaser[0][k] = ecraserDenormal (vG - aG * yG);
        etatsPhaser[1][k] = ecraserDenormal (vD - aD * yD);
        vG = yG;
        vD = yD;
    }
#endif
    sortieGauche = sortiePhaser (0, yG);
    sortieDroite = sortiePhaser (1, yD);
}

SIRVANE_EN_LIGNE void MoteurModulation::phaserMono (double entree, double& sortieGauche, double& sortieDroite) noexcept
{
    const double a = coefficientPhaser (0, phaseLfo);
    double u = courantes.rampeMode[2] * courantes.reinjection * retourPhaser[0] + entree;
    entreeDetecteur[0] = entreeDetecteur[1] = u;

    double y = u;
    for (int k = 0; k < 6; ++k)
    {
        y = a * u + etatsPhaser[0][k];
        etatsPhaser[0][k] = ecraserDenormal (u - a * y);
        u = y;
    }
    sortieGauche = sortieDroite = sortiePhaser (0, y);
}

//==============================================================================
SIRVANE_EN_LIGNE void MoteurModulation::gardeNiveauSource (double entreeGauche, double entreeDroite, int nombreCanaux) noexcept
{
    double p = 0.0;
    if (nombreCanaux >= 2)
    {
        double pG, pD;
        hilbertPaire (detecteurs[0], entreeGauche, entreeDroite, pG, pD);
        p = (pG + pD) / 2.0;
    }
    else
    {
        p = hilbertGauche (detecteurs[0], entreeGauche);
    }
    const double e = std::sqrt (p);
    for (int mode = 1; mode <= 2; ++mode)
    {
        double& enveloppe = enveloppeSource[mode];
        enveloppe += (e - enveloppe) * (e > enveloppe ? coefAttaqueSource : coefRelacheSource);
        enveloppe = ecraserDenormal (enveloppe);
    }
}

SIRVANE_EN_LIGNE void MoteurModulation::gardeNiveauEffet (int mode, double& effetGauche, double& effetDroite, int nombreCanaux) noexcept
{
    const double source = enveloppeSource[mode];   // followed at the start of the sample

    // The wet detectors hear what enters the feedback loop, not the delayed output.
    double q = 0.0;
    if (nombreCanaux >= 2)
    {
        double qG, qD;
        hilbertPaire (detecteurs[mode], entreeDetecteur[0], entreeDetecteur[1], qG, qD);
        q = (qG + qD) / 2.0;
    }
    else
    {
        q = hilbertGauche (detecteurs[mode], entreeDetecteur[0]);
    }
    const double w = std::sqrt (q);
    double& enveloppe = enveloppeEffet[mode];
    enveloppe += (w - enveloppe) * (w > enveloppe ? coefAttaqueEffet : coefRelacheEffet);
    enveloppe = ecraserDenormal (enveloppe);

    double cible = 1.0;
    if (enveloppe > 1.0e-12)
    {
        // At most about +1 dB over the dry envelope; a NaN quotient fails the test and gives 1.
        const double quotient = 1.122 * source / std::max (w, enveloppe);
        cible = quotient < 1.0 ? quotient : 1.0;
    }

    double& gain = gainGarde[mode];
    gain += (cible - gain) * (gain > cible ? coefBaisseGain : coefHausseGain);
    gain = ecraserDenormal (gain);

    effetGauche *= gain;
    effetDroite *= gain;
}

//==============================================================================
SIRVANE_EN_LIGNE double MoteurModulation::lireRetardMono (const std::vector<float>& ligne, double retard) const noexcept
{
    return lireSincMono (ligne.data(), masqueLigne, positionEcriture, retard, tableSinc.data(), ecartsSinc.data());
}

SIRVANE_EN_LIGNE void MoteurModulation::lireRetardStereo (double retard, double& gauche, double& droite) const noexcept
{
    lireSincStereo (ligneStereo.data(), masqueLigne, positionEcriture, retard, tableSinc.data(), ecartsSinc.data(),
                    gauche, droite);
}
