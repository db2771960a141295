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
#include "ratio_reporter.h"

using namespace qv;

namespace {

std::string ghome;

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

}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const double decode = reporter.ns["BM_decode_first_page_thumbnails"];
  const double open = reporter.ns["BM_open_library_browser"];
  if (decode > 0 && open > 0)
    printf("opening the library browser / decoding its first page of thumbnails once: %.2f"
           " (processor time %.2f)\n",
           open / decode,
           reporter.cpu_ns["BM_open_library_browser"] /
               reporter.cpu_ns["BM_decode_first_page_thumbnails"]);
  std::error_code ec;
  std::filesystem::remove_all(ghome, ec);
}
