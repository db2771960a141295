// Keeps each benchmark's time per iteration, in nanoseconds by its name, so that the
// ratios a benchmark prints come from this very run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    static const std::map<benchmark::TimeUnit, double> to_ns = {
        {benchmark::kNanosecond, 1.0}, {benchmark::kMicrosecond, 1e3},
        {benchmark::kMillisecond, 1e6}, {benchmark::kSecond, 1e9}};
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns[r.benchmark_name()] = r.GetAdjustedRealTime() * to_ns.at(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
};
