// Compare and damage, and the flush that runs record → compare → damage → rasterise →
// present up to the present.
//
// A flush compares the recorded list with `g_shown`, the list whose result the back
// buffer holds: what they share is not drawn again, what follows it is drawn on top, and
// a frame that differs part way through is mended inside the damaged rectangle only. The
// rectangle drawn is kept for the present, which shows only that. Each command is then
// handed to the rasteriser in memory (soft/) where it draws exactly as SDL would, and to
// SDL's renderer otherwise. This file exists so that deciding what to draw again stays
// in one place, apart from how it is drawn.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/internal.h"

namespace qv {

std::vector<draw_cmd_type> g_shown;
bool g_shown_known = false;
static SDL_Rect g_damage{0, 0, 0, 0};  // rasterised since the last present took it

static void damage_add(const SDL_Rect& r);
static void damage_all() { damage_add(SDL_Rect{0, 0, g_platform.w, g_platform.h}); }

void draw_reset() {
  damage_all();
  g_list.clear();
  g_list_full = false;
  // g_shown no longer describes the buffer, but it stays the best guess of the next
  // frame (after a change of display, the same table): recording reads ahead in it.
  g_shown_known = false;
}

// ---------------------------------------------------------------- rasterising

static SDL_BlendMode sdl_blend(blend_mode m) {
  return m == blend_mode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// An opaque image at full opacity blends to itself; copying it is exact (the software
// blender rounds 255-alpha blends a shade low) and cheaper.
static SDL_BlendMode image_blend(const draw_cmd_type& c) {
  if (c.blend != blend_mode::add && c.a == 255 && c.img->opaque) return SDL_BLENDMODE_NONE;
  return sdl_blend(c.blend);
}

static std::vector<SDL_Rect> g_bands;  // kept: a circle's bands, drawn one after another

// What a magnifier reads on OpenGL: the back buffer's pixels under it, copied out, since
// a texture can't be drawn into itself. Made again when the renderer is replaced.
static SDL_Texture* g_under = nullptr;
static uint32_t g_under_generation = 0;
static int g_under_side = 0;

// Magnify command c through OpenGL: the square it reads copied aside, then drawn back
// enlarged about the circle's centre, row band by row band of the circle.
static void magnify_gl(const draw_cmd_type& c, const std::vector<SDL_Rect>& bands) {
  SDL_Renderer* ren = g_platform.renderer;
  SDL_Texture* back = g_platform.target;
  if (!back || bands.empty()) return;
  const float power = c.angle;
  const int half = static_cast<int>(std::ceil(c.circle_r / power)) + 2;
  const int side = 2 * half + 1;
  if (!g_under || g_under_generation != g_platform.generation || g_under_side < side) {
    if (g_under && g_under_generation == g_platform.generation) SDL_DestroyTexture(g_under);
    g_under = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    g_under_generation = g_platform.generation, g_under_side = side;
    if (!g_under) return;
    SDL_SetTextureScaleMode(g_under, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(g_under, SDL_BLENDMODE_NONE);
  }
  const SDL_Rect src{c.circle_x - half, c.circle_y - half, side, side};
  SDL_RenderSetClipRect(ren, nullptr);
  SDL_SetRenderTarget(ren, g_under);
  SDL_Rect to{0, 0, side, side};
  SDL_RenderCopy(ren, back, &src, &to);
  SDL_SetRenderTarget(ren, back);
  const SDL_FRect dst{c.circle_x - half * power, c.circle_y - half * power, side * power,
                      side * power};
  for (const SDL_Rect& r : bands) {
    SDL_RenderSetClipRect(ren, &r);
    SDL_RenderCopyF(ren, g_under, &to, &dst);
  }
}

static void execute(const draw_cmd_type& c) {
  SDL_Renderer* ren = g_platform.renderer;
  const SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
  if (clip.w <= 0 || clip.h <= 0) return;
  if (c.circle_r > 0) {
    if (circle_draw(c, clip)) return;
    // SDL clips to rectangles only: the circle is drawn as the stack of its rows, each
    // a clip of its own. A scissor never moves a pixel, so the bands meet seamlessly.
    std::vector<SDL_Rect> bands;
    bands.swap(g_bands);
    circle_bands(c, clip, bands);
    if (c.op == cmd_op::magnify) {
      magnify_gl(c, bands);
      bands.swap(g_bands);
      return;
    }
    draw_cmd_type d = c;
    d.circle_r = 0;
    for (const SDL_Rect& r : bands) {
      set_clip(d, r);
      execute(d);
    }
    bands.swap(g_bands);
    return;
  }
  SDL_RenderSetClipRect(ren, &clip);
  switch (c.op) {
    case cmd_op::magnify:  // drawn above, the circle being its whole point
      break;
    case cmd_op::ring:  // a band of it: the band is its clip
      SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(ren, c.r, c.g, c.b, 255);
      SDL_RenderFillRect(ren, &clip);
      break;
    case cmd_op::cls:
      if (soft_draw(c, clip)) return;
      SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(ren, c.r, c.g, c.b, 255);
      SDL_RenderFillRect(ren, &clip);
      break;
    case cmd_op::rect: {
      SDL_SetRenderDrawBlendMode(ren, c.blend == blend_mode::solid ? SDL_BLENDMODE_NONE
                                                                   : sdl_blend(c.blend));
      SDL_SetRenderDrawColor(ren, c.r, c.g, c.b, c.a);
      SDL_FRect r{c.x, c.y, c.w, c.h};
      SDL_RenderFillRectF(ren, &r);
      break;
    }
    case cmd_op::image: {
      if (!c.img) return;
      if (soft_draw(c, clip)) return;
      SDL_Texture* t = image_texture(c.img, c.quarter < 0 ? 0 : c.quarter);
      if (!t) return;
      SDL_SetTextureColorMod(t, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t, c.a);
      SDL_SetTextureBlendMode(t, image_blend(c));
      SDL_FRect dst{c.x, c.y, c.w, c.h};
      if (c.quarter >= 0) {
        // Whole-pixel placements take the integer copy, exact in every renderer.
        SDL_Rect idst{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)),
                      static_cast<int>(std::lround(c.w)), static_cast<int>(std::lround(c.h))};
        if (idst.x == c.x && idst.y == c.y && idst.w == c.w && idst.h == c.h)
          SDL_RenderCopy(ren, t, nullptr, &idst);
        else
          SDL_RenderCopyF(ren, t, nullptr, &dst);
      } else {
        SDL_FPoint centre{c.cx, c.cy};
        SDL_RenderCopyExF(ren, t, nullptr, &dst, c.angle, &centre, SDL_FLIP_NONE);
      }
      break;
    }
  }
}

static SDL_Rect cmd_bounds(const draw_cmd_type& c);

// Draws n commands in order: stretches that the memory back buffer takes in bands, the
// rest one by one.
static void execute_cmds(const draw_cmd_type* cmds, size_t n, const SDL_Rect* within) {
  for (size_t i = 0; i < n;) {
    size_t drawn = soft_draw_banded(cmds + i, n - i, within);
    if (drawn == 0) {
      if (within) {
        draw_cmd_type d = cmds[i];
        const SDL_Rect clip{d.clip_x, d.clip_y, d.clip_w, d.clip_h};
        SDL_Rect both;
        rect_and(clip, *within, both);
        set_clip(d, both);
        execute(d);
      } else {
        execute(cmds[i]);
      }
      drawn = 1;
    }
    i += drawn;
  }
  SDL_RenderSetClipRect(g_platform.renderer, nullptr);
}

static void execute_range(size_t from, size_t to) {
  // From a full-screen cls on, the whole screen is damaged whatever follows; measuring
  // 300 pieces' bounds one by one would only say so again.
  if (from == 0 && from < to && g_list_full)
    damage_all();
  else
    for (size_t i = from; i < to; ++i) damage_add(cmd_bounds(g_list[i]));
  if (from < to) execute_cmds(g_list.data() + from, to - from, nullptr);
}

template <class Gone>
static void forget_where(Gone gone) {
  platform_flush();
  for (std::vector<draw_cmd_type>* list : {&g_list, &g_shown})
    for (draw_cmd_type& c : *list)
      if (c.img && gone(c.img)) c.img = nullptr;
}

void draw_forget(const image_rec* img, bool all_text) {
  forget_where([&](const image_rec* i) { return i == img || (all_text && i->text); });
}

void draw_forget_all(const std::vector<image_rec*>& sorted) {
  if (sorted.empty()) return;
  forget_where([&](image_rec* i) { return std::binary_search(sorted.begin(), sorted.end(), i); });
}

// ---------------------------------------------------------------- damaged rectangles
//
// Carrying a piece changes one or two commands of a 300-piece frame. Instead of drawing
// the whole frame again, the changed commands' old and new areas make one damaged
// rectangle, and every command is drawn again clipped to it. A clip never changes the
// pixels drawn inside it in OpenGL (a scissor), so the result is the full redraw's; the
// software renderer's scaled copies may round differently at a clip edge, so headless
// runs, whose grabs must be exact, only use it when a test asks.
static bool g_damage_headless = false;

void draw_damage_in_headless(bool on) { g_damage_headless = on; }

void draw_redraw_all() {
  g_shown_known = false;
  platform_flush();
}

static SDL_Rect rect_around(float x0, float y0, float x1, float y1) {
  const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
  const int r = static_cast<int>(std::ceil(x1)) + 1, b = static_cast<int>(std::ceil(y1)) + 1;
  return SDL_Rect{l, t, r - l, b - t};
}

// The pixels a command may touch, a pixel of margin for smoothing included.
static SDL_Rect cmd_bounds(const draw_cmd_type& c) {
  const SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
  SDL_Rect r = clip;
  if (c.op != cmd_op::cls) {
    if (c.op == cmd_op::image && c.quarter < 0) {
      const float px = c.x + c.cx, py = c.y + c.cy;
      const float dx = std::max(std::fabs(c.cx), std::fabs(c.w - c.cx));
      const float dy = std::max(std::fabs(c.cy), std::fabs(c.h - c.cy));
      const float radius = std::sqrt(dx * dx + dy * dy);
      r = rect_around(px - radius, py - radius, px + radius, py + radius);
    } else {
      r = rect_around(std::min(c.x, c.x + c.w), std::min(c.y, c.y + c.h),
                      std::max(c.x, c.x + c.w), std::max(c.y, c.y + c.h));
    }
  }
  SDL_Rect out;
  rect_and(r, clip, out);
  if (c.circle_r > 0) rect_and(out, circle_box(c), out);
  return out;
}

static void grow(SDL_Rect& acc, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (acc.w <= 0 || acc.h <= 0)
    acc = r;
  else
    SDL_UnionRect(&acc, &r, &acc);
}

// The area where the new list's picture differs from the shown one's; false when so
// much differs that drawing everything is cheaper. Judged by area, not by how many
// commands changed: a carried group of 48 is drawn twice (in its place in the order and
// on top), so 96 commands change, all inside one small rectangle.
static bool damaged_area(SDL_Rect& area) {
  area = SDL_Rect{0, 0, 0, 0};
  const size_t n = std::max(g_shown.size(), g_list.size());
  for (size_t i = 0; i < n; ++i) {
    const bool in_old = i < g_shown.size(), in_new = i < g_list.size();
    if (in_old && in_new && g_shown[i] == g_list[i]) continue;
    if (in_old) grow(area, cmd_bounds(g_shown[i]));
    if (in_new) grow(area, cmd_bounds(g_list[i]));
  }
  // A magnifier shows what lies under it, so a change anywhere under it changes it
  // all; and it reads the buffer, so all it reads must be drawn afresh before it.
  for (const draw_cmd_type& c : g_list)
    if (c.op == cmd_op::magnify && area.w > 0) {
      SDL_Rect both;
      const SDL_Rect box = cmd_bounds(c);
      if (rect_and(area, box, both)) grow(area, box);
    }
  const int64_t screen = static_cast<int64_t>(g_platform.w) * g_platform.h;
  return static_cast<int64_t>(area.w) * area.h * 2 < screen;
}

static void damage_add(const SDL_Rect& r) {
  SDL_Rect screen{0, 0, g_platform.w, g_platform.h}, in;
  if (!rect_and(r, screen, in)) return;
  grow(g_damage, in);
}

SDL_Rect draw_take_damage() {
  const SDL_Rect r = g_damage;
  g_damage = SDL_Rect{0, 0, 0, 0};
  return r;
}

static std::vector<draw_cmd_type> g_within;  // kept: a mend a pass must not allocate

static void execute_within(const SDL_Rect& area) {
  damage_add(area);
  g_within.clear();
  for (const draw_cmd_type& c : g_list) {
    SDL_Rect both;
    if (rect_and(cmd_bounds(c), area, both)) g_within.push_back(c);
  }
  execute_cmds(g_within.data(), g_within.size(), &area);
}

// ---------------------------------------------------------------- flushing

bool platform_flush() {
  if (!g_platform.renderer) {
    g_list.clear();
    g_list_full = false;
    return false;
  }
  if (!g_list_full) {
    // Drawing over contents we cannot describe: rasterise it and stop describing.
    const bool drew = !g_list.empty();
    execute_range(0, g_list.size());
    g_list.clear();
    if (drew) g_shown_known = false;
    return drew;
  }
  size_t same = 0;
  if (g_shown_known) {
    const size_t n = std::min(g_shown.size(), g_list.size());
    while (same < n && g_shown[same] == g_list[same]) ++same;
    if (same < g_shown.size()) {
      // The back buffer shows another frame: mend the damaged part, or draw it all.
      SDL_Rect area;
      if ((g_platform.kind == backend_kind::desktop || g_damage_headless) &&
          damaged_area(area)) {
        if (area.w > 0 && area.h > 0) execute_within(area);
        g_shown = g_list;
        return area.w > 0 && area.h > 0;
      }
      same = 0;
    }
  }
  if (same == g_list.size()) return false;
  execute_range(same, g_list.size());
  g_shown = g_list;
  g_shown_known = true;
  return true;
}

}  // namespace qv
