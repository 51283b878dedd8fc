// The benchmarks' entry: Google Benchmark's console output, then, when some benchmarks are
// labelled "reference", a table of every benchmark's cost per frame against each of them,
// so that ratios come from one run on one machine.

#include <benchmark/benchmark.h>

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
            const auto nsParTrame = run.counters.find ("nsParTrame");
            if (nsParTrame == run.counters.end())
                continue;
            const auto tempsReel = run.counters.find ("tempsReel");
            mesures.push_back ({ run.benchmark_name(), nsParTrame->second.value,
                                 tempsReel == run.counters.end() ? 0.0 : tempsReel->second.value,
                                 run.report_label == "reference" });
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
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
