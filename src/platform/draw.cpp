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
#include <utility>
#include <vector>

#include "platform/internal.h"

namespace qv {

struct draw_state_type {
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  uint8_t alpha_byte = 255;  // alpha as recorded, worked out once per set_alpha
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
  // g_shown no longer describes the buffer, but it stays the best guess of the next
  // frame (after a change of display, the same table): recording reads ahead in it.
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
void set_alpha(float a) {
  g_draw.alpha = a < 0 ? 0 : a > 1 ? 1 : a;
  g_draw.alpha_byte = g_draw.alpha >= 0 ? static_cast<uint8_t>(std::lround(g_draw.alpha * 255)) : 0;
}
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

// The intersection of a and b, false (and all zeros) when it is empty, as
// SDL_IntersectRect answers but without a call into the library for each of a frame's
// hundreds of commands.
static bool rect_and(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0 || x1 <= x0 || y1 <= y0) {
    out = SDL_Rect{0, 0, 0, 0};
    return false;
  }
  out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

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

static void set_clip(draw_cmd_type& c, const SDL_Rect& r) {
  c.clip_x = r.x, c.clip_y = r.y, c.clip_w = r.w, c.clip_h = r.h;
}

// A new command at the end of the list, filled in where it lies: one put together on the
// stack and copied in would wait for its own small stores to land before the copy could
// read them, 300 times a frame.
static draw_cmd_type& record_new() { return g_list.emplace_back(); }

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

// ---------------------------------------------------------------- recording

void cls() {
  bool full = false;
  const SDL_Rect clip = current_clip(full);
  if (full) {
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
// untinted image row by row as spans (see soft_turn_type): the transparent surround
// skipped, opaque stretches copied, only the spans' ends blended, many pixels at a
// time, and a frame drawn in bands of the buffer that stay in the cache. The blend
// must be SDL's own to the last bit (a damaged repaint and a full redraw must agree,
// and the two paths meet in one frame), and SDL picks its blender by build and
// processor, so the candidates are tried once against SDL on a private buffer, and
// only one that matches it everywhere is used.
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
// blend_split for a source whose colour channels already hold c * a >> 8 (see
// soft_turn_type), its alpha left as a: only the buffer's side is scaled, and the sum
// carries into no neighbouring channel (it stays below 255).
uint32_t blend_split_premultiplied(uint32_t p, uint32_t d) {
  const uint64_t ia = 255 - (p >> 24);
  uint64_t x = (spread(d) * ia) >> 8 & 0x00ff00ff00ff00ffULL;
  x = (x | x >> 8) & 0x0000ffff0000ffffULL;
  return p + static_cast<uint32_t>(x | x >> 16);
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

// ---- spans
//
// A span is drawn pixel by pixel as SDL's blit draws it: alpha 255 copied, alpha 0 left
// alone, the rest blended by the candidate. The vector forms below do the same to many
// pixels at once, with the same arithmetic lane by lane, so their results are the
// scalar candidate's to the bit; the selection of source or buffer by alpha is made
// after blending, on every pixel (where the arithmetic does not already give it).

template <blend_fn F>
inline void span_scalar(uint32_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = s[i] >> 24;
    if (a == 255)
      d[i] = s[i];
    else if (a != 0)
      d[i] = F(s[i], d[i]);
  }
}

// Vectors of `bytes` bytes as 32-bit pixels and as 16-bit channels: the compiler's own
// vector types, so one source serves SSE2, AVX2, AVX-512 and NEON alike.
template <int bytes>
struct lanes;
#define QV_LANES(bytes)                                                          \
  template <>                                                                    \
  struct lanes<bytes> {                                                          \
    typedef uint32_t u32 __attribute__((vector_size(bytes), aligned(4)));        \
    typedef uint16_t u16 __attribute__((vector_size(bytes), aligned(4)));        \
  };
QV_LANES(8)
QV_LANES(16)
QV_LANES(32)
QV_LANES(64)
#undef QV_LANES

enum class vblend { split_premultiplied, packed };

// One vector of pixels blended as the scalar candidate F would blend each of them.
// (By reference: a wide vector passed by value would change the calling convention.)
template <vblend B, int bytes>
[[gnu::always_inline]] inline void blend_vector(const typename lanes<bytes>::u32& sv,
                                                typename lanes<bytes>::u32& dv) {
  using u32 = typename lanes<bytes>::u32;
  using u16 = typename lanes<bytes>::u16;
  const u32 a = sv >> 24;
  const u32 clear = (u32)(a == 0u);
  if constexpr (B == vblend::split_premultiplied) {
    // blend_split_premultiplied: each channel d * (255 - a) >> 8 in 16 bits, added to
    // the source. Alpha 255 needs no case of its own: the buffer's side is then 0, and
    // an opaque pixel is kept as it is, not premultiplied.
    const u32 ia2 = 0x00ff00ffu - (a | a << 16);
    const u16 rb = (u16)(dv & 0x00ff00ffu) * (u16)ia2 >> 8;
    const u16 ga = ((u16)dv >> 8) * (u16)ia2 >> 8;
    const u32 out = sv + ((u32)rb | (u32)(ga << 8));
    dv = (out & ~clear) | (dv & clear);
  } else {
    // blend_packed, word for word.
    u32 d1 = dv & 0xff00ffu;
    d1 = (d1 + (((sv & 0xff00ffu) - d1) * a >> 8)) & 0xff00ffu;
    u32 d2 = dv & 0xff00u;
    d2 = (d2 + (((sv & 0xff00u) - d2) * a >> 8)) & 0xff00u;
    const u32 da = a + ((dv >> 24) * (a ^ 0xffu) >> 8);
    const u32 out = d1 | d2 | da << 24;
    const u32 solid = (u32)(a == 255u);
    dv = (out & ~(solid | clear)) | (sv & solid) | (dv & clear);
  }
}

// n pixels, whole vectors at a time. A tail that is not a whole vector is drawn as the
// last vector's width ending at the span's end, its buffer pixels read before anything
// is stored: the pixels it shares with the vector before it are blended from the same
// inputs twice and stored twice alike. Spans narrower than a vector go to narrower
// vectors and at last to the scalar form.
template <vblend B, blend_fn F, int bytes>
[[gnu::always_inline]] inline void span_vector(uint32_t* d, const uint32_t* s, int n) {
  using u32 = typename lanes<bytes>::u32;
  constexpr int per = bytes / 4;
  if (n < per) {
    if constexpr (bytes > 16)
      span_vector<B, F, bytes / 2>(d, s, n);
    else
      span_scalar<F>(d, s, n);
    return;
  }
  u32 sv, last;
  std::memcpy(&sv, s + n - per, bytes);
  std::memcpy(&last, d + n - per, bytes);
  blend_vector<B, bytes>(sv, last);
  for (int i = 0; i + per < n; i += per) {
    u32 dv;
    std::memcpy(&sv, s + i, bytes);
    std::memcpy(&dv, d + i, bytes);
    blend_vector<B, bytes>(sv, dv);
    std::memcpy(d + i, &dv, bytes);
  }
  std::memcpy(d + n - per, &last, bytes);
}

// An opaque stretch: most are a piece's width, too short for a call to memcpy to pay.
template <int bytes>
[[gnu::always_inline]] inline void copy_vector(uint32_t* d, const uint32_t* s, int n) {
  using u32 = typename lanes<bytes>::u32;
  constexpr int per = bytes / 4;
  if (n > 256) {  // a picture's row: the library's copy is the fastest there is
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
    return;
  }
  if (n < per) {
    if constexpr (bytes > 16) {
      copy_vector<bytes / 2>(d, s, n);
    } else {
      for (int i = 0; i < n; ++i) d[i] = s[i];
    }
    return;
  }
  // The last vector ends at the stretch's end, overlapping the one before it.
  u32 v, last;
  std::memcpy(&last, s + n - per, bytes);
  for (int i = 0; i + per < n; i += per) {
    std::memcpy(&v, s + i, bytes);
    std::memcpy(d + i, &v, bytes);
  }
  std::memcpy(d + n - per, &last, bytes);
}

// What a call draws: rows [y, y_end) of a turned image whose left edge lands at x0,
// within columns [left, right) of buffer s. `at` is the image's stream (see
// soft_turn_type) at row y's header, and is left at row y_end's. [next, next_end) is
// the stream of the image drawn after this one, asked for a few lines a row while this
// one is drawn: a band takes a few rows of each of many images, too few for the
// processor to see a pattern in.
struct soft_rows_type {
  SDL_Surface* s = nullptr;
  const uint32_t* at = nullptr;
  int x0 = 0, y = 0, y_end = 0, left = 0, right = 0;
  bool whole = false;  // no row is cut by left or right
  const uint8_t* next = nullptr;
  const uint8_t* next_end = nullptr;
};

// How one build draws a span: K::span blends a span of any length, K::copy copies an
// opaque stretch, and K::bytes (0: none) is the vector width of K::ends.
template <blend_fn F>
struct scalar_kernel {
  static constexpr int bytes = 0;
  static void span(uint32_t* d, const uint32_t* s, int n) { span_scalar<F>(d, s, n); }
  static void copy(uint32_t* d, const uint32_t* s, int n) {
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
  }
};
template <vblend B, blend_fn F, int width>
struct vector_kernel {
  static constexpr int bytes = width;
  [[gnu::always_inline]] static void span(uint32_t* d, const uint32_t* s, int n) {
    span_vector<B, F, width>(d, s, n);
  }
  [[gnu::always_inline]] static void copy(uint32_t* d, const uint32_t* s, int n) {
    copy_vector<width>(d, s, n);
  }
  // A whole span of n >= one vector whose translucent ends each fit in a vector: the two
  // end vectors blended, both read before either is stored (they overlap on a short
  // span), and the opaque stretch between them copied. Where they reach into the
  // stretch they store its pixels unchanged, as the copy does.
  [[gnu::always_inline]] static void ends(uint32_t* d, const uint32_t* s, int n) {
    using u32 = typename lanes<width>::u32;
    constexpr int per = width / 4;
    u32 hs, hd, ts, td;
    std::memcpy(&hs, s, width);
    std::memcpy(&hd, d, width);
    std::memcpy(&ts, s + n - per, width);
    std::memcpy(&td, d + n - per, width);
    blend_vector<B, width>(hs, hd);
    blend_vector<B, width>(ts, td);
    std::memcpy(d, &hd, width);
    if (n > 2 * per) copy_vector<width>(d + per, s + per, n - 2 * per);
    std::memcpy(d + n - per, &td, width);
  }
  // The same for a span of n >= half a vector whose translucent ends each fit in half a
  // vector: the two halves read into one vector and blended at once (most rows of a
  // piece have an edge pixel or two at each end, and the blend is most of a row's work).
  [[gnu::always_inline]] static void halves(uint32_t* d, const uint32_t* s, int n) {
    using u32 = typename lanes<width>::u32;
    using h32 = typename lanes<width / 2>::u32;
    constexpr int half = width / 8;
    h32 hs, hd, ts, td;
    std::memcpy(&hs, s, width / 2);
    std::memcpy(&hd, d, width / 2);
    std::memcpy(&ts, s + n - half, width / 2);
    std::memcpy(&td, d + n - half, width / 2);
    u32 sv, dv;
    join(hs, ts, sv, std::make_index_sequence<2 * half>{});
    join(hd, td, dv, std::make_index_sequence<2 * half>{});
    blend_vector<B, width>(sv, dv);
    part(dv, hd, std::make_index_sequence<half>{});
    part(dv, td, index_from<half>(std::make_index_sequence<half>{}));
    std::memcpy(d, &hd, width / 2);
    if (n > 2 * half) copy_vector<width>(d + half, s + half, n - 2 * half);
    std::memcpy(d + n - half, &td, width / 2);
  }
  // (Vectors by reference: see blend_vector.)
  template <size_t... I>
  [[gnu::always_inline]] static void join(const typename lanes<width / 2>::u32& a,
                                          const typename lanes<width / 2>::u32& b,
                                          typename lanes<width>::u32& out,
                                          std::index_sequence<I...>) {
    out = __builtin_shufflevector(a, b, I...);
  }
  template <size_t... I>
  [[gnu::always_inline]] static void part(const typename lanes<width>::u32& v,
                                          typename lanes<width / 2>::u32& out,
                                          std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, I...);
  }
  template <size_t k, size_t... I>
  static constexpr std::index_sequence<(k + I)...> index_from(std::index_sequence<I...>) {
    return {};
  }
};

template <class K, bool whole>
[[gnu::always_inline]] inline void rows_of_spans_cut(soft_rows_type& r) {
  const int left = r.left - r.x0, right = r.right - r.x0;  // in the image's columns
  const size_t pitch = static_cast<size_t>(r.s->pitch);
  uint8_t* row = static_cast<uint8_t*>(r.s->pixels) + static_cast<size_t>(r.y) * pitch;
  const uint32_t* at = r.at;
  const uint8_t* next = r.next;
  for (int y = r.y; y < r.y_end; ++y, row += pitch) {
    if (next < r.next_end) {
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      __builtin_prefetch(next + 128);
      __builtin_prefetch(next + 192);
      next += 256;
    }
    const uint32_t head = at[0], ends = at[1];
    const int x = static_cast<int>(head & 0xffff), len = soft_span_len(head);
    const uint32_t* from = at + 2;
    at = from + len;
    const int a = whole ? x : std::max(left, x), b = whole ? x + len : std::min(right, x + len);
    if (a >= b) continue;
    uint32_t* to = reinterpret_cast<uint32_t*>(row) + r.x0 + a;
    from += a - x;
    if (ends == 0) {  // opaque from end to end
      K::copy(to, from, b - a);
      continue;
    }
    if constexpr (K::bytes > 0) {
      constexpr int per = K::bytes / 4, half = per / 2;
      // Lead and trail at most half a vector each, both halves of `ends` tested at once:
      // adding this carries into a half's top bit just when that half is more (no image
      // side reaches 0x8000, so no half carries into the next).
      constexpr uint32_t over_half = (0x7fffu - half) * 0x10001u;
      const bool uncut = whole || (a == x && b == x + len);
      if (uncut && ((ends + over_half) & 0x80008000u) == 0 && len >= half) {
        K::halves(to, from, len);
        continue;
      }
      const int lead = static_cast<int>(ends & 0xffff), trail = static_cast<int>(ends >> 16);
      if (uncut && lead <= per && trail <= per && len >= per) {
        K::ends(to, from, len);
        continue;
      }
    }
    K::span(to, from, b - a);
  }
  r.at = at;
}

// Most pieces lie wholly inside what is drawn: their rows skip the cutting.
template <class K>
[[gnu::always_inline]] inline void rows_of_spans(soft_rows_type& r) {
  if (r.whole)
    rows_of_spans_cut<K, true>(r);
  else
    rows_of_spans_cut<K, false>(r);
}

using soft_rows_fn = void (*)(soft_rows_type&);

template <blend_fn F>
void rows_scalar(soft_rows_type& r) {
  rows_of_spans<scalar_kernel<F>>(r);
}
template <vblend B, blend_fn F>
void rows_16(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 16>>(r);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_WIDE_SPANS 1
template <vblend B, blend_fn F>
__attribute__((target("avx2"))) void rows_32(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 32>>(r);
}
template <vblend B, blend_fn F>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void rows_64(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 64>>(r);
}
#endif

// The widest span drawing this processor runs for blender F, no wider than `most` bytes
// (0: the scalar form).
template <vblend B, blend_fn F>
soft_rows_fn rows_vector(int most) {
#ifdef QV_WIDE_SPANS
  __builtin_cpu_init();
  if (most >= 64 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    return rows_64<B, F>;
  if (most >= 32 && __builtin_cpu_supports("avx2")) return rows_32<B, F>;
#endif
  return most >= 16 ? rows_16<B, F> : rows_scalar<F>;
}

// `pixel` is the candidate as SDL is checked against it; `rows` draws its spans, from
// premultiplied images when `premultiplied`.
struct blender_type {
  blend_fn pixel;
  soft_rows_fn (*rows)(int most);
  bool premultiplied;
};
const blender_type g_blenders[] = {
    {blend_packed, rows_vector<vblend::packed, blend_packed>, false},
    {blend_split, rows_vector<vblend::split_premultiplied, blend_split_premultiplied>, true},
    // Division by 255 has no cheap vector form.
    {blend_generic, [](int) { return soft_rows_fn{rows_scalar<blend_generic>}; }, false}};

soft_rows_fn g_soft_blend = nullptr;
int g_soft_index = 0;  // the candidate that matched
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
      g_soft_index = static_cast<int>(&b - g_blenders);
      bool same = true;
      for (size_t i = 0; same && i < src.size(); ++i)
        same = ((b.pixel(src[i], before[i]) ^ got[i]) & 0xffffff) == 0;
      if (same) {
        g_soft_blend = b.rows(64);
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

// One command as the memory path draws it: a cls's fill (no image) or an image's spans,
// within `box` (its clip, inside the buffer), touching rows [top, bottom). An image's
// job reads its stream front to back: `at` is the header of row `row` of the image.
struct soft_job_type {
  const uint32_t* at = nullptr;
  const uint32_t* end = nullptr;  // the stream's end
  int row = 0;
  uint32_t colour = 0;  // a cls
  int x0 = 0, y0 = 0, tw = 0;
  SDL_Rect box{0, 0, 0, 0};
  int top = 0, bottom = 0;
};

// v as an int, when it is a whole number well inside an int's range.
bool whole_int(float v, int& out) {
  if (!(v > -1e9f && v < 1e9f)) return false;
  out = static_cast<int>(v);
  return out == v;
}

// The job for command c clipped to clip in buffer s; false when this path does not draw
// c exactly as SDL would (then SDL draws it). A cls fills as SDL's fill does, but with
// ordinary stores: SDL's fill streams past the cache, and the edge blends of every image
// drawn next would then each wait for memory.
bool soft_job(SDL_Surface* s, const draw_cmd_type& c, const SDL_Rect& clip, soft_job_type& j) {
  j = soft_job_type{};
  int rows_top = 0, rows_bottom = 0;  // of an image's rows, those its stream holds
  if (c.op == cmd_op::cls) {
    j.colour = 0xff000000u | static_cast<uint32_t>(c.r) << 16 |
               static_cast<uint32_t>(c.g) << 8 | c.b;
  } else {
    if (c.op != cmd_op::image || !c.img || c.quarter < 0 || c.blend == blend_mode::add)
      return false;
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
    const int tw = (c.quarter & 1) ? c.img->h : c.img->w;
    j.tw = tw;
    const int th = (c.quarter & 1) ? c.img->w : c.img->h;
    if (!whole_int(c.x, j.x0) || !whole_int(c.y, j.y0) || c.w != tw || c.h != th) return false;
    if (!soft_blend()) return false;
    const soft_turn_type& t =
        image_soft_turn(c.img, c.quarter, g_blenders[g_soft_index].premultiplied);
    if (t.top >= t.bottom) return true;  // transparent: nothing to draw
    j.at = t.rows.data(), j.end = t.rows.data() + t.rows.size();
    j.row = t.top;
    rows_top = t.top, rows_bottom = t.bottom;
  }
  const SDL_Rect screen{0, 0, s->w, s->h};
  if (!rect_and(clip, screen, j.box)) return true;
  j.top = j.box.y, j.bottom = j.box.y + j.box.h;
  if (j.at)
    j.top = std::max(j.top, j.y0 + rows_top), j.bottom = std::min(j.bottom, j.y0 + rows_bottom);
  return true;
}

// Draws job j's rows [from, to) into buffer s; a job's rows are asked for top to bottom.
// `next`, when given, is the job drawn after it, whose image is asked for meanwhile.
void soft_run(SDL_Surface* s, soft_job_type& j, int from, int to, const soft_job_type* next) {
  from = std::max(from, j.top), to = std::min(to, j.bottom);
  if (from >= to) return;
  if (j.at) {
    for (; j.row < from - j.y0; ++j.row) j.at += 2 + soft_span_len(*j.at);
    soft_rows_type r;
    r.s = s, r.at = j.at, r.x0 = j.x0, r.y = from, r.y_end = to;
    r.left = j.box.x, r.right = j.box.x + j.box.w;
    r.whole = r.left <= j.x0 && j.x0 + j.tw <= r.right;
    if (next && next->at) {
      r.next = reinterpret_cast<const uint8_t*>(next->at);
      r.next_end = reinterpret_cast<const uint8_t*>(next->end);
    }
    g_soft_blend(r);
    j.at = r.at;
    j.row = to - j.y0;
    return;
  }
  for (int y = from; y < to; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<size_t>(y) * s->pitch);
    std::fill(row + j.box.x, row + j.box.x + j.box.w, j.colour);
  }
}

// Draws one command straight into the memory back buffer; false when it is not one this
// path draws (then SDL draws it).
bool soft_draw(const draw_cmd_type& c, const SDL_Rect& clip) {
  SDL_Surface* s = soft_buffer();
  soft_job_type j;
  if (!s || !soft_job(s, c, clip, j)) return false;
  // Whatever SDL still holds queued lands first, as it would have.
  SDL_RenderFlush(g_platform.renderer);
  soft_run(s, j, j.top, j.bottom, nullptr);
  return true;
}

// ---- bands
//
// A frame of pieces drawn command after command sends every piece's rows to memory and
// back: the buffer is larger than the cache, and the pieces land all over it. Drawn in
// bands of rows instead, each band cleared and then given every piece's rows that fall
// in it, the buffer's lines stay in the cache from the cls to the last piece and go to
// memory once. Each pixel still sees the same commands in the same order, so the
// picture is the same to the bit.
std::vector<soft_job_type> g_jobs;
std::vector<uint32_t> g_band_start;  // per band, the jobs whose first row falls in it
std::vector<uint32_t> g_starting, g_active, g_merged;

// Draws as many of the n commands from `cmds` on as this path draws, each clipped to its
// own clip and, when `within` is given, to that too. Returns how many it drew; 0 when
// fewer than two lead the list (then drawing them one by one costs no more).
size_t soft_draw_banded(const draw_cmd_type* cmds, size_t n, const SDL_Rect* within) {
  SDL_Surface* s = soft_buffer();
  if (!s || n < 2) return 0;
  g_jobs.clear();
  size_t taken = 0;
  for (; taken < n; ++taken) {
    const draw_cmd_type& c = cmds[taken];
    SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
    if (within) rect_and(clip, *within, clip);
    soft_job_type& j = g_jobs.emplace_back();  // in place, as commands are (record_new)
    const bool drawn = soft_job(s, c, clip, j);
    if (!drawn || j.top >= j.bottom) g_jobs.pop_back();
    if (!drawn) break;
  }
  if (taken < 2) return 0;
  SDL_RenderFlush(g_platform.renderer);
  if (g_jobs.empty()) return taken;
  int top = s->h, bottom = 0, left = s->w, right = 0;
  for (const soft_job_type& j : g_jobs) {
    top = std::min(top, j.top), bottom = std::max(bottom, j.bottom);
    left = std::min(left, j.box.x), right = std::max(right, j.box.x + j.box.w);
  }
  // Bands of about 96 KB of the buffer: well inside the second level cache of today's
  // processors, with room beside them for the images' rows (smaller bands measured
  // slower: each image's rows are then read in more, shorter pieces).
  const int band = std::clamp(96 * 1024 / (4 * std::max(1, right - left)), 4, 256);
  const int bands = (bottom - top + band - 1) / band;
  // Jobs sorted by the band they start in, in drawing order within it (a counting sort).
  g_band_start.assign(static_cast<size_t>(bands) + 1, 0);
  for (const soft_job_type& j : g_jobs) ++g_band_start[(j.top - top) / band + 1];
  for (int b = 0; b < bands; ++b) g_band_start[b + 1] += g_band_start[b];
  g_starting.resize(g_jobs.size());
  {
    std::vector<uint32_t>& fill = g_merged;
    fill.assign(g_band_start.begin(), g_band_start.end() - 1);
    for (uint32_t i = 0; i < g_jobs.size(); ++i)
      g_starting[fill[(g_jobs[i].top - top) / band]++] = i;
  }
  g_active.clear();
  for (int b = 0; b < bands; ++b) {
    const int from = top + b * band, to = std::min(bottom, from + band);
    // The jobs still running, and those starting here, in drawing order.
    g_merged.clear();
    const uint32_t* start = g_starting.data() + g_band_start[b];
    const uint32_t* start_end = g_starting.data() + g_band_start[b + 1];
    for (uint32_t i : g_active) {
      while (start != start_end && *start < i) g_merged.push_back(*start++);
      if (g_jobs[i].bottom > from) g_merged.push_back(i);
    }
    g_merged.insert(g_merged.end(), start, start_end);
    std::swap(g_active, g_merged);
    for (size_t k = 0; k < g_active.size(); ++k)
      soft_run(s, g_jobs[g_active[k]], from, to,
               k + 1 < g_active.size() ? &g_jobs[g_active[k + 1]] : nullptr);
  }
  return taken;
}

}  // namespace

void draw_soft_force(int blender, int most_bytes) {
  g_soft_tried = false;
  g_soft_blend = nullptr;
  if (blender == 0) {
    if (soft_blend()) g_soft_blend = g_blenders[g_soft_index].rows(most_bytes);
  } else {
    g_soft_tried = true;
    g_soft_index = (blender - 1) % 3;
    g_soft_blend = g_blenders[g_soft_index].rows(most_bytes);
  }
}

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
