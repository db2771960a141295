// What a table frame costs on the headless backend: 300 turned 60 x 60 pieces after a
// full-screen cls, rasterised every time (a full redraw) against the path of a frame
// identical to the one before (recorded, compared, not rasterised), of a frame in which
// only the pointer moved (its two small rectangles drawn again; the desktop, which shows
// it as the system cursor, pays the identical frame's cost) and of a frame with one
// piece carried (only the damaged area drawn again); the same full redraw with SDL's
// software renderer drawing every image, as it would without the game's own rasteriser;
// and the click's hit test of a one-pixel pointer against 300 pieces. A table frame
// drawn from scratch is also set against a frame of one full-screen opaque image, at
// both display sizes, each timed apart and the two drawn in turn. The ratios are
// printed from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "image_frame.h"
#include "ratio_reporter.h"
#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

namespace {

const int pieces = 300;
const int side = 60;

struct table_type {
  std::vector<image> img;
  std::vector<int> x, y, turns;
};

// A piece-like mask: a square body with a round knob on two sides and holes on the
// others, transparent outside, its outline half transparent as a cut piece's smoothed
// edge is.
bool in_piece(int x, int y) {
  const bool body = x >= 10 && x < 50 && y >= 10 && y < 50;
  const int kx = x - 55 + 5, ky = y - 30;
  const bool knob = kx * kx + ky * ky < 64;
  const int hx = x - 30, hy = y - 12;
  const bool hole = hx * hx + hy * hy < 49;
  return (body || knob) && !hole;
}

image make_piece(int k) {
  pixmap_type pm;
  pm.w = pm.h = side;
  pm.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      if (!in_piece(x, y)) continue;
      const bool rim = !in_piece(x - 1, y) || !in_piece(x + 1, y) || !in_piece(x, y - 1) ||
                       !in_piece(x, y + 1);
      uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * side + x) * 4];
      p[0] = static_cast<uint8_t>(40 + (k * 7 + x) % 200);
      p[1] = static_cast<uint8_t>(40 + (k * 13 + y) % 200);
      p[2] = 90;
      p[3] = rim ? 128 : 255;
    }
  image img = image_from_pixmap(pm, IMG_MASKED | IMG_FILTERED);
  image_mid_handle(img);
  return img;
}

table_type& table() {
  static table_type t = [] {
    table_type t;
    std::string why;
    if (!platform_init(backend_kind::headless, why) ||
        !display_open(800, 600, 0, 60, true, "bench", why)) {
      std::fprintf(stderr, "headless display: %s\n", why.c_str());
      std::exit(1);
    }
    seed_rnd(1);
    for (int k = 0; k < pieces; ++k) {
      t.img.push_back(make_piece(k));
      t.x.push_back(rand_int(30, 770));
      t.y.push_back(rand_int(30, 570));
      t.turns.push_back(rand_int(0, 3));
    }
    return t;
  }();
  return t;
}

image pointer_image() {
  static image img = [] {
    pixmap_type pm;
    pm.w = 16;
    pm.h = 24;
    pm.rgba.assign(static_cast<size_t>(pm.w) * pm.h * 4, 0);
    for (int y = 0; y < pm.h; ++y)
      for (int x = 0; x <= y * 2 / 3 && x < pm.w; ++x) {
        uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
        p[0] = p[1] = p[2] = x == 0 || x == y * 2 / 3 ? 0 : 255;
        p[3] = 255;
      }
    return image_from_pixmap(pm, IMG_PLAIN);
  }();
  return img;
}

// `carried`: the last pieces are drawn once more on top, as the table draws a carried
// group both in its place in the drawing order and over everything.
void draw_frame(const table_type& t, int pointer_x = 400, int pointer_y = 300, int carried = 0) {
  set_cls_color(30, 60, 30);
  cls();
  set_blend(blend_mode::alpha);
  set_alpha(1);
  for (int k = 0; k < pieces; ++k) {
    set_rotation(t.turns[k] * 90.0f);
    draw_image(t.img[k], t.x[k], t.y[k]);
  }
  for (int k = pieces - carried; k < pieces; ++k) {
    set_rotation(t.turns[k] * 90.0f);
    draw_image(t.img[k], t.x[k], t.y[k]);
  }
  set_rotation(0);
  draw_pointer_image(pointer_image(), pointer_x, pointer_y);
}

