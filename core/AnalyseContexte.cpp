/*
 * Gathers the host context the processor has recorded, namely the bar length, the tempo and the
 * member's track name, and passes it with the recording to analyser.
 */
#include "core/AnalyseContexte.h"

#include "autoadjust/Analyse.h"
#include "core/ModulationProcessor.h"

namespace vantrel::autoreglage
{
Resultat analyserAvecContexte (ModulationProcessor& processeur, const juce::AudioBuffer<float>& enregistrement,
                               double frequence)
{
    const double tempsParMesure = processeur.affichage().tempsParMesure.load();
    // A tempo the host never reported goes to the analysis as 0, whatever value the tempo atomic
    // still holds.
    const double tempo = processeur.affichage().tempoConnu.load() ? processeur.affichage().tempo.load() : 0.0;

    return analyser (enregistrement, frequence, processeur.membre().nomPiste(), tempo, tempsParMesure);
}
} // namespace vantrel::autoreglage
