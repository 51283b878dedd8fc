#include "autoadjust/Analyse.h"

#include "core/common/ChampsInstantane.h"
#include "core/common/FormatsValeurs.h"
#include "core/common/Parametres.h"
#include "core/common/Utf8.h"
#include "core/engine/MoteurModulation.h"
#include "core/engine/Rythme.h"

#include <cmath>

namespace vantrel::autoreglage
{
namespace
{

juce::String entier (double valeur) { return juce::String (juce::roundToInt (valeur)); }

constexpr int tailleRendu = 4096;
} // namespace

Resultat analyser (const juce::AudioBuffer<float>& enregistrement, double frequence, const juce::String& nomPiste,
                   double bpm, double tempsParMesure)
{
    Resultat resultat;
    if (enregistrement.getNumSamples() < 1 || enregistrement.getNumChannels() < 1)
    {
        resultat.erreur = "je n'ai rien entendu";
        return resultat;
    }

    // the features are a pure function of the recording: measured once, shared with the choice
    const auto mesures = mesurerSon (enregistrement, frequence);
    if (mesures.secondesActives < 1.0)
    {
        resultat.erreur = utf8 ("le son est trop faible pour l'écouter");
        return resultat;
    }

    const auto reglage = choisirReglage (enregistrement, frequence, mesures, nomPiste, bpm, tempsParMesure);
    resultat.valeurs = valeursDuReglage (reglage);
    resultat.message = texteResume (reglage, bpm, tempsParMesure);
    return resultat;
}

double mesurerNiveauEffet (const juce::AudioBuffer<float>& enregistrement, double frequence,
                           InstantaneParametres& parametres)
{
    const int n = enregistrement.getNumSamples();
    if (n <= 0 || enregistrement.getNumChannels() < 1)
        return 0.0;

    parametres.mix = 100.0f;
    parametres.sortie = 0.0f;
    const int canaux = juce::jlimit (1, 2, enregistrement.getNumChannels());

    // a private engine: the processor's own is never touched from this thread
    auto moteur = std::make_unique<MoteurModulation>();
    moteur->preparer (frequence);
    juce::AudioBuffer<float> bloc (canaux, tailleRendu);
    const int ignores = (int) (0.06 * frequence);   // the first 60 ms settle the effect

    double humide = 0.0, sec = 0.0;
    for (int p = 0; p < n; p += tailleRendu)
    {
        const int m = std::min (n - p, tailleRendu);
        for (int c = 0; c < canaux; ++c)
            bloc.copyFrom (c, 0, enregistrement, c, p, m);
        float* pointeurs[2] = { bloc.getWritePointer (0), canaux > 1 ? bloc.getWritePointer (1) : nullptr };
        moteur->traiterBloc (pointeurs, canaux, m, parametres, nullptr);

        for (int c = 0; c < canaux; ++c)
        {
            const float* rendu = bloc.getReadPointer (c);
            const float* source = enregistrement.getReadPointer (c, p);
            for (int j = std::max (0, ignores - p); j < m; ++j)
            {
                humide += (double) rendu[j] * (double) rendu[j];
                sec += (double) source[j] * (double) source[j];
            }
        }
    }
    return sec > 0.0 ? 10.0 * std::log10 ((humide + 1.0e-30) / sec) : 0.0;
}

std::vector<ValeurParametre> valeursDuReglage (const Reglage& reglage)
{
    const auto& p = reglage.parametres;
    const auto delai = p.mode == Mode::doubler ? pDelaiDoubler : pDelaiChorus;

    // every parameter but the two delays in table order, the output back at 0 dB, then
    // the one delay the mode uses
    std::vector<ValeurParametre> valeurs;
    valeurs.reserve (nombreParametres - 1);
    for (int i = 0; i < nombreParametres; ++i)
        if (i != pDelaiChorus && i != pDelaiDoubler)
            valeurs.push_back ({ identifiantsParametres[i], i == pSortie ? 0.0f : champsInstantane[i].lire (p) });
    valeurs.push_back ({ identifiantsParametres[delai], champsInstantane[delai].lire (p) });
    return valeurs;
}

juce::String texteResume (const Reglage& reglage, double bpm, double tempsParMesure)
{
    const auto& p = reglage.parametres;
    auto texte = utf8 (nomInstrument (reglage.instrument));
    texte << (reglage.auSon ? " (au son)" : " (nom de la piste)");
    if (p.mode != Mode::doubler)
        texte << (bpm > 0.0 ? utf8 (" à ") + texteEntierLarge (bpm) + " BPM" : juce::String (" (tempo inconnu)"));
    texte << " : " << utf8 (nomReglage (reglage.instrument)) << utf8 (" — ");

    if (p.mode == Mode::doubler)
        texte << juce::String (p.voix) << " prises (" << entier (0.62 * (double) p.delaiDoubler) << " et "
              << entier (p.delaiDoubler) << utf8 (" ms), ± ") << entier (p.detune) << " cents, Width "
              << entier (p.largeur) << " %";
    else if (p.mode == Mode::chorus)
        texte << juce::String (p.voix) << " voix, " << texteRate (p, tempsParMesure) << ", Depth " << entier (p.depth)
              << " %";
    else
        texte << texteRate (p, tempsParMesure) << ", Depth " << entier (p.depth) << " %, Feedback "
              << entier (p.feedback) << " %";

    texte << ", Mix " << entier (p.mix) << " %";
    return texte;
}

juce::String texteRate (const InstantaneParametres& parametres, double tempsParMesure)
{
    if (parametres.sync)
        return juce::String ("Rate ") + nomsDivisions[juce::jlimit (0, 10, (int) parametres.note)] + " ("
               + texteHz (frequenceLfo (parametres, tempsParMesure)) + ")";
    return "Rate " + texteHz (parametres.rate);
}

juce::String texteHz (double hz)
{
    return texteDecimal (hz, hz < 1.0 ? 2 : 1) + " Hz";
}
} // namespace vantrel::autoreglage
