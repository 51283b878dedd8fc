#include "core/engine/MoteurModulation.h"

#include "core/engine/Avx2.h"
#include "core/engine/Borner.h"
#include "core/engine/CalculRapide.h"
#include "core/engine/CourbeDouce.h"
#include "core/engine/EcretageDoux.h"
#include "core/engine/PanoramiqueVoix.h"
#include "core/engine/Rythme.h"

#include <algorithm>
#include <cmath>

namespace
{
// The modes as the per-mode arrays and the sample loops index them.
constexpr int modeChorus = indice (Mode::chorus), modeFlanger = indice (Mode::flanger),
              modePhaser = indice (Mode::phaser), modeDoubler = indice (Mode::doubler);
} // namespace

MoteurModulation::MoteurModulation() noexcept
{
    for (auto& v : affichageVoix)
        v.store (0.0f, std::memory_order_relaxed);
}

MoteurModulation::~MoteurModulation() = default;

//==============================================================================
void MoteurModulation::preparer (double frequence)
{
    const double fs = frequence > 0.0 && std::isfinite (frequence) ? frequence : 48000.0;
    echantillonnage = fs;

    lignesRetard.preparer (fs);
    gardeNiveau.preparer (fs);
    voixModulees.preparer (fs);
    etagesFlanger.preparer (fs);
    etagesPhaser.preparer (fs);
    horlogeLfo.preparer (fs);
    reglerLissage (tempsLissage);

    estPrepare = true;
    reinitialiser();
}

void MoteurModulation::reglerLissage (double temps) noexcept
{
    tempsLissage = std::max (temps, 0.0);
    const double fs = echantillonnage;
    if (tempsLissage > 0.0)
    {
        coefficientLissage = 1.0 - std::exp (-2.0 / (fs * tempsLissage));
        coefLissageRetard = 1.0 - std::exp (-1.0 / (fs * 0.02));
        coefficientLissageProfondeur = 1.0 - std::exp (-2.0 / (fs * 0.1));
        pasRampe = 1.0 / (fs * 0.04);
    }
    else
    {
        coefficientLissage = coefLissageRetard = coefficientLissageProfondeur = pasRampe = 1.0;
    }
}

void MoteurModulation::reinitialiser() noexcept
{
    lignesRetard.vider();
    voixModulees.vider();
    etagesPhaser.vider();
    gardeNiveau.vider();
    horlogeLfo.reinitialiser();

    lissageActif = false;
    premierBloc = true;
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

    horlogeLfo.suivreTransport (instantane, tempsParMesure, transport, premierBloc, n);
    premierBloc = false;

    if (stereo)
        traiterStereo (canaux[0], canaux[1], n);
    else
        traiterMono (canaux[0], n);

    affichagePhaseDouble.store (horlogeLfo.phaseDouble(), std::memory_order_relaxed);
    affichageFrequence.store (reglagesCourants.frequence, std::memory_order_relaxed);
    const bool enHertz = bornerMode (instantane.mode) == Mode::phaser;
    for (int v = 0; v < 4; ++v)
    {
        const double valeur = enHertz ? valeursVoix[v] : valeursVoix[v] * 1000.0 / echantillonnage;
        affichageVoix[(size_t) v].store ((float) valeur, std::memory_order_relaxed);
    }
}