// The display at w x h, its textures made by one frame drawn outside the timing. The
// table's pieces keep their turns and spread over the display in the same pattern.
void use_size(table_type& t, int w, int h) {
  static int shown_w = 800, shown_h = 600;
  if (w != shown_w || h != shown_h) {
    std::string why;
    if (!display_open(w, h, 0, 60, true, "bench", why)) {
      std::fprintf(stderr, "headless display %d x %d: %s\n", w, h, why.c_str());
      std::exit(1);
    }
    shown_w = w;
    shown_h = h;
  }
  seed_rnd(1);
  for (int k = 0; k < pieces; ++k) {
    t.x[k] = rand_int(30, w - 30);
    t.y[k] = rand_int(30, h - 30);
    t.turns[k] = rand_int(0, 3);
  }
  draw_reset();
  draw_frame(t);
  platform_flush();
}

void BM_frame_rasterised(benchmark::State& state) {
  table_type& t = table();
  for (auto _ : state) {
    draw_reset();  // forget what the back buffer holds: every frame is drawn in full
    draw_frame(t);
    benchmark::DoNotOptimize(platform_flush());
  }
}
BENCHMARK(BM_frame_rasterised)->Unit(benchmark::kMicrosecond);

// The full redraw above with the memory rasteriser switched off: every image blended by
// SDL's software renderer, transparent surround and all. Against BM_frame_rasterised it
// is what the rasteriser is worth; where no blender matches SDL's here, both are SDL's.
void BM_frame_rasterised_by_sdl(benchmark::State& state) {
  table_type& t = table();
  if (!draw_soft_path(false)) state.SetLabel("no blender matches SDL's: both paths are SDL's");
  draw_reset();
  draw_frame(t);
  platform_flush();  // SDL's textures of the pieces made outside the timing
  for (auto _ : state) {
    draw_reset();
    draw_frame(t);
    benchmark::DoNotOptimize(platform_flush());
  }
  draw_soft_path(true);
}
BENCHMARK(BM_frame_rasterised_by_sdl)->Unit(benchmark::kMicrosecond);

void BM_frame_identical(benchmark::State& state) {
  table_type& t = table();
  draw_frame(t);
  platform_flush();
  for (auto _ : state) {
    draw_frame(t);
    benchmark::DoNotOptimize(platform_flush());
  }
}
BENCHMARK(BM_frame_identical)->Unit(benchmark::kMicrosecond);

// Frames that each differ a little from the last, mended as the desktop does: `change`
// moves something for the given step and draws the frame.
template <class Change>
void mended_frames(benchmark::State& state, Change change) {
  table_type& t = table();
  draw_damage_in_headless(true);
  draw_frame(t);
  platform_flush();
  int step = 0;
  for (auto _ : state) {
    change(t, ++step);
    benchmark::DoNotOptimize(platform_flush());
  }
  draw_damage_in_headless(false);
}

// Hovering: the pointer moves a few pixels a pass over an unchanged table.
void BM_frame_pointer_moved(benchmark::State& state) {
  mended_frames(state, [](table_type& t, int step) {
    draw_frame(t, 200 + step % 400, 300 + (step / 400) % 200);
  });
}
BENCHMARK(BM_frame_pointer_moved)->Unit(benchmark::kMicrosecond);

// Carrying a piece: the frame differs from the last in the carried piece's place only.
void BM_frame_carried(benchmark::State& state) {
  mended_frames(state, [](table_type& t, int step) {
    t.x[pieces - 1] = 300 + step % 40;
    t.y[pieces - 1] = 300 + (step / 40) % 20;
    draw_frame(t);
  });
}
BENCHMARK(BM_frame_carried)->Unit(benchmark::kMicrosecond);

// Carrying a joined group of 48 (6 x 8 pieces at a 40-pixel pitch, as a cut jigsaw's
// neighbours overlap by their knobs): 96 commands change every pass.
void BM_frame_group_carried(benchmark::State& state) {
  mended_frames(state, [](table_type& t, int step) {
    const int gx = 200 + step % 40, gy = 150 + (step / 40) % 20;
    for (int k = 0; k < 48; ++k) {
      const int i = pieces - 48 + k;
      t.x[i] = gx + 40 * (k % 8);
      t.y[i] = gy + 40 * (k / 8);
      t.turns[i] = 0;
    }
    draw_frame(t, 400, 300, 48);
  });
}
BENCHMARK(BM_frame_group_carried)->Unit(benchmark::kMicrosecond);

