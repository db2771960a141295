// Undo and redo of the put-down of a joined group of 48 on a 300-piece table, against a
// full table frame of the same 300, both on the headless backend. A put-down moves 48
// pieces and their drawing order: the step undo keeps holds those numbers, and taking
// it back lays the whole table as a resume does. The ratios are printed from the same
// run; the note of a pass at rest with nothing changed is timed too, since every pass
// of the main loop takes it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_jigsaw.h"
#include "ratio_reporter.h"
#include "library/library.h"
#include "platform/internal.h"
#include "puzzle/puzzle.h"
#include "table/table.h"

using namespace qv;

namespace {

std::string glib;  // library folder holding the jigsaw "big"

// A started game with the 300-piece jigsaw scattered, its first 48 pieces (rows of 20)
// joined in one group, and the history begun.
void start_game() {
  if (!glib.empty()) return;
  glib = bench_library_300();
  gfixed_seed = 1;
  if (start_afresh("big", 0) != 1 || gtot != 300) {
    fprintf(stderr, "the bench jigsaw has %d pieces\n", gtot);
    exit(1);
  }
  gstart = 0;
  gp_curr = 1;
  for (int k = 1; k <= 48; ++k) gpiece[k].gp = 1;
  undo_reset();
  undo_note();
}

// The group's put-down as the table leaves it: every member moved, the group on top.
void put_group_down(int step) {
  for (int k = 1; k <= 48; ++k) {
    gpiece[k].x = gpiece[k].x0 - 40 + step % 80;
    gpiece[k].y = gpiece[k].y0 - 20 + step % 40;
  }
  move_to_top(1);
}

void BM_undo_note_at_rest(benchmark::State& state) {
  start_game();
  for (auto _ : state) undo_note();
}
BENCHMARK(BM_undo_note_at_rest)->Unit(benchmark::kMicrosecond);

// One put-down noted, then undone and redone: what Control+Z and Control+Y cost
// against the frame that follows them.
void BM_undo_redo_group_put_down(benchmark::State& state) {
  start_game();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    put_group_down(++step);
    undo_note();
    state.ResumeTiming();
    undo();
    redo();
  }
}
BENCHMARK(BM_undo_redo_group_put_down)->Unit(benchmark::kMicrosecond);

void BM_table_frame_300(benchmark::State& state) {
  start_game();
  bench_table_frames(state);
}
BENCHMARK(BM_table_frame_300)->Unit(benchmark::kMicrosecond);

}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const auto& ns = reporter.ns;
  if (ns.count("BM_table_frame_300")) {
    const double frame = ns.at("BM_table_frame_300");
    if (ns.count("BM_undo_redo_group_put_down"))
      printf("an undo and a redo of a 48-piece put-down / table frame of 300: %.3f\n",
             ns.at("BM_undo_redo_group_put_down") / frame);
    if (ns.count("BM_undo_note_at_rest"))
      printf("the note of a pass at rest / table frame of 300: %.4f\n",
             ns.at("BM_undo_note_at_rest") / frame);
  }
  platform_quit();
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
}
