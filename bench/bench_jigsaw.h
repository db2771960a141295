// A started headless game with a library of one jigsaw, "big", cut into 300 pieces
// from a 1024 x 768 picture of fine colour ramps. Returns the library folder, to be
// removed at the end; ends the program when any step fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "cut/cut.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "platform/internal.h"
#include "table/table.h"

using namespace qv;

inline std::string bench_library_300() {
  char tmpl[] = "/tmp/qv-bench-XXXXXX";
  const std::string lib = std::string(mkdtemp(tmpl)) + "/";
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
  std::filesystem::create_directories(lib + "jigsaws");
  cut_options opt;
  opt.pieces = 300;
  std::string err;
  if (!cut_jigsaw(pm, lib + "jigsaws/big", opt, err)) {
    fprintf(stderr, "can't cut the bench jigsaw: %s\n", err.c_str());
    exit(1);
  }
  setenv("HOME", lib.c_str(), 1);
  std::string why;
  if (!platform_init(backend_kind::headless, why)) exit(1);
  gdata_override = std::string(QV_DATA_DIR) + "/";
  if (startup() != 0) exit(1);
  gnew = lib;
  return lib;
}

// The table's frame drawn in full every iteration: what the table benchmarks compare
// their figures with.
inline void bench_table_frames(benchmark::State& state) {
  for (auto _ : state) {
    draw_reset();
    display();
    benchmark::DoNotOptimize(platform_flush());
  }
}

// bench_library_300 with its jigsaw loaded and scattered; `lib` receives the library
// folder, to be removed at the end.
inline void bench_jigsaw_300_scattered(std::string& lib) {
  lib = bench_library_300();
  gfixed_seed = 1;
  if (load_fixed("big") != 1 || gtot != 300) {
    fprintf(stderr, "the bench jigsaw has %d pieces\n", gtot);
    exit(1);
  }
  shuffle();
}
