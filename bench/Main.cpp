// The benchmarks' entry: Google Benchmark's console output, then a summary table per group
// of benchmarks that report a cost per frame (counter "parTrame", in seconds), each as a
// multiple of its group's reference(s) from the same run, so the ratios come from one run on
// one machine. A benchmark's label names its group: "reference" or "reference GROUP" marks a
// reference, "GROUP" a row; the engine's rows have no label and the engine table also gives
// the real-time factor (counter "tempsReel"). On a shared machine run them as
//     BancsSirvane --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// and the table keeps each benchmark's fastest repetition.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class RapporteurRatios : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto nsParTrame = run.counters.find ("parTrame");
            if (nsParTrame == run.counters.end())
                continue;
            // With --benchmark_repetitions the fastest repetition counts: on a shared
            // machine the others measure the neighbours.
            const auto tempsReel = run.counters.find ("tempsReel");
            const std::string prefixe = "reference";
            const bool reference = run.report_label.rfind (prefixe, 0) == 0;
            auto groupe = reference ? run.report_label.substr (prefixe.size()) : run.report_label;
            if (! groupe.empty() && groupe.front() == ' ')
                groupe.erase (0, 1);
            const Mesure m { run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args),
                             nsParTrame->second.value * 1.0e9,
                             tempsReel == run.counters.end() ? 0.0 : tempsReel->second.value,
                             reference, groupe };
            auto existante = std::find_if (mesures.begin(), mesures.end(), [&] (const Mesure& x) { return x.nom == m.nom; });
            if (existante == mesures.end())
                mesures.push_back (m);
            else if (m.nsParTrame < existante->nsParTrame)
                *existante = m;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Groups, then references first, then the others, each by name: interleaved runs
        // come in any order.
        std::stable_sort (mesures.begin(), mesures.end(), [] (const Mesure& a, const Mesure& b) {
            if (a.groupe != b.groupe)
                return a.groupe < b.groupe;
            return a.reference != b.reference ? a.reference : a.nom < b.nom;
        });
        for (auto debut = mesures.begin(); debut != mesures.end();)
        {
            const auto fin = std::find_if (debut, mesures.end(), [&] (const Mesure& m) { return m.groupe != debut->groupe; });
            imprimerGroupe (debut, fin);
            debut = fin;
        }
    }

private:
    struct Mesure
    {
        std::string nom;
        double nsParTrame, tempsReel;
        bool reference;
        std::string groupe;
    };
    using Iterateur = std::vector<Mesure>::const_iterator;

    // The engine (no group) in ns per stereo frame with its real-time factor; the editor's
    // groups in ms per paint or per opening.
    static void imprimerGroupe (Iterateur debut, Iterateur fin)
    {
        std::vector<const Mesure*> references;
        for (auto m = debut; m != fin; ++m)
            if (m->reference)
                references.push_back (&*m);
        if (references.empty())
            return;

        const bool moteur = debut->groupe.empty();
        std::printf ("\n%-34s %12s %12s", moteur ? "benchmark" : debut->groupe.c_str(), moteur ? "ns/frame" : "ms each",
                     moteur ? "x real time" : "");
        for (const auto* r : references)
            std::printf ("  / %-18s", r->nom.c_str());
        std::printf ("\n");
        for (auto m = debut; m != fin; ++m)
        {
            if (moteur)
                std::printf ("%-34s %12.1f %12.0f", m->nom.c_str(), m->nsParTrame, m->tempsReel);
            else
                std::printf ("%-34s %12.3f %12s", m->nom.c_str(), m->nsParTrame * 1.0e-6, "");
            for (const auto* r : references)
                std::printf ("  %20.2f", m->nsParTrame / r->nsParTrame);
            std::printf ("\n");
        }
    }

    std::vector<Mesure> mesures;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RapporteurRatios rapporteur;
    benchmark::RunSpecifiedBenchmarks (&rapporteur);
    benchmark::Shutdown();
    return 0;
}
