// Loading a 300-piece jigsaw against decoding its 300 piece files once: the colour of
// each piece comes from the pixels the image was made from, so loading should cost
// little more than the decoding itself. The ratio is printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cut/cut.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"

namespace {

std::string glib;  // library folder holding the jigsaw "big"
double gdecode_ns = 0, gload_ns = 0;

void make_jigsaw() {
  if (!glib.empty()) return;
  char tmpl[] = "/tmp/qv-bench-XXXXXX";
  glib = std::string(mkdtemp(tmpl)) + "/";
  pixmap_type pm;
  pm.w = 1024;
  pm.h = 768;
  pm.rgba.resize(static_cast<size_t>(pm.w) * pm.h * 4);
  for (size_t i = 0; i < pm.rgba.size(); i += 4) {
    const size_t px = i / 4;
    pm.rgba[i] = static_cast<uint8_t>(px % 251);
    pm.rgba[i + 1] = static_cast<uint8_t>(px / 1024 % 241);
    pm.rgba[i + 2] = static_cast<uint8_t>(px * 7 % 239);
    pm.rgba[i + 3] = 255;
  }
  std::filesystem::create_directories(glib + "jigsaws");
  cut_options opt;
  opt.pieces = 300;
  std::string err;
  if (!cut_jigsaw(pm, glib + "jigsaws/big", opt, err)) {
    fprintf(stderr, "can't cut the bench jigsaw: %s\n", err.c_str());
    exit(1);
  }
  setenv("HOME", glib.c_str(), 1);
  std::string why;
  if (!platform_init(backend_kind::headless, why)) exit(1);
  gdata_override = std::string(QV_DATA_DIR) + "/";
  if (startup() != 0) exit(1);
  gnew = glib;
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

// Prints load / decode from the two results of this run.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_name.function_name == "BM_decode_piece_files") gdecode_ns = r.GetAdjustedRealTime();
      if (r.run_name.function_name == "BM_load_fixed_300") gload_ns = r.GetAdjustedRealTime();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (gdecode_ns > 0 && gload_ns > 0)
    printf("load_fixed of 300 pieces / decoding their files once: %.2f\n", gload_ns / gdecode_ns);
  std::error_code ec;
  std::filesystem::remove_all(glib, ec);
  return 0;
}
