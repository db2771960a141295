// Keeps each benchmark's time per iteration, in nanoseconds by its name, so that the
// ratios a benchmark prints come from this very run: wall time, and the processor time
// that a busy machine disturbs less. The benchmark programs share one main()
// (bench_main.cpp), which runs the benchmarks the command line picks through a
// ratio_reporter and then hands it to the program's own bench_after_runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  std::map<std::string, double> cpu_ns;
  std::map<std::string, double> counters;  // by "name.counter", as the runs report them
  void ReportRuns(const std::vector<Run>& runs) override {
    static const std::map<benchmark::TimeUnit, double> to_ns = {
        {benchmark::kNanosecond, 1.0}, {benchmark::kMicrosecond, 1e3},
        {benchmark::kMillisecond, 1e6}, {benchmark::kSecond, 1e9}};
    // With --benchmark_repetitions the median of the repetitions, which comes after
    // them, stands for the benchmark: one slow repetition on a busy machine doesn't.
    for (const Run& r : runs)
      if ((r.run_type == Run::RT_Iteration && r.iterations > 0) ||
          (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")) {
        ns[r.run_name.str()] = r.GetAdjustedRealTime() * to_ns.at(r.time_unit);
        cpu_ns[r.run_name.str()] = r.GetAdjustedCPUTime() * to_ns.at(r.time_unit);
        for (const auto& [name, c] : r.counters) counters[r.run_name.str() + "." + name] = c.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Defined by each benchmark program: prints what it compares, from the figures of this
// very run, and removes what its benchmarks set up (scratch folders, the platform).
void bench_after_runs(ratio_reporter& reporter);
