// Recording: the first step of record → compare → damage → rasterise → present.
//
// Draw calls are not rasterised when they are made: each is recorded as a command with
// everything it needs resolved now, and the list is rasterised into the persistent back
// buffer only when someone needs the pixels (the desktop's present, any grab). The list
// is kept from the last full-screen cls on, because that cls makes everything before it
// invisible. Recording is what lets the next step compare a frame with the one the
// buffer holds (damage.cpp), so that a frame that repeats the previous one costs a
// comparison, and a frame that only adds to it costs the additions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/internal.h"

namespace qv {

std::vector<draw_cmd_type> g_list;
bool g_list_full = false;

// Headless keeps drawing unrasterised across presents; a game that never clears the
// whole screen would otherwise grow the list without end.
static const size_t max_pending = 20000;

static uint8_t byte_of(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The viewport clipped to the display; `full` when it covers all of it.
static SDL_Rect current_clip(bool& full) {
  SDL_Rect screen{0, 0, g_platform.w, g_platform.h};
  if (!g_draw.viewport_set) {
    full = true;
    return screen;
  }
  SDL_Rect clip{0, 0, 0, 0};
  rect_and(g_draw.viewport, screen, clip);
  full = SDL_RectEquals(&clip, &screen) == SDL_TRUE;
  return clip;
}

// A new command at the end of the list, filled in where it lies: one put together on the
// stack and copied in would wait for its own small stores to land before the copy could
// read them, 300 times a frame.
static draw_cmd_type& record_new() {
  draw_cmd_type& c = g_list.emplace_back();
  if (g_draw.circle_r > 0)
    c.circle_x = g_draw.circle_x, c.circle_y = g_draw.circle_y, c.circle_r = g_draw.circle_r;
  return c;
}

// After the command record_new gave is filled in.
static void record_done() {
  if (g_list.size() > max_pending) {
    // Rasterise and stop describing the buffer: comparing lists this long costs more
    // than it saves.
    platform_flush();
    g_list.clear();
    g_list_full = false;
    g_shown.clear();
    g_shown_known = false;
  }
}

void cls() {
  bool full = false;
  const SDL_Rect clip = current_clip(full);
  // A cls inside a circle leaves the corners round it: what lies under them stays.
  if (full && g_draw.circle_r <= 0) {
    // Everything recorded so far is painted over; whatever was rasterised of it stays
    // described by g_shown.
    g_list.clear();
    g_list_full = true;
  }
  draw_cmd_type& c = record_new();
  c.op = cmd_op::cls;
  set_clip(c, clip);
  c.r = byte_of(g_draw.cls_r), c.g = byte_of(g_draw.cls_g), c.b = byte_of(g_draw.cls_b);
  record_done();
}

void draw_rect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  draw_cmd_type& c = record_new();
  bool full = false;
  c.op = cmd_op::rect;
  set_clip(c, current_clip(full));
  c.blend = g_draw.blend;
  c.r = byte_of(g_draw.r), c.g = byte_of(g_draw.g), c.b = byte_of(g_draw.b);
  c.a = g_draw.blend == blend_mode::solid ? 255 : g_draw.alpha_byte;
  c.x = static_cast<float>(x), c.y = static_cast<float>(y);
  c.w = static_cast<float>(w), c.h = static_cast<float>(h);
  record_done();
}

// A command filling a circle (x, y, r): its square, the current clip, the circle.
static draw_cmd_type& record_round(cmd_op op, int x, int y, int r, float angle) {
  draw_cmd_type& c = record_new();
  bool full = false;
  c.op = op;
  set_clip(c, current_clip(full));
  c.circle_x = x, c.circle_y = y, c.circle_r = r;
  c.r = byte_of(g_draw.r), c.g = byte_of(g_draw.g), c.b = byte_of(g_draw.b);
  c.x = static_cast<float>(x - r), c.y = static_cast<float>(y - r);
  c.w = c.h = static_cast<float>(2 * r);
  c.angle = angle;
  return c;
}

void draw_magnified(float power) {
  if (g_draw.circle_r <= 0 || !(power > 0)) return;
  record_round(cmd_op::magnify, g_draw.circle_x, g_draw.circle_y, g_draw.circle_r, power);
  record_done();
}

void draw_ring(int x, int y, int inner, int outer) {
  if (outer <= 0 || inner >= outer) return;
  record_round(cmd_op::ring, x, y, outer, static_cast<float>(std::max(inner, 0)));
  record_done();
}

void draw_record_image(image_rec* img, int x, int y, bool text) {
  // The frame shown last is the best guess of what comes next: an image a few commands
  // on there is asked for now. A still table, drawn after a rest has let the caches go
  // cold, then waits for memory once, not once for each of its 300 pieces in turn.
  const size_t ahead = g_list.size() + 8;
  if (ahead < g_shown.size()) __builtin_prefetch(g_shown[ahead].img);
  if (!img || img->w <= 0 || img->h <= 0) return;
  image_settle(img);  // recording looks at its pixels (opaque)
  draw_cmd_type& c = record_new();
  bool full = false;
  c.op = cmd_op::image;
  set_clip(c, current_clip(full));
  c.img = img;
  c.img_id = img->id;
  c.r = byte_of(g_draw.r), c.g = byte_of(g_draw.g), c.b = byte_of(g_draw.b);
  // Solid draws ignore the opacity but keep the image's own transparent pixels; text
  // is anti-aliased and always blends its edges.
  c.blend = g_draw.blend;
  if (text && c.blend == blend_mode::solid) c.blend = blend_mode::alpha;
  c.a = g_draw.blend == blend_mode::solid ? 255 : g_draw.alpha_byte;
  const float sx = text ? 1 : g_draw.sx, sy = text ? 1 : g_draw.sy;
  const float deg = text ? 0 : g_draw.rotation;
  const float turns = deg / 90.0f;
  if (turns == std::floor(turns)) {
    // Quarter turns use a texture turned once on the CPU: every draw is then an upright
    // copy, exact pixel for pixel (the collision masks count on it) and cheap.
    // (Two's complement keeps & 3 right for negative turns.)
    const int q = std::fabs(turns) < 1e9f
                      ? static_cast<int>(turns) & 3
                      : static_cast<int>(std::fmod(std::fmod(turns, 4.0f) + 4.0f, 4.0f));
    c.quarter = static_cast<int8_t>(q);
    const float w = static_cast<float>(img->w), h = static_cast<float>(img->h);
    const float hx = static_cast<float>(img->hx), hy = static_cast<float>(img->hy);
    switch (q) {
      case 0: c.x = x - hx * sx, c.y = y - hy * sy, c.w = w * sx, c.h = h * sy; break;
      case 1: c.x = x - (h - hy) * sy, c.y = y - hx * sx, c.w = h * sy, c.h = w * sx; break;
      case 2: c.x = x - (w - hx) * sx, c.y = y - (h - hy) * sy, c.w = w * sx, c.h = h * sy; break;
      default: c.x = x - hy * sy, c.y = y - (w - hx) * sx, c.w = h * sy, c.h = w * sx; break;
    }
  } else {
    c.quarter = -1;
    c.x = x - img->hx * sx, c.y = y - img->hy * sy;
    c.w = img->w * sx, c.h = img->h * sy;
    c.cx = img->hx * sx, c.cy = img->hy * sy;
    c.angle = deg;
  }
  record_done();
}

void draw_image(image img, int x, int y) { draw_record_image(img, x, y, false); }

void draw_pointer_image(image img, int x, int y) {
  const size_t before = g_list.size();
  draw_record_image(img, x, y, false);
  if (g_list.size() == before + 1) g_list.back().pointer = true;
}

}  // namespace qv
