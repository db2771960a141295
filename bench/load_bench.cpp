// Loading a 300-piece jigsaw against decoding its 300 piece files once: the colour of
// each piece comes from the pixels the image was made from, so loading should cost
// little more than the decoding itself. The ratio is printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_jigsaw.h"
#include "ratio_reporter.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"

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

BENCHMARK(BM_decode_piece_files)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_fixed_300)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double gdecode_ns = reporter.ns["BM_decode_piece_files"];
  const double gload_ns = reporter.ns["BM_load_fixed_300"];
  if (gdecode_ns > 0 && gload_ns > 0)
    printf("load_fixed of 300 pieces / decoding their files once: %.2f\n", gload_ns / gdecode_ns);
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
  return 0;
}
