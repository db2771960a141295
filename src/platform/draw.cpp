// Drawing state and recorded drawing.
//
// Draw calls are not rasterised when they are made: they are recorded, and the list is
// rasterised into the persistent back buffer only when someone needs the pixels (the
// desktop's present, any grab). The list is kept from the last full-screen cls on,
// because that cls makes everything before it invisible. `g_shown` is the list whose
// result the back buffer holds, so a frame that repeats the previous one costs a
// comparison, and a frame that only adds to it costs the additions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/internal.h"

struct draw_state_type {
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  blend_mode blend = blend_mode::solid;
  float rotation = 0;
  float sx = 1, sy = 1;
  SDL_Rect viewport{0, 0, 0, 0};
  bool viewport_set = false;  // false: the whole display, whatever its size
  int cls_r = 0, cls_g = 0, cls_b = 0;
};
static draw_state_type g_draw;

static std::vector<draw_cmd_type> g_list;   // recorded since the last full-screen cls
static bool g_list_full = false;            // g_list starts with a full-screen cls
static std::vector<draw_cmd_type> g_shown;  // what the back buffer holds, when known
static bool g_shown_known = false;
static SDL_Rect g_damage{0, 0, 0, 0};       // rasterised since the last present took it

// Headless keeps drawing unrasterised across presents; a game that never clears the
// whole screen would otherwise grow the list without end.
static const size_t max_pending = 20000;

static void damage_add(const SDL_Rect& r);
static void damage_all() { damage_add(SDL_Rect{0, 0, g_platform.w, g_platform.h}); }

void draw_reset() {
  damage_all();
  g_list.clear();
  g_list_full = false;
  g_shown.clear();
  g_shown_known = false;
}

// ---------------------------------------------------------------- state

void draw_state_reset() {
  g_draw = draw_state_type{};
  draw_reset();
}

void set_color(int r, int g, int b) {
  g_draw.r = r, g_draw.g = g, g_draw.b = b;
}
void get_color(int& r, int& g, int& b) { r = g_draw.r, g = g_draw.g, b = g_draw.b; }
void set_alpha(float a) { g_draw.alpha = a < 0 ? 0 : a > 1 ? 1 : a; }
float get_alpha() { return g_draw.alpha; }
void set_blend(blend_mode m) { g_draw.blend = m; }
blend_mode get_blend() { return g_draw.blend; }
void set_rotation(float degrees) { g_draw.rotation = degrees; }
float get_rotation() { return g_draw.rotation; }
void set_scale(float sx, float sy) { g_draw.sx = sx, g_draw.sy = sy; }
void set_viewport(int x, int y, int w, int h) {
  g_draw.viewport = SDL_Rect{x, y, w < 0 ? 0 : w, h < 0 ? 0 : h};
  g_draw.viewport_set = true;
}
void reset_viewport() { g_draw.viewport_set = false; }
void set_cls_color(int r, int g, int b) { g_draw.cls_r = r, g_draw.cls_g = g, g_draw.cls_b = b; }

