// The magnifier lens on a table of 300 cut pieces, headless, every frame mended in its
// damaged rectangle as the desktop mends it: the lens following the pointer at 2x and
// at 4x, against carrying a piece (the budget a moving frame has) and against a full
// redraw of the same table. The ratios are printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_jigsaw.h"
#include "ratio_reporter.h"
#include "platform/internal.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

namespace {

std::string glib;  // library folder holding the jigsaw "big"

void start_game() {
  if (!glib.empty()) return;
  bench_jigsaw_300_scattered(glib);
  gstate = game_state::jigsaw;
}

// The pointer's place at step n: a few pixels a pass, back and forth over the middle
// of the table.
void pointer_at(int n, int& x, int& y) {
  x = 250 + n % 300;
  y = 200 + (n / 300) % 200;
}

// Frames that follow the pointer, each mended from the last. `power` 0: no lens;
// `carry`: the topmost piece carried under the pointer, with `group` - 1 others joined
// to it (the first pieces of the jigsaw, rows of 20) when more than 1.
void moving_frames(benchmark::State& state, int power, bool carry, int group = 1) {
  start_game();
  lens_reset();
  if (power > 0) {
    glens_power = power;
    lens_hold(lens_button, true);
  }
  for (int k = 1; k <= gtot; ++k) gpiece[k].gp = group > 1 && k <= group ? 1 : 0;
  gmov = !carry ? 0 : group > 1 ? 1 : gz[gtot];
  if (group > 1) move_to_top(1);
  gmdx = gmdy = 0;
  draw_damage_in_headless(true);
  draw_reset();
  jigsaw();
  platform_flush();
  int step = 0;
  for (auto _ : state) {
    int x, y;
    pointer_at(++step, x, y);
    move_pointer(x, y);
    if (gmov != 0) {
      gpiece[gmov].x = x, gpiece[gmov].y = y;
      align(gmov);
    }
    jigsaw();
    benchmark::DoNotOptimize(platform_flush());
  }
  draw_damage_in_headless(false);
  gmov = 0;
  for (int k = 1; k <= gtot; ++k) gpiece[k].gp = 0;
  lens_reset();
}

void BM_table_full_redraw(benchmark::State& state) {
  start_game();
  lens_reset();
  move_pointer(400, 300);
  for (auto _ : state) {
    draw_reset();  // forget what the back buffer holds: every frame is drawn in full
    jigsaw();
    benchmark::DoNotOptimize(platform_flush());
  }
}
BENCHMARK(BM_table_full_redraw)->Unit(benchmark::kMicrosecond);

void BM_carry_moving(benchmark::State& state) { moving_frames(state, 0, true); }
BENCHMARK(BM_carry_moving)->Unit(benchmark::kMicrosecond);

// A group of 40 (two rows) carried: the largest damaged area carrying makes often.
void BM_group_carry_moving(benchmark::State& state) { moving_frames(state, 0, true, 40); }
BENCHMARK(BM_group_carry_moving)->Unit(benchmark::kMicrosecond);

void BM_lens_moving(benchmark::State& state) {
  moving_frames(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_lens_moving)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_lens_carry_moving(benchmark::State& state) { moving_frames(state, 20, true); }
BENCHMARK(BM_lens_carry_moving)->Unit(benchmark::kMicrosecond);

}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const auto& ns = reporter.ns;
  if (ns.count("BM_table_full_redraw")) {
    const double full = ns.at("BM_table_full_redraw");
    printf("full redraw of the 300-piece table: %.0f us\n", full / 1e3);
    for (const auto& [name, what] :
         {std::pair{"BM_carry_moving", "a piece carried"},
          std::pair{"BM_group_carry_moving", "a group of 40 carried"},
          std::pair{"BM_lens_moving/20", "the lens moving at 2x"},
          std::pair{"BM_lens_moving/40", "the lens moving at 4x"},
          std::pair{"BM_lens_carry_moving", "the lens at 2x over a carried piece"}})
      if (ns.count(name))
        printf("%-36s %8.1f us, %.3f of a full redraw\n", what, ns.at(name) / 1e3,
               ns.at(name) / full);
    for (const char* carry : {"BM_carry_moving", "BM_group_carry_moving"})
      for (const char* name : {"BM_lens_moving/20", "BM_lens_moving/40"})
        if (ns.count(carry) && ns.count(name))
          printf("%s / %s: %.2f\n", name, carry, ns.at(name) / ns.at(carry));
  }
  platform_quit();
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
}
