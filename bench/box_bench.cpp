// The box screen against the table, both with 300 pieces of a cut jigsaw on the
// headless backend: laying out the loose-piece area (ord_init), and a box screen frame
// whose area holds all 300 pieces against a table frame of the same 300, each
// rasterised in full every time. The ratios are printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench_jigsaw.h"
#include "ratio_reporter.h"
#include "boxes/boxes.h"
#include "platform/internal.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

namespace {

std::string glib;  // library folder holding the jigsaw "big"

// A started game with a 300-piece jigsaw scattered on the table, every piece counted
// as interior so that all 300 are loose ones on the box screen.
void start_game() {
  if (!glib.empty()) return;
  bench_jigsaw_300_scattered(glib);
  for (int k = 1; k <= gtot; ++k) gpiece[k].edge = 0;
  gstate = game_state::box;
}

void BM_ord_init_300(benchmark::State& state) {
  start_game();
  for (auto _ : state) {
    ord_init();
    benchmark::DoNotOptimize(gord_pce_n);
  }
}
BENCHMARK(BM_ord_init_300)->Unit(benchmark::kMicrosecond);

void BM_box_frame_300(benchmark::State& state) {
  start_game();
  ord_init();
  for (auto _ : state) {
    draw_reset();
    box_display();
    benchmark::DoNotOptimize(platform_flush());
  }
  state.counters["loose"] = gord_pce_n;
}
BENCHMARK(BM_box_frame_300)->Unit(benchmark::kMicrosecond);

void BM_table_frame_300(benchmark::State& state) {
  start_game();
  bench_table_frames(state);
}
BENCHMARK(BM_table_frame_300)->Unit(benchmark::kMicrosecond);


}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const auto& ns = reporter.ns;
  if (ns.count("BM_table_frame_300")) {
    const double table = ns.at("BM_table_frame_300");
    if (ns.count("BM_box_frame_300"))
      printf("box screen frame with 300 loose pieces / table frame of 300: %.2f\n",
             ns.at("BM_box_frame_300") / table);
    if (ns.count("BM_ord_init_300"))
      printf("ord_init of 300 loose pieces / table frame of 300: %.4f\n",
             ns.at("BM_ord_init_300") / table);
  }
  platform_quit();
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
}
