// Making a jigsaw of a 1024 x 768 photo in-process, as a drop does, into 96 and into
// 300 pieces, against the least any cutter must do: decode the photo once, then decode
// and encode each of its pieces once. The ratios are printed from the same run; they
// say how long "please wait" stays on screen beyond that floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cut/cut.h"
#include "ratio_reporter.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

std::string gdir;  // scratch folder: the photo, and the jigsaws cut from it

std::string photo() {
  if (gdir.empty()) {
    char tmpl[] = "/tmp/qv-photo-bench-XXXXXX";
    gdir = mkdtemp(tmpl);
    fs::copy_file(std::string(QV_SOURCE_DIR) + "/data-src/pictures/forest_stream.jpg",
                  gdir + "/photo.jpg");
  }
  return gdir + "/photo.jpg";
}

// The photo cut into `pieces` in a folder of its own: the pieces the floor re-encodes.
std::string cut_once(int pieces) {
  const std::string out = gdir + "/floor" + std::to_string(pieces);
  if (!fs::exists(out)) {
    pixmap_type pic;
    std::string why;
    cut_options opt;
    opt.pieces = pieces;
    if (!load_picture(photo(), pic, why) || !cut_jigsaw(pic, out, opt, why))
      fprintf(stderr, "can't cut the photo: %s\n", why.c_str());
  }
  return out;
}

void BM_cut_photo(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const std::string path = photo();
  const std::string out = gdir + "/cut";
  for (auto _ : state) {
    pixmap_type pic;
    std::string why;
    cut_options opt;
    opt.pieces = pieces;
    if (!load_picture(path, pic, why) || !cut_jigsaw(pic, out, opt, why))
      state.SkipWithError(why.c_str());
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
}

void BM_decode_encode_once(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const std::string folder = cut_once(pieces);
  int rows = 0, cols = 0;
  choose_grid(pieces, rows, cols);
  // A fresh folder each time, as the cut has: replacing files costs more than writing.
  const std::string again = gdir + "/again" + std::to_string(pieces) + "/";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(again);
    fs::create_directories(again);
    state.ResumeTiming();
    pixmap_type pic;
    std::string why;
    load_picture(photo(), pic, why);
    benchmark::DoNotOptimize(pic.rgba.data());
    for (int k = 1; k <= rows * cols; ++k) {
      pixmap_type pm;
      png_load(folder + "/" + std::to_string(k) + ".png", pm);
      png_save(pm, again + std::to_string(k) + ".png", 6);
    }
  }
}

BENCHMARK(BM_cut_photo)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_encode_once)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  for (const char* n : {"96", "300"}) {
    const double cut = reporter.ns[std::string("BM_cut_photo/") + n];
    const double floor = reporter.ns[std::string("BM_decode_encode_once/") + n];
    if (cut > 0 && floor > 0)
      printf("cutting a 1024 x 768 photo into %s pieces: %.0f ms; / decoding and encoding "
             "its pieces once: %.2f\n", n, cut / 1e6, cut / floor);
  }
  std::error_code ec;
  if (!gdir.empty()) fs::remove_all(gdir, ec);
}
