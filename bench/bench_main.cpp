/*
 * Runs the chosen benchmarks through a ratio_reporter, then hands it to bench_after_runs to print
 * ratios and clean up.
 */
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench_after_runs(reporter);
  benchmark::Shutdown();
  return 0;
}
