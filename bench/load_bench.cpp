// Loading a 300-piece jigsaw against decoding its 300 piece files once: the colour of
// each piece comes from the pixels the image was made from, so loading should cost
// little more than the decoding itself. Starting the jigsaw as the player's pick does
// (load, scatter, boxes emptied, the table state) with its first frame rasterised is
// measured against the same decoding. The ratios are printed from the same run.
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
#include "shell/shell.h"
#include "table/table.h"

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

BENCHMARK(BM_decode_piece_files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_fixed_300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_start_300)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double gdecode_ns = reporter.ns["BM_decode_piece_files"];
  const double gload_ns = reporter.ns["BM_load_fixed_300"];
  const double gstart_ns = reporter.ns["BM_start_300"];
  if (gdecode_ns > 0 && gload_ns > 0)
    printf("load_fixed of 300 pieces / decoding their files once: %.2f\n", gload_ns / gdecode_ns);
  if (gdecode_ns > 0 && gstart_ns > 0)
    printf("starting the 300-piece jigsaw, first frame drawn / decoding its files once: %.2f\n",
           gstart_ns / gdecode_ns);
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
  return 0;
}
