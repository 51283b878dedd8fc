#pragma once

#include "core/engine/MoteurModulation.h"

/** The tests' window on the engine's private state (a friend of MoteurModulation). */
struct SondeMoteur
{
    explicit SondeMoteur (MoteurModulation& m) : moteur (m) {}

    const CiblesModulation& courantes() const { return moteur.courantes; }
    const CiblesModulation& intermediaires() const { return moteur.intermediaires; }
    const CiblesModulation& cibles() const { return moteur.cibles; }
    bool lissageEnCours() const { return moteur.lissageEnCours; }
    bool modeActif (int mode) const { return moteur.modesActifs[mode]; }
    double poidsMode (int mode) const { return moteur.poidsMode[mode]; }
    double gainSec (int mode) const { return moteur.gainSec[mode]; }
    double gainEffet (int mode) const { return moteur.gainEffet[mode]; }
    double gainVoixGauche (int v) const { return moteur.gainVoixGauche[v]; }
    double gainVoixDroite (int v) const { return moteur.gainVoixDroite[v]; }
    double poidsEntreeGauche (int v) const { return moteur.poidsEntreeGauche[v]; }
    double poidsEntreeDroite (int v) const { return moteur.poidsEntreeDroite[v]; }
    double normeVoix() const { return moteur.normeVoix; }
    double gainGarde (int mode) const { return moteur.gainGarde[mode]; }
    double enveloppeSource (int mode) const { return moteur.enveloppeSource[mode]; }
    double enveloppeEffet (int mode) const { return moteur.enveloppeEffet[mode]; }
    const PaireHilbert& detecteurs (int i) const { return moteur.detecteurs[i]; }
    const EtatSvf& coupeHaut (int mode, int canal) const { return moteur.coupeHautVoix[mode][canal]; }
    const EtatSvf& coupeBas (int mode, int canal) const { return moteur.coupeBasVoix[mode][canal]; }
    const CoefficientsSvf& coefsCoupeHaut() const { return moteur.coefsCoupeHaut; }
    const CoefficientsSvf& coefsCoupeBas() const { return moteur.coefsCoupeBas; }
    double valeurVoix (int v) const { return moteur.valeurVoix[v]; }
    double limiteDerive (int v) const { return moteur.limiteDerive[v]; }
    double echelleDerive() const { return moteur.echelleDerive; }
    const VoixDerive& derive (int v) const { return moteur.derives[v]; }
    double phaseLfo() const { return moteur.phaseLfo; }
    double phaseLfoDouble() const { return moteur.phaseLfoDouble; }
    double correctionParEchantillon() const { return moteur.correctionParEchantillon; }
    bool recalageActif() const { return moteur.recalageActif; }
    double recalageEcart() const { return moteur.recalageEcart; }
    int recalageDuree() const { return moteur.recalageDuree; }
    double frequenceEchantillonnage() const { return moteur.frequenceEchantillonnage; }
    double coefLissage() const { return moteur.coefLissage; }
    double coefLissageProfondeur() const { return moteur.coefLissageProfondeur; }
    double pasRampeMode() const { return moteur.pasRampeMode; }
    int tailleLigne() const { return moteur.masqueLigne + 1; }
    int positionEcriture() const { return moteur.positionEcriture; }
    const std::vector<float>& ligneStereo() const { return moteur.ligneStereo; }
    const std::vector<float>& ligneFlanger (int canal) const { return moteur.lignesFlanger[canal]; }
    const std::vector<double>& tableSinc() const { return moteur.tableSinc; }
    double etatPhaser (int canal, int k) const { return moteur.etatsPhaser[canal][k]; }
    double retourPhaser (int canal) const { return moteur.retourPhaser[canal]; }

    /** Every recursive state of the engine, for the no-denormal checks. */
    template <typename Fonction>
    void pourChaqueEtat (Fonction&& f) const
    {
        for (const auto& mode : moteur.coupeHautVoix)
            for (const auto& e : mode)
                f (e.s1), f (e.s2);
        for (const auto& mode : moteur.coupeBasVoix)
            for (const auto& e : mode)
                f (e.s1), f (e.s2);
        for (const auto& canal : moteur.etatsPhaser)
            for (double s : canal)
                f (s);
        for (double s : moteur.retourPhaser)
            f (s);
        for (int m = 0; m < 4; ++m)
            f (moteur.enveloppeSource[m]), f (moteur.enveloppeEffet[m]), f (moteur.gainGarde[m]);
        for (const auto& d : moteur.detecteurs)
        {
            for (const auto& section : d.sorties)
                for (const auto& retard : section)
                    for (double x : retard)
                        f (x);
            f (d.precedentA[0]), f (d.precedentA[1]);
        }
    }

    /** The block entry's first step alone: the snapshot's targets and the entry of a mode. */
    void appliquer (const InstantaneParametres& s, int nombreCanaux) { moteur.appliquerParametres (s, nombreCanaux); }

    /** Forces the mode ramps, then recomputes the coefficients. */
    void reglerRampes (double r0, double r1, double r2, double r3)
    {
        const double r[4] = { r0, r1, r2, r3 };
        for (int i = 0; i < 4; ++i)
            moteur.courantes.rampeMode[i] = r[i];
        moteur.calculerCoefficients();
    }

    MoteurModulation& moteur;
};
