// The frame a table frame is measured against: one opaque picture over the whole
// display, after the cls every frame starts with (the least a full-screen frame costs).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

inline void draw_image_frame(image img) {
  draw_reset();
  set_cls_color(30, 60, 30);
  cls();
  set_blend(blend_mode::alpha);
  set_alpha(1);
  draw_image(img, 0, 0);
}

// One opaque picture of w x h, every pixel different, drawn once outside the timing as
// the table's pieces are (its first draw makes what the drawing keeps of it).
inline image full_image(int w, int h) {
  pixmap_type pm;
  pm.w = w;
  pm.h = h;
  pm.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < pm.rgba.size(); i += 4) {
    pm.rgba[i] = static_cast<uint8_t>(i / 4 % 251);
    pm.rgba[i + 1] = static_cast<uint8_t>(i / 4 / w % 241);
    pm.rgba[i + 2] = 90;
    pm.rgba[i + 3] = 255;
  }
  image img = image_from_pixmap(pm, IMG_PLAIN);
  draw_image_frame(img);
  platform_flush();
  return img;
}

// The benchmark's loop: `table` (which records a table frame from scratch) and the
// picture's frame drawn in turn, each timed, so that a busy spell on the machine slows
// both alike. Reports each frame's time and their ratio.
template <class Table>
void frames_in_turn(benchmark::State& state, Table table, image img) {
  using clock = std::chrono::steady_clock;
  clock::duration table_time{}, image_time{};
  for (auto _ : state) {
    const clock::time_point start = clock::now();
    draw_reset();
    table();
    benchmark::DoNotOptimize(platform_flush());
    const clock::time_point between = clock::now();
    draw_image_frame(img);
    benchmark::DoNotOptimize(platform_flush());
    table_time += between - start;
    image_time += clock::now() - between;
  }
  const double table_us = std::chrono::duration<double, std::micro>(table_time).count();
  const double image_us = std::chrono::duration<double, std::micro>(image_time).count();
  state.counters["table_us"] = benchmark::Counter(table_us, benchmark::Counter::kAvgIterations);
  state.counters["image_us"] = benchmark::Counter(image_us, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = image_us > 0 ? table_us / image_us : 0;
}
