#include <benchmark/benchmark.h>

// The one main of the benchmarks; each bench file only registers its cases.
BENCHMARK_MAIN();
