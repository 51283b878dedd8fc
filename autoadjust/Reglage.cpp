#include "autoadjust/Reglage.h"

#include "autoadjust/Analyse.h"
#include "autoadjust/NomsDePiste.h"
#include "core/engine/Rythme.h"

namespace vantrel::autoreglage
{
namespace
{
/** The instrument a name category stands for; `auSon` tells whether the sound decided. */
Instrument selonCategorie (CategorieNom categorie, Instrument auSon, const MesuresSon& mesures,
                           const juce::String& nom, bool& parLeSon)
{
    parLeSon = false;
    switch (categorie)
    {
        case CategorieNom::grosseCaisse:
        case CategorieNom::caisseClaire:
        case CategorieNom::cymbales:
        case CategorieNom::batterie: return Instrument::batterie;
        case CategorieNom::basse:
        case CategorieNom::subBasse:
            // a "bass" track with almost nothing below 150 Hz is something else
            if (mesures.fractionGrave >= 0.1)
                return Instrument::basse;
            parLeSon = true;
            return auSon;
        case CategorieNom::voix:
            return mesures.picsParSeconde >= 4.5 || contientMotCle (nom, { "rap" }) ? Instrument::voixRap
                                                                                    : Instrument::voixLead;
        case CategorieNom::choeurs: return Instrument::choeurs;
        case CategorieNom::melodie: return Instrument::leadSynthe;
        case CategorieNom::nappe: return Instrument::nappePad;
        case CategorieNom::effets: return Instrument::effets;
        case CategorieNom::inconnu:
        case CategorieNom::bus: break;
    }
    parLeSon = true;
    return auSon;
}
} // namespace

Reglage choisirReglage (const juce::AudioBuffer<float>& enregistrement, double frequence,
                        const juce::String& nomPiste, double bpm, double tempsParMesure)
{
    return choisirReglage (enregistrement, frequence, mesurerSon (enregistrement, frequence), nomPiste, bpm,
                           tempsParMesure);
}

Reglage choisirReglage (const juce::AudioBuffer<float>& enregistrement, double frequence, const MesuresSon& mesures,
                        const juce::String& nomPiste, double bpm, double tempsParMesure)
{
    Reglage reglage;
    const auto classeAuSon = classerAuSon (mesures);
    reglage.instrument = classeAuSon;
    reglage.auSon = false;

    const auto nom = nomPiste.trim();
    if (nom.isNotEmpty() && contientMotCle (nom, { "gtr", "guit", "gtar" }))
        reglage.instrument = Instrument::guitare;   // before the classifier and its bus test
    else
    {
        const auto categorie = nom.isEmpty() ? CategorieNom::inconnu : classerNomDePiste (nom.toStdString());
        reglage.instrument = selonCategorie (categorie, classeAuSon, mesures, nom, reglage.auSon);
    }

    const bool tempoConnu = bpm > 0.0;   // false for NaN too
    auto& p = reglage.parametres;
    p.tempo = tempoConnu ? bpm : 120.0;

    const auto& preset = reglagesParInstrument[(size_t) reglage.instrument];
    p.mode = preset.mode;
    p.voix = preset.voix;
    p.detune = preset.detune;
    p.depth = preset.depth;
    p.feedback = preset.feedback;
    p.largeur = preset.largeur;
    p.coupeHaut = preset.coupeHaut;
    p.coupeBas = preset.coupeBas;
    if (p.mode == Mode::doubler)
        p.delaiDoubler = preset.delai;
    else
        p.delaiChorus = preset.delai;
    reglage.rateLibre = preset.rateLibre;
    reglage.cibleDb = preset.cibleDb;

    p.sync = false;
    p.rate = 0.8f;
    p.note = 7;
    if (p.mode != Mode::doubler)
    {
        if (tempoConnu)
        {
            p.sync = true;
            p.note = divisionProche (reglage.rateLibre, bpm, tempsParMesure);
        }
        else
        {
            p.rate = (float) reglage.rateLibre;
        }
    }

    if (p.mode == Mode::chorus || p.mode == Mode::doubler)
    {
        auto copie = p;
        reglage.niveauEffetDb = mesurerNiveauEffet (enregistrement, frequence, copie);
        p.mix = mixPourNiveau (reglage.niveauEffetDb, reglage.cibleDb, reglage.instrument);
    }
    else
    {
        p.mix = preset.mixFixe;
    }
    return reglage;
}
} // namespace vantrel::autoreglage