void BM_frame_full_image(benchmark::State& state) {
  table_type& t = table();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  use_size(t, w, h);
  image img = full_image(w, h);
  for (auto _ : state) {
    draw_image_frame(img);
    benchmark::DoNotOptimize(platform_flush());
  }
  free_image(img);
  use_size(t, 800, 600);
}
BENCHMARK(BM_frame_full_image)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

// The 300-piece table drawn from scratch at the same size.
void BM_frame_table(benchmark::State& state) {
  table_type& t = table();
  use_size(t, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    draw_reset();
    draw_frame(t);
    benchmark::DoNotOptimize(platform_flush());
  }
  use_size(t, 800, 600);
}
BENCHMARK(BM_frame_table)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

// The two frames above drawn in turn, each timed: a machine that is busy for a while
// then slows both alike, where the two benchmarks apart may each meet a different
// spell. Reports each frame's time and their ratio.
void BM_frame_table_by_image(benchmark::State& state) {
  table_type& t = table();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  use_size(t, w, h);
  image img = full_image(w, h);
  frames_in_turn(state, [&] { draw_frame(t); }, img);
  free_image(img);
  use_size(t, 800, 600);
}
BENCHMARK(BM_frame_table_by_image)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Unit(benchmark::kMicrosecond);

void BM_collide_pointer_300(benchmark::State& state) {
  table_type& t = table();
  pixmap_type dot;
  dot.w = dot.h = 1;
  dot.rgba = {255, 255, 255, 255};
  image pointer = image_from_pixmap(dot, IMG_PLAIN);
  int px = 0, hits = 0;
  for (auto _ : state) {
    px = (px + 37) % 800;
    const int py = (px * 7) % 600;
    // Topmost first, as picking does: the full scan is the case of a miss.
    for (int k = pieces - 1; k >= 0; --k)
      if (images_collide(t.img[k], t.x[k], t.y[k], t.turns[k], pointer, px, py, 0)) {
        ++hits;
        break;
      }
  }
  state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_collide_pointer_300)->Unit(benchmark::kMicrosecond);


}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  const auto& ns = reporter.ns;
  if (ns.count("BM_frame_rasterised")) {
    const double full = ns.at("BM_frame_rasterised");
    std::printf("full redraw of %d turned pieces: %.0f us\n", pieces, full / 1e3);
    for (const auto& [name, what] : {std::pair{"BM_frame_identical", "unchanged frame"},
                                     std::pair{"BM_frame_pointer_moved", "pointer moved"},
                                     std::pair{"BM_frame_carried", "one piece carried"},
                                     std::pair{"BM_frame_group_carried", "48 pieces carried"}})
      if (ns.count(name))
        std::printf("%-18s %8.1f us, %.4f of a full redraw\n", what, ns.at(name) / 1e3,
                    ns.at(name) / full);
    if (ns.count("BM_frame_rasterised_by_sdl"))
      std::printf("SDL drawing the images: %.0f us, %.2f x the game's rasteriser\n",
                  ns.at("BM_frame_rasterised_by_sdl") / 1e3,
                  ns.at("BM_frame_rasterised_by_sdl") / full);
  }
  if (ns.count("BM_collide_pointer_300") && ns.count("BM_frame_rasterised"))
    std::printf("pointer against %d pieces: %.1f us, %.4f of a rasterised frame\n", pieces,
                ns.at("BM_collide_pointer_300") / 1e3,
                ns.at("BM_collide_pointer_300") / ns.at("BM_frame_rasterised"));
  for (const char* size : {"800/600", "1024/768"}) {
    const std::string image = std::string("BM_frame_full_image/") + size;
    const std::string table = std::string("BM_frame_table/") + size;
    if (ns.count(image) && ns.count(table))
      std::printf("table of %d pieces at %s: %.0f us, %.2f x a full-screen image frame\n",
                  pieces, size, ns.at(table) / 1e3, ns.at(table) / ns.at(image));
    const std::string both = std::string("BM_frame_table_by_image/") + size;
    if (reporter.counters.count(both + ".ratio"))
      std::printf("  drawn in turn: %.0f us, %.2f x the image frame's %.0f us\n",
                  reporter.counters.at(both + ".table_us"),
                  reporter.counters.at(both + ".ratio"),
                  reporter.counters.at(both + ".image_us"));
  }
  platform_quit();
}
