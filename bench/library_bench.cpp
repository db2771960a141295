// Opening the library browser on a fresh start (building the list of the game's 57
// jigsaws, loading the first page's thumbnails, showing the page) against decoding
// those thumbnails once: the browser should cost little more than the decoding. The
// ratio is printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/library.h"
#include "app/app.h"

using namespace qv;

namespace {

std::string ghome;
double gdecode_ns = 0, gopen_ns = 0;        // wall time
double gdecode_cpu = 0, gopen_cpu = 0;      // processor time, less disturbed by a busy machine

void start_game() {
  if (!ghome.empty()) return;
  char tmpl[] = "/tmp/qv-bench-XXXXXX";
  ghome = mkdtemp(tmpl);
  setenv("HOME", ghome.c_str(), 1);
  std::string why;
  if (!platform_init(backend_kind::headless, why)) exit(1);
  gdata_override = std::string(QV_DATA_DIR) + "/";
  if (startup() != 0) exit(1);
  gstate = game_state::new1;
}

void BM_decode_first_page_thumbnails(benchmark::State& state) {
  start_game();
  new_init();
  const int first_page = std::min(gnew_last, 56);
  for (auto _ : state) {
    for (int i = 1; i <= first_page; ++i) {
      pixmap_type pm;
      png_load(gnew + "jigsaws/" + gnew_list[i].qv + "/tn.png", pm);
      benchmark::DoNotOptimize(pm.rgba.data());
    }
  }
}

void BM_open_library_browser(benchmark::State& state) {
  start_game();
  for (auto _ : state) {
    gnew_page = 0;  // as on a fresh start: no list, no thumbnails
    new_display(game_state::new1);
    present();
  }
}

BENCHMARK(BM_decode_first_page_thumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_library_browser)->Unit(benchmark::kMillisecond);

// Prints open / decode from the two results of this run.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      if (r.run_name.function_name == "BM_decode_first_page_thumbnails") {
        gdecode_ns = r.GetAdjustedRealTime();
        gdecode_cpu = r.GetAdjustedCPUTime();
      }
      if (r.run_name.function_name == "BM_open_library_browser") {
        gopen_ns = r.GetAdjustedRealTime();
        gopen_cpu = r.GetAdjustedCPUTime();
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (gdecode_ns > 0 && gopen_ns > 0)
    printf("opening the library browser / decoding its first page of thumbnails once: %.2f"
           " (processor time %.2f)\n",
           gopen_ns / gdecode_ns, gopen_cpu / gdecode_cpu);
  std::error_code ec;
  std::filesystem::remove_all(ghome, ec);
  return 0;
}