static uint8_t byte_of(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The viewport clipped to the display; `full` when it covers all of it.
static SDL_Rect current_clip(bool& full) {
  SDL_Rect screen{0, 0, g_platform.w, g_platform.h};
  if (!g_draw.viewport_set) {
    full = true;
    return screen;
  }
  SDL_Rect clip{0, 0, 0, 0};
  SDL_IntersectRect(&g_draw.viewport, &screen, &clip);
  full = SDL_RectEquals(&clip, &screen) == SDL_TRUE;
  return clip;
}

static void set_clip(draw_cmd_type& c, const SDL_Rect& r) {
  c.clip_x = r.x, c.clip_y = r.y, c.clip_w = r.w, c.clip_h = r.h;
}

static void record(const draw_cmd_type& c) {
  g_list.push_back(c);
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

// ---------------------------------------------------------------- recording

void cls() {
  draw_cmd_type c;
  bool full = false;
  c.op = cmd_op::cls;
  set_clip(c, current_clip(full));
  c.r = byte_of(g_draw.cls_r), c.g = byte_of(g_draw.cls_g), c.b = byte_of(g_draw.cls_b);
  if (full) {
    // Everything recorded so far is painted over; whatever was rasterised of it stays
    // described by g_shown.
    g_list.clear();
    g_list_full = true;
  }
  record(c);
}

void draw_rect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  draw_cmd_type c;
  bool full = false;
  c.op = cmd_op::rect;
  set_clip(c, current_clip(full));
  c.blend = g_draw.blend;
  c.r = byte_of(g_draw.r), c.g = byte_of(g_draw.g), c.b = byte_of(g_draw.b);
  c.a = g_draw.blend == blend_mode::solid ? 255 : byte_of(std::lround(g_draw.alpha * 255));
  c.x = static_cast<float>(x), c.y = static_cast<float>(y);
  c.w = static_cast<float>(w), c.h = static_cast<float>(h);
  record(c);
}

void draw_record_image(image_rec* img, int x, int y, bool text) {
  // The frame shown last is the best guess of what comes next: an image a few commands
  // on there is asked for now. A still table, drawn after a rest has let the caches go
  // cold, then waits for memory once, not once for each of its 300 pieces in turn.
  const size_t ahead = g_list.size() + 8;
  if (ahead < g_shown.size()) __builtin_prefetch(g_shown[ahead].img);
  if (!img || img->w <= 0 || img->h <= 0) return;
  image_settle(img);  // recording looks at its pixels (opaque)
  draw_cmd_type c;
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
  c.a = g_draw.blend == blend_mode::solid ? 255 : byte_of(std::lround(g_draw.alpha * 255));
  const float sx = text ? 1 : g_draw.sx, sy = text ? 1 : g_draw.sy;
  const float deg = text ? 0 : g_draw.rotation;
  const float turns = deg / 90.0f;
  if (turns == std::floor(turns)) {
    // Quarter turns use a texture turned once on the CPU: every draw is then an upright
    // copy, exact pixel for pixel (the collision masks count on it) and cheap.
    const int q = static_cast<int>(std::fmod(std::fmod(turns, 4.0f) + 4.0f, 4.0f));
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
  record(c);
}

void draw_image(image img, int x, int y) { draw_record_image(img, x, y, false); }

void draw_pointer_image(image img, int x, int y) {
  const size_t before = g_list.size();
  draw_record_image(img, x, y, false);
  if (g_list.size() == before + 1) g_list.back().pointer = true;
}

// ---------------------------------------------------------------- the pointer as cursor
//
// Moving the pointer over a still table changes one small image at the end of the frame.
// Drawn, that costs mending two rectangles and showing the whole window again, every
// motion; as the system cursor it costs the X server a cursor move. The two look the
// same only when the pointer is drawn untinted, upright, unscaled and unclipped, and
// the window shows the display's pixels one to one (no letterbox, no HiDPI scaling).
static SDL_Cursor* g_cursor = nullptr;
static uint64_t g_cursor_img = 0;  // image id the cursor was made from

static bool window_is_one_to_one() {
  if (!g_platform.window) return false;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(g_platform.window, &ww, &wh);
  SDL_GetWindowSizeInPixels(g_platform.window, &pw, &ph);
  return ww == g_platform.w && wh == g_platform.h && pw == ww && ph == wh;
}

static bool cursor_can_show(const draw_cmd_type& c) {
  const image_rec* img = c.img;
  if (!c.pointer || c.op != cmd_op::image || !img || c.quarter != 0) return false;
  if (c.w != img->w || c.h != img->h || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255)
    return false;
  if (c.blend == blend_mode::add) return false;
  if (c.clip_x != 0 || c.clip_y != 0 || c.clip_w != g_platform.w || c.clip_h != g_platform.h)
    return false;
  return window_is_one_to_one();
}

static bool cursor_set(image_rec* img) {
  if (g_cursor && g_cursor_img == img->id) return true;
  image_settle(img);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img->rgba.data(), img->w, img->h, 32,
                                                      img->w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_Cursor* cur = SDL_CreateColorCursor(s, img->hx, img->hy);
  SDL_FreeSurface(s);
  if (!cur) return false;
  SDL_SetCursor(cur);
  if (g_cursor) SDL_FreeCursor(g_cursor);
  g_cursor = cur;
  g_cursor_img = img->id;
  return true;
}

static void cursor_show(bool on) {
  const int want = on ? SDL_ENABLE : SDL_DISABLE;
  // Asking costs nothing; changing it talks to the X server, so only on a change.
  if (SDL_ShowCursor(SDL_QUERY) != want) SDL_ShowCursor(want);
}

void draw_pointer_as_cursor() {
  if (g_platform.kind != backend_kind::desktop) return;
  if (!g_list.empty() && g_list_full && cursor_can_show(g_list.back()) &&
      cursor_set(g_list.back().img)) {
    g_list.pop_back();
    cursor_show(true);
  } else {
    cursor_show(false);
  }
}

void draw_cursor_quit() {
  if (g_cursor) SDL_FreeCursor(g_cursor);
  g_cursor = nullptr;
  g_cursor_img = 0;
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

// ---------------------------------------------------------------- the memory back buffer
//
// SDL's software renderer blends every pixel of a texture, the transparent surround of
// a piece included. A back buffer in memory instead takes an upright, unscaled,
// untinted image as runs: transparent ones skipped, opaque ones copied whole, and only
// the translucent edge pixels blended. The blend must be SDL's own to the last bit (a
// damaged repaint and a full redraw must agree, and the two paths meet in one frame),
// and SDL picks its blender by build and processor, so the candidates are tried once
// against SDL on a private buffer, and only one that matches it everywhere is used.
namespace {

using blend_fn = uint32_t (*)(uint32_t s, uint32_t d);

// The portable blender: middle channel apart, the outer two in one word, / 256.
uint32_t blend_packed(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  uint32_t d1 = d & 0xff00ff;
  const uint32_t s1 = s & 0xff00ff;
  d1 = (d1 + ((s1 - d1) * a >> 8)) & 0xff00ff;
  uint32_t d2 = d & 0xff00;
  d2 = (d2 + (((s & 0xff00) - d2) * a >> 8)) & 0xff00;
  const uint32_t da = a + ((d >> 24) * (a ^ 0xff) >> 8);
  return d1 | d2 | da << 24;
}

// The vector blender: source and destination each scaled and shifted down apart, the
// four channels side by side in 16 bits each as its registers hold them (no channel
// can carry into the next: 255 x 255 fits, and the sum stays below 255).
uint64_t spread(uint32_t v) {
  uint64_t x = v;
  x = (x | x << 16) & 0x0000ffff0000ffffULL;
  return (x | x << 8) & 0x00ff00ff00ff00ffULL;
}
uint32_t blend_split(uint32_t s, uint32_t d) {
  const uint64_t a = s >> 24;
  const uint64_t lanes = 0x00ff00ff00ff00ffULL;
  uint64_t x = ((spread(s) * a) >> 8 & lanes) + ((spread(d) * (255 - a)) >> 8 & lanes);
  x = (x | x >> 8) & 0x0000ffff0000ffffULL;
  const uint32_t rgb = static_cast<uint32_t>(x | x >> 16) & 0xffffff;
  return rgb | static_cast<uint32_t>(a + ((d >> 24) * (255 - a) >> 8)) << 24;
}

// The generic blender: the source premultiplied, both / 255.
uint32_t blend_generic(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    const uint32_t sv = ((s >> sh) & 0xff) * a / 255;
    out |= (sv + (255 - a) * ((d >> sh) & 0xff) / 255) << sh;
  }
  return out | (a + (255 - a) * (d >> 24) / 255) << 24;
}

// Draws the rows of turned image t whose top-left lands at (x0, y0) into buffer s,
// within box (inside the buffer): opaque runs copied, translucent ones blended by F,
// which is made part of the loop (edge runs are mostly a pixel or two long).
template <blend_fn F>
void soft_rows(SDL_Surface* s, const soft_turn_type& t, int x0, int y0, int tw, int th,
               const SDL_Rect& box) {
  const int left = box.x, right = box.x + box.w;
  const int top = std::max(box.y, y0), bottom = std::min(box.y + box.h, y0 + th);
  // A piece's rows lie a buffer's width apart, too far for the processor to guess:
  // both ends of the rows a few ahead are asked for early, so that the blends at the
  // piece's edges find them at hand.
  const int ahead = 6;
  auto buffer_row = [s](int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                       static_cast<size_t>(y) * s->pitch);
  };
  const int near_x = std::max(left, x0), far_x = std::min(right, x0 + tw) - 1;
  auto ask = [&](int y) {
    if (near_x > far_x) return;
    __builtin_prefetch(buffer_row(y) + near_x, 1);
    __builtin_prefetch(buffer_row(y) + far_x, 1);
  };
  for (int y = top; y < std::min(bottom, top + ahead); ++y) ask(y);
  for (int y = top; y < bottom; ++y) {
    const int ty = y - y0;
    uint32_t* row = buffer_row(y);
    if (y + ahead < bottom) ask(y + ahead);
    const uint32_t* from = t.argb.data() + static_cast<size_t>(ty) * tw;
    for (uint32_t i = t.row_first[ty]; i < t.row_first[ty + 1]; ++i) {
      const soft_run_type& r = t.runs[i];
      const int a = std::max(left - x0, static_cast<int>(r.x));
      const int b = std::min(right - x0, r.x + r.len);
      if (a >= b) continue;
      if (r.opaque) {
        std::memcpy(row + x0 + a, from + a, static_cast<size_t>(b - a) * 4);
      } else {
        for (int x = a; x < b; ++x) row[x0 + x] = F(from[x], row[x0 + x]);
      }
    }
  }
}

using soft_rows_fn = void (*)(SDL_Surface*, const soft_turn_type&, int, int, int, int,
                              const SDL_Rect&);
struct blender_type {
  blend_fn pixel;
  soft_rows_fn rows;
};
const blender_type g_blenders[] = {{blend_packed, soft_rows<blend_packed>},
                                   {blend_split, soft_rows<blend_split>},
                                   {blend_generic, soft_rows<blend_generic>}};

soft_rows_fn g_soft_blend = nullptr;
bool g_soft_tried = false;
bool g_soft_off = false;  // tests compare the two paths

// Blends every alpha 1..254 over a spread of colours through a software renderer and
// keeps the candidate that gives SDL's colours on every pixel; none: SDL draws all.
soft_rows_fn soft_blend() {
  if (g_soft_tried) return g_soft_blend;
  g_soft_tried = true;
  const int w = 256, h = 254;
  std::vector<uint32_t> src(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t r = static_cast<uint32_t>(x), g = (x * 37 + y * 11) & 255,
                     b = (255 - x + y * 5) & 255;
      src[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(y + 1) << 24 | r << 16 | g << 8 | b;
    }
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* ren = dst ? SDL_CreateSoftwareRenderer(dst) : nullptr;
  SDL_Texture* t = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, w, h)
                       : nullptr;
  if (t && dst->pitch == w * 4) {
    std::vector<uint32_t> before(src.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t r = (x * 91 + y * 7) & 255, g = ((x ^ 0x5a) + y) & 255,
                       b = (y * 3 + x / 2) & 255;
        before[static_cast<size_t>(y) * w + x] = 255u << 24 | r << 16 | g << 8 | b;
      }
    std::copy(before.begin(), before.end(), static_cast<uint32_t*>(dst->pixels));
    SDL_UpdateTexture(t, nullptr, src.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderCopy(ren, t, nullptr, &all);
    SDL_RenderFlush(ren);
    const uint32_t* got = static_cast<const uint32_t*>(dst->pixels);
    for (const blender_type& b : g_blenders) {
      bool same = true;
      for (size_t i = 0; same && i < src.size(); ++i)
        same = ((b.pixel(src[i], before[i]) ^ got[i]) & 0xffffff) == 0;
      if (same) {
        g_soft_blend = b.rows;
        break;
      }
    }
  }
  if (t) SDL_DestroyTexture(t);
  if (ren) SDL_DestroyRenderer(ren);
  if (dst) SDL_FreeSurface(dst);
  return g_soft_blend;
}

// The memory back buffer when this path may draw into it, else nullptr.
SDL_Surface* soft_buffer() {
  SDL_Surface* s = g_platform.surface;
  if (g_soft_off || !s || !(g_platform.kind == backend_kind::headless || g_platform.soft_present))
    return nullptr;
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

// A cls as SDL's fill would leave it, but with ordinary stores: SDL's fill streams
// past the cache, and the edge blends of every image drawn next would then each wait
// for memory.
bool soft_cls(const draw_cmd_type& c, const SDL_Rect& clip) {
  SDL_Surface* s = soft_buffer();
  if (!s) return false;
  SDL_RenderFlush(g_platform.renderer);
  SDL_Rect screen{0, 0, s->w, s->h}, box;
  if (!SDL_IntersectRect(&clip, &screen, &box)) return true;
  const uint32_t colour = 0xff000000u | static_cast<uint32_t>(c.r) << 16 |
                          static_cast<uint32_t>(c.g) << 8 | c.b;
  for (int y = box.y; y < box.y + box.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<size_t>(y) * s->pitch);
    std::fill(row + box.x, row + box.x + box.w, colour);
  }
  return true;
}

// Draws an image command straight into the memory back buffer; false when it is not one
// this path draws exactly as SDL would (then SDL draws it).
bool soft_draw(const draw_cmd_type& c, const SDL_Rect& clip) {
  SDL_Surface* s = soft_buffer();
  if (!s || c.quarter < 0 || c.blend == blend_mode::add) return false;
  if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
  const int tw = (c.quarter & 1) ? c.img->h : c.img->w;
  const int th = (c.quarter & 1) ? c.img->w : c.img->h;
  const int x0 = static_cast<int>(std::lround(c.x)), y0 = static_cast<int>(std::lround(c.y));
  if (x0 != c.x || y0 != c.y || c.w != tw || c.h != th) return false;
  const soft_rows_fn rows = soft_blend();
  if (!rows) return false;
  // Whatever SDL still holds queued lands first, as it would have.
  SDL_RenderFlush(g_platform.renderer);
  const soft_turn_type& t = image_soft_turn(c.img, c.quarter);
  SDL_Rect screen{0, 0, s->w, s->h}, box;
  if (SDL_IntersectRect(&clip, &screen, &box)) rows(s, t, x0, y0, tw, th, box);
  return true;
}

}  // namespace

bool draw_soft_path(bool on) {
  g_soft_off = !on;
  return soft_blend() != nullptr;
}

static void execute(const draw_cmd_type& c) {
  SDL_Renderer* ren = g_platform.renderer;
  const SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
  if (clip.w <= 0 || clip.h <= 0) return;
  SDL_RenderSetClipRect(ren, &clip);
  switch (c.op) {
    case cmd_op::cls:
      if (soft_cls(c, clip)) return;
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

static void execute_range(size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    damage_add(cmd_bounds(g_list[i]));
    execute(g_list[i]);
  }
  SDL_RenderSetClipRect(g_platform.renderer, nullptr);
}

void draw_forget(const image_rec* img, bool all_text) {
  platform_flush();
  for (std::vector<draw_cmd_type>* list : {&g_list, &g_shown})
    for (draw_cmd_type& c : *list)
      if (c.img && (c.img == img || (all_text && c.img->text))) c.img = nullptr;
}

void draw_forget_all(const std::vector<image_rec*>& sorted) {
  if (sorted.empty()) return;
  platform_flush();
  for (std::vector<draw_cmd_type>* list : {&g_list, &g_shown})
    for (draw_cmd_type& c : *list)
      if (c.img && std::binary_search(sorted.begin(), sorted.end(), c.img)) c.img = nullptr;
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
  SDL_Rect out{0, 0, 0, 0};
  SDL_IntersectRect(&r, &clip, &out);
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
  const int64_t screen = static_cast<int64_t>(g_platform.w) * g_platform.h;
  return static_cast<int64_t>(area.w) * area.h * 2 < screen;
}

static void damage_add(const SDL_Rect& r) {
  SDL_Rect screen{0, 0, g_platform.w, g_platform.h}, in;
  if (!SDL_IntersectRect(&r, &screen, &in)) return;
  grow(g_damage, in);
}

SDL_Rect draw_take_damage() {
  const SDL_Rect r = g_damage;
  g_damage = SDL_Rect{0, 0, 0, 0};
  return r;
}

static void execute_within(const SDL_Rect& area) {
  damage_add(area);
  for (const draw_cmd_type& c : g_list) {
    const SDL_Rect b = cmd_bounds(c);
    if (!SDL_HasIntersection(&b, &area)) continue;
    const SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
    SDL_Rect both;
    if (!SDL_IntersectRect(&clip, &area, &both)) continue;
    draw_cmd_type d = c;
    set_clip(d, both);
    execute(d);
  }
  SDL_RenderSetClipRect(g_platform.renderer, nullptr);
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
