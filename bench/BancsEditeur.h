#pragma once

// What the editor's benchmarks share: a cost per run for the summary table and its group.

#include <benchmark/benchmark.h>

#include <string>

/** Seconds per iteration in the counter the summary table reads, and the label that puts
    the benchmark in a group ("reference GROUP" for the group's reference). */
inline void compterParFois (benchmark::State& etat, const std::string& etiquette)
{
    etat.counters["parTrame"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
    etat.SetLabel (etiquette);
}

/** "NAME x1", "NAME x2": rows are compared with the reference of their own scale. */
inline std::string groupeEchelle (const char* nom, float echelle)
{
    return std::string (nom) + " x" + std::to_string ((int) echelle);
}
