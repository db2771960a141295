// Loading a 300-piece jigsaw against decoding its 300 piece files once: the colour of
// each piece comes from the pixels the image was made from, so loading should cost
// little more than the decoding itself. Starting the jigsaw as the player's pick does
// (load, scatter, boxes emptied, the table state) with its first frame rasterised is
// measured against the same decoding, and the started table's frame, drawn from
// scratch, against a frame of one full-screen picture at both display sizes, the two
// drawn in turn. The ratios are printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_jigsaw.h"
#include "image_frame.h"
#include "ratio_reporter.h"
#include "library/library.h"
#include "platform/internal.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

namespace {

std::string glib;  // library folder holding the jigsaw "big"

void make_jigsaw() {
  if (glib.empty()) glib = bench_library_300();
}

void BM_decode_piece_files(benchmark::State& state) {
  make_jigsaw();
  for (auto _ : state) {
    for (int k = 1; k <= 300; ++k) {
      pixmap_type pm;
      png_load(glib + "jigsaws/big/" + std::to_string(k) + ".png", pm);
      benchmark::DoNotOptimize(pm.rgba.data());
    }
  }
}

void BM_load_fixed_300(benchmark::State& state) {
  make_jigsaw();
  for (auto _ : state) benchmark::DoNotOptimize(load_fixed("big"));
}

// The whole start: every piece's texture is made on the first frame, so that frame is
// part of what the player waits for. Each pass replaces the jigsaw the last one
// started, as picking one from the library replaces the jigsaw on the table.
void BM_start_300(benchmark::State& state) {
  make_jigsaw();
  for (auto _ : state) {
    if (start_jigsaw("big", 1) != 1 || gtot != 300) {
      state.SkipWithError("the bench jigsaw did not start");
      break;
    }
    jigsaw();
    benchmark::DoNotOptimize(platform_flush());
  }
}

// The table of the started jigsaw drawn from scratch, as after the display changed,
// and the full-screen picture, in turn: a busy spell on the machine slows both alike.
void BM_frame_jigsaw_by_image(benchmark::State& state) {
  make_jigsaw();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  gfull_screen = w > 800 ? 1 : 0;
  screen_set();
  if (display_width() == w && display_height() == h && start_jigsaw("big", 1) == 1) {
    image img = full_image(w, h);
    draw_reset();
    jigsaw();
    platform_flush();  // what the drawing keeps of each piece, made once as on the first frame
    frames_in_turn(state, jigsaw, img);
    free_image(img);
  } else {
    state.SkipWithError("the bench jigsaw did not start at this size");
  }
  // The next benchmark finds the display as the others left it.
  gfull_screen = 0;
  screen_set();
}

// The 300-piece jigsaw started and its first frame drawn, for the saves below; false,
// with the benchmark skipped, when it did not start.
bool on_table_300(benchmark::State& state) {
  make_jigsaw();
  if (start_jigsaw("big", 1) != 1) {
    state.SkipWithError("the bench jigsaw did not start");
    return false;
  }
  jigsaw();
  platform_flush();
  return true;
}

// A quiet save of the started 300-piece jigsaw, as at rest or on the way out: the
// thumbnail's frame drawn, both files and working_on.txt written and synced. Each pass
// moves a piece first, so every save finds the table changed.
void BM_quiet_save_300(benchmark::State& state) {
  if (!on_table_300(state)) return;
  int n = 0;
  for (auto _ : state) {
    gpiece[1].x = 100 + n++ % 500;
    if (keep_place() != 1) {
      state.SkipWithError("the quiet save failed");
      break;
    }
  }
}

// The same save at rest, as the desktop makes it: what a frame waits for is the frame
// drawn and grabbed and the lines taken; the worker thread shrinks, encodes, writes and
// syncs while the game goes on (waited for outside the timing).
void BM_quiet_save_at_rest_300(benchmark::State& state) {
  if (!on_table_300(state)) return;
  background_threaded(true);
  int n = 0;
  for (auto _ : state) {
    gpiece[1].x = 100 + n++ % 500;
    save_place_later();
    state.PauseTiming();
    background_wait();
    state.ResumeTiming();
  }
  if (!background_failure().empty()) state.SkipWithError("the save at rest failed");
  background_threaded(false);
}

BENCHMARK(BM_decode_piece_files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_fixed_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_start_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_quiet_save_300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quiet_save_at_rest_300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_frame_jigsaw_by_image)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Unit(benchmark::kMicrosecond);


}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const double gdecode_ns = reporter.ns["BM_decode_piece_files"];
  const double gload_ns = reporter.ns["BM_load_fixed_300"];
  const double gstart_ns = reporter.ns["BM_start_300"];
  if (gdecode_ns > 0 && gload_ns > 0)
    printf("load_fixed of 300 pieces / decoding their files once: %.2f\n", gload_ns / gdecode_ns);
  if (gdecode_ns > 0 && gstart_ns > 0)
    printf("starting the 300-piece jigsaw, first frame drawn / decoding its files once: %.2f\n",
           gstart_ns / gdecode_ns);
  for (const char* size : {"800/600", "1024/768"}) {
    const std::string both = std::string("BM_frame_jigsaw_by_image/") + size;
    if (reporter.counters.count(both + ".ratio"))
      printf("table of the 300-piece jigsaw at %s, drawn from scratch: %.0f us, %.2f x a "
             "full-screen picture's frame (%.0f us)\n",
             size, reporter.counters.at(both + ".table_us"), reporter.counters.at(both + ".ratio"),
             reporter.counters.at(both + ".image_us"));
  }
  // A frame at 60 Hz lasts 16.7 ms: a save at rest whose frame waits less shows no
  // hitch. The whole save on the game's thread (the way out, another jigsaw) for
  // comparison.
  const double frame_ns = 1e9 / 60;
  const double whole_ns = reporter.ns["BM_quiet_save_300/real_time"];
  const double rest_ns = reporter.ns["BM_quiet_save_at_rest_300/real_time"];
  if (whole_ns > 0)
    printf("a quiet save of the 300-piece jigsaw, written in place: %.1f ms, %.2f x one frame "
           "at 60 Hz\n",
           whole_ns / 1e6, whole_ns / frame_ns);
  if (rest_ns > 0)
    printf("a save at rest of it, what the game's thread waits for: %.1f ms, %.2f x one frame "
           "at 60 Hz\n",
           rest_ns / 1e6, rest_ns / frame_ns);
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
}
