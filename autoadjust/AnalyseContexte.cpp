#include "autoadjust/AnalyseContexte.h"

#include "autoadjust/Analyse.h"
#include "core/ModulationProcessor.h"

namespace vantrel::autoreglage
{
Resultat analyserAvecContexte (ModulationProcessor& processeur, const juce::AudioBuffer<float>& enregistrement,
                               double frequence)
{
    const double tempsParMesure = processeur.affichage.tempsParMesure.load();
    const double tempo = processeur.affichage.tempoConnu.load() ? processeur.affichage.tempo.load() : 0.0;

    juce::String piste;
    {
        // held for the copy only: every send takes this lock too
        const std::lock_guard<std::mutex> garde (processeur.membre.verrou);
        piste = processeur.membre.piste;
    }
    return analyser (enregistrement, frequence, piste, tempo, tempsParMesure);
}
} // namespace vantrel::autoreglage