//==============================================================================
void MoteurModulation::appliquerParametres (const InstantaneParametres& s, int nombreCanaux) noexcept
{
    const double fs = echantillonnage;
    auto& cibles = reglagesCibles;
    auto& courantes = reglagesCourants;
    auto& intermediaires = reglagesIntermediaires;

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
        {
            intermediaires.panVoix[i] = courantes.panVoix[i] = cibles.panVoix[i];
            champsDeplaces |= champs::panVoix (i);
        }
    }

    const int mode = indice (bornerMode (s.mode));
    for (int i = 0; i < 4; ++i)
    {
        cibles.rampeMode[i] = i == mode ? 1.0 : 0.0;
        if (i == mode && ! modesActifs[i])
        {
            preparerEntreeMode (modeDIndice (i));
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

    lissageActif = ! (memesCibles (courantes, cibles) && memesCibles (intermediaires, cibles));
    champsEnMouvement = champs::enMouvement (courantes, intermediaires, cibles);
}

void MoteurModulation::preparerEntreeMode (Mode mode) noexcept
{
    // The Flanger's lines kept the input meanwhile; the Phaser's stages start from silence.
    if (mode == Mode::chorus || mode == Mode::doubler)
        voixModulees.entrerMode (mode == Mode::doubler);
    else if (mode == Mode::phaser)
        etagesPhaser.vider();
    gardeNiveau.entrerMode (mode);
}

bool MoteurModulation::lisserParametres() noexcept
{
    // Only the settings still on their way: a step would leave an arrived one as it is, and
    // the coefficients that follow none of the moved ones stay as they are too.
    const uint32_t modifies = champsEnMouvement | champsDeplaces;
    champsDeplaces = 0;

    for (uint32_t reste = champsEnMouvement; reste != 0; reste &= reste - 1)
    {
        const int k = champs::premierBit (reste);
        double& a = champs::champ (reglagesCourants, k);
        double& b = champs::champ (reglagesIntermediaires, k);
        const double t = champs::champ (reglagesCibles, k);
        const uint32_t bit = 1u << k;

        if ((bit & champs::rampes) != 0)
        {
            a = t > a ? std::min (a + pasRampe, t) : std::max (a - pasRampe, t);
            b = a;
            // The mode stops being processed once it has faded out.
            if (a <= 0.0 && t <= 0.0)
                modesActifs[k - 19] = false;
        }
        else if ((bit & (champs::retardChorus | champs::retardDoubler)) != 0)
            lisserLimite (a, b, t);
        else
            lisserDeux (a, b, t, bit == champs::profondeur ? coefficientLissageProfondeur : coefficientLissage);

        if (champs::arrive (a, b, t))
            champsEnMouvement &= ~bit;
    }

    calculerCoefficients (modifies);

    // A step brings a setting exactly onto its target, so arrived is also equal.
    return champsEnMouvement == 0;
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

void MoteurModulation::calculerCoefficients (uint32_t modifies) noexcept
{
    // Each group from the settings it follows, when one of them moved.
    voixModulees.calculer (reglagesCourants, modifies);

    if ((modifies & champs::melange) != 0)
    {
        const double m = reglagesCourants.melange;
        double sinusMelange, cosinusMelange;   // of m pi / 2, a quarter turn at m = 1
        sinCosTour (m / 4.0, sinusMelange, cosinusMelange);
        const double secPuissance = m >= 1.0 ? 0.0 : cosinusMelange;
        const double effetPuissance = m <= 0.0 ? 0.0 : sinusMelange;
        gainsSec[0] = gainsSec[3] = secPuissance;
        gainsEffet[0] = gainsEffet[3] = effetPuissance;
        gainsSec[1] = gainsSec[2] = 1.0 - m;
        gainsEffet[1] = gainsEffet[2] = m;
    }

    if ((modifies & champs::rampes) != 0)
        poidsDesModes (reglagesCourants.rampeMode, poidsModes);
}

//==============================================================================
SIRVANE_EN_LIGNE double MoteurModulation::melanger (int mode, double sec, double effet) const noexcept
{
    double y = gainsSec[mode] * sec;
    if (gainsEffet[mode] > 0.0)
        y += gainsEffet[mode] * ecretageDoux (effet);
    return y;
}

SIRVANE_EN_LIGNE void MoteurModulation::calculerLfo (int mode, double* valeurs) noexcept
{
    const auto& c = reglagesCourants;
    const double maximum = lignesRetard.retardMaximum();
    if (mode == modeChorus || mode == modeDoubler)
        voixModulees.retards (mode == modeDoubler, horlogeLfo.phase(), c, maximum, valeurs, valeursVoix);
    else if (mode == modeFlanger)
        etagesFlanger.retards (horlogeLfo.phase(), c.largeur, c.profondeur, maximum, valeurs);
    else
        etagesPhaser.coefficients (horlogeLfo.phase(), c.largeur, c.profondeur, valeurs, valeursVoix);
}

SIRVANE_EN_LIGNE void MoteurModulation::echantillonStereo (float* gauche, float* droite, int i) noexcept
{
    const auto& c = reglagesCourants;
    const double xG = gauche[i], xD = droite[i];
    const double eG = std::isfinite (xG) ? xG : 0.0;
    const double eD = std::isfinite (xD) ? xD : 0.0;

    // The Flanger's and the Phaser's dry envelopes follow the input whether the modes run
    // or not; once per sample, before the guards read them.
    gardeNiveau.suivreSource (eG, eD, 2);

    const int actifs = (int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2] + (int) modesActifs[3];
    double sG = 0.0, sD = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        if (! modesActifs[j])
        {
            if (j == modeFlanger)
            {
                lignesRetard.ecrireFlanger (0, (float) eG);
                lignesRetard.ecrireFlanger (1, (float) eD);
            }
            continue;
        }

        double v[4] {};
        calculerLfo (j, v);

        double wG = 0.0, wD = 0.0;
        if (j == modeChorus)
            voixModulees.stereo (false, lignesRetard, c, v, wG, wD);
        else if (j == modeFlanger)
        {
            const double reinjection = c.reinjection * c.rampeMode[modeFlanger];
            double bG, bD;
            valeursVoix[0] = v[0];
            wG = EtagesFlanger::etage (lignesRetard, 0, eG, v[0], reinjection, bG);
            valeursVoix[1] = v[1];
            wD = EtagesFlanger::etage (lignesRetard, 1, eD, v[1], reinjection, bD);
            gardeNiveau.garder (Mode::flanger, bG, bD, wG, wD, 2);
        }
        else if (j == modePhaser)
        {
            double bG, bD;
            etagesPhaser.stereo (eG, eD, c.rampeMode[modePhaser] * c.reinjection, v, wG, wD, bG, bD);
            gardeNiveau.garder (Mode::phaser, bG, bD, wG, wD, 2);
        }
        else
        {
            voixModulees.stereo (true, lignesRetard, c, v, wG, wD);
            voixModulees.avancerDerives();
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
            sG += poidsModes[j] * yG;
            sD += poidsModes[j] * yD;
        }
    }

    lignesRetard.ecrireStereoEtAvancer ((float) eG, (float) eD);

    horlogeLfo.avancer (c.frequence);

    if (c.gainSortie != 1.0)
    {
        sG *= c.gainSortie;
        sD *= c.gainSortie;
    }
    gauche[i] = (float) sG;
    droite[i] = (float) sD;
}

template <int mode>
SIRVANE_EN_LIGNE void MoteurModulation::traiterStereoMode (float* gauche, float* droite, int i, int n) noexcept
{
    // One mode, sample i already smoothed. What does not hear the mode's own output is
    // computed for a slice of samples ahead of its audio: the smoothing, the LFO, the mode's
    // gains, the dry envelope and, for the Chorus and the Doubler, the whole wet path (the
    // voices read the dry line). Each piece is then a short loop whose samples do not wait on
    // one another, with the same operations on the same values as sample by sample.
    constexpr bool voix = mode == modeChorus || mode == modeDoubler;
    // The voices follow their places, gains and cuts: while one of those glides, each sample
    // is read right after its own smoothing step.
    constexpr uint32_t champsVoix = champs::largeur | champs::pans | champs::voix | champs::log2CoupeHaut
                                    | champs::log2CoupeBas;
    const auto& c = reglagesCourants;
    bool lisse = true;
    while (i < n)
    {
        const int m = std::min (n - i, tailleTranche);
        const bool voixPasAPas = voix && lissageActif && ((champsEnMouvement | champsDeplaces) & champsVoix) != 0;

        // Once per slice, what the lines, filters and detectors hear; the dry mix reads the
        // input as received.
        for (int k = 0; k < m; ++k)
        {
            const float xG = gauche[i + k], xD = droite[i + k];
            tranche[k].entreeGauche = std::isfinite (xG) ? xG : 0.0f;
            tranche[k].entreeDroite = std::isfinite (xD) ? xD : 0.0f;
        }

        for (int k = 0; k < m; ++k)
        {
            if (! lisse && lissageActif && lisserParametres())
                lissageActif = false;
            lisse = false;

            auto& t = tranche[k];
            calculerLfo (mode, t.lfo);
            if (voixPasAPas)
            {
                lignesRetard.ecrireStereoEnAvance (k, t.entreeGauche, t.entreeDroite);
                voixModulees.stereo (mode == modeDoubler, lignesRetard, c, t.lfo, t.voixGauche, t.voixDroite, k);
            }
            if (mode == modeDoubler)
                voixModulees.avancerDerives();
            t.sec = gainsSec[mode];
            t.effet = gainsEffet[mode];
            t.sortie = c.gainSortie;
            t.reinjection = mode == modeFlanger ? c.reinjection * c.rampeMode[modeFlanger]
                                              : c.rampeMode[modePhaser] * c.reinjection;
            horlogeLfo.avancer (c.frequence);
        }

        if (! voixPasAPas)
            for (int k = 0; k < m; ++k)
                lignesRetard.ecrireStereoEnAvance (k, tranche[k].entreeGauche, tranche[k].entreeDroite);
        if (voix && ! voixPasAPas)
            for (int k = 0; k < m; ++k)
                voixModulees.stereo (mode == modeDoubler, lignesRetard, c, tranche[k].lfo, tranche[k].voixGauche,
                                     tranche[k].voixDroite, k);

        // The Flanger's and the Phaser's dry envelopes follow the input whether they run or not.
        for (int k = 0; k < m; ++k)
        {
            gardeNiveau.suivreSource (tranche[k].entreeGauche, tranche[k].entreeDroite, 2);
            tranche[k].source = gardeNiveau.enveloppeSource (mode);
        }

        for (int k = 0; k < m; ++k)
        {
            const auto& t = tranche[k];
            const double xG = gauche[i + k], xD = droite[i + k];
            const double eG = t.entreeGauche, eD = t.entreeDroite;

            double wG = t.voixGauche, wD = t.voixDroite;
            if (mode == modeFlanger)
            {
                double bG, bD;
                valeursVoix[0] = t.lfo[0];
                wG = EtagesFlanger::etage (lignesRetard, 0, eG, t.lfo[0], t.reinjection, bG);
                valeursVoix[1] = t.lfo[1];
                wD = EtagesFlanger::etage (lignesRetard, 1, eD, t.lfo[1], t.reinjection, bD);
                gardeNiveau.garder (Mode::flanger, t.source, bG, bD, wG, wD, 2);
            }
            else if (mode == modePhaser)
            {
                double bG, bD;
                etagesPhaser.stereo (eG, eD, t.reinjection, t.lfo, wG, wD, bG, bD);
                gardeNiveau.garder (Mode::phaser, t.source, bG, bD, wG, wD, 2);
            }
            if (mode != modeFlanger)
            {
                lignesRetard.ecrireFlanger (0, (float) eG);
                lignesRetard.ecrireFlanger (1, (float) eD);
            }
            lignesRetard.avancer();

            double sG = t.sec * xG, sD = t.sec * xD;
            if (t.effet > 0.0)
            {
                sG += t.effet * ecretageDoux (wG);
                sD += t.effet * ecretageDoux (wD);
            }
            if (t.sortie != 1.0)
            {
                sG *= t.sortie;
                sD *= t.sortie;
            }
            gauche[i + k] = (float) sG;
            droite[i + k] = (float) sD;
        }
        i += m;
    }
}

SIRVANE_EN_LIGNE void MoteurModulation::traiterStereoCorps (float* gauche, float* droite, int n) noexcept
{
    int i = 0;
    for (; i < n; ++i)
    {
        if (lissageActif && lisserParametres())
            lissageActif = false;

        // One mode left: no other can start before the next block and this one cannot stop
        // (its ramp rises or is full), so the rest of the block takes that mode's own loop.
        if ((int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2] + (int) modesActifs[3] == 1)
            break;
        echantillonStereo (gauche, droite, i);
    }

    if (i >= n)
        return;
    if (modesActifs[modeChorus])
        traiterStereoMode<modeChorus> (gauche, droite, i, n);
    else if (modesActifs[modeFlanger])
        traiterStereoMode<modeFlanger> (gauche, droite, i, n);
    else if (modesActifs[modePhaser])
        traiterStereoMode<modePhaser> (gauche, droite, i, n);
    else
        traiterStereoMode<modeDoubler> (gauche, droite, i, n);
}

SIRVANE_EN_LIGNE void MoteurModulation::traiterMonoCorps (float* gauche, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (lissageActif && lisserParametres())
            lissageActif = false;

        const auto& c = reglagesCourants;
        const double maximum = lignesRetard.retardMaximum();
        const double x = gauche[i];
        const double e = std::isfinite (x) ? x : 0.0;

        gardeNiveau.suivreSource (e, e, 1);

        const int actifs = (int) modesActifs[0] + (int) modesActifs[1] + (int) modesActifs[2] + (int) modesActifs[3];
        double s = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            if (! modesActifs[j])
            {
                if (j == modeFlanger)
                    lignesRetard.ecrireFlanger (0, (float) e);
                continue;
            }

            double wG = 0.0, wD = 0.0;
            if (j == modeChorus)
                wG = wD = voixModulees.mono (false, lignesRetard, c, horlogeLfo.phase(), maximum, valeursVoix);
            else if (j == modeFlanger)
            {
                const double retard = etagesFlanger.retard (horlogeLfo.phase(), c.profondeur, maximum);
                valeursVoix[0] = retard;
                double boucle;
                wG = wD = EtagesFlanger::etage (lignesRetard, 0, e, retard, c.reinjection * c.rampeMode[modeFlanger], boucle);
                gardeNiveau.garder (Mode::flanger, boucle, boucle, wG, wD, 1);
            }
            else if (j == modePhaser)
            {
                const double a = etagesPhaser.coefficient (horlogeLfo.phase(), c.profondeur, valeursVoix[0]);
                double boucle;
                wG = wD = etagesPhaser.mono (e, c.rampeMode[modePhaser] * c.reinjection, a, boucle);
                gardeNiveau.garder (Mode::phaser, boucle, boucle, wG, wD, 1);
            }
            else
            {
                wG = wD = voixModulees.mono (true, lignesRetard, c, horlogeLfo.phase(), maximum, valeursVoix);
                voixModulees.avancerDerives();
            }

            const double y = melanger (j, x, wG);
            if (actifs <= 1)
                s = y;
            else
                s += poidsModes[j] * y;
        }

        lignesRetard.ecrireStereoEtAvancer ((float) e, 0.0f);

        horlogeLfo.avancer (c.frequence);

        if (c.gainSortie != 1.0)
            s *= c.gainSortie;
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

void MoteurModulation::choisirVecteurs (bool larges) noexcept
{
    chemin = larges ? CheminVecteurs() : CheminVecteurs { false, false };
    lignesRetard.choisirVecteurs (chemin);
    gardeNiveau.choisirVecteurs (chemin);
}

void MoteurModulation::traiterStereo (float* gauche, float* droite, int n) noexcept
{
#if SIRVANE_AVX2
    if (chemin.avx2)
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
    if (chemin.avx2)
    {
        traiterMonoAvx2 (gauche, n);
        return;
    }
#endif
    traiterMonoCorps (gauche, n);
}
