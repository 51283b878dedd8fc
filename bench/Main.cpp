// The benchmarks' entry: Google Benchmark's console output, then, when some benchmarks are
// labelled "reference", a table of every benchmark's cost per frame (counter "parTrame", in
// seconds) and real-time factor (counter "tempsReel") against each reference, so that the
// ratios come from one run on one machine. On a shared machine run them as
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
            const Mesure m { run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args),
                             nsParTrame->second.value * 1.0e9,
                             tempsReel == run.counters.end() ? 0.0 : tempsReel->second.value,
                             run.report_label == "reference" };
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
        // References first, then the others, each by name: interleaved runs come in any order.
        std::stable_sort (mesures.begin(), mesures.end(), [] (const Mesure& a, const Mesure& b)
                          { return a.reference != b.reference ? a.reference : a.nom < b.nom; });
        std::vector<const Mesure*> references;
        for (const auto& m : mesures)
            if (m.reference)
                references.push_back (&m);
        if (references.empty())
            return;

        std::printf ("\n%-34s %12s %12s", "benchmark", "ns/frame", "x real time");
        for (const auto* r : references)
            std::printf ("  / %-18s", r->nom.c_str());
        std::printf ("\n");
        for (const auto& m : mesures)
        {
            std::printf ("%-34s %12.1f %12.0f", m.nom.c_str(), m.nsParTrame, m.tempsReel);
            for (const auto* r : references)
                std::printf ("  %20.2f", m.nsParTrame / r->nsParTrame);
            std::printf ("\n");
        }
    }

private:
    struct Mesure
    {
        std::string nom;
        double nsParTrame, tempsReel;
        bool reference;
    };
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
