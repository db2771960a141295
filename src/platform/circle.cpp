// Commands clipped to a circle: part of the rasterise step of record → compare → damage
// → rasterise → present.
//
// A command recorded under set_clip_circle carries its circle; compare and damage treat
// it as any other (its bounds end at the circle's square). Most are drawn by SDL band
// by band (damage.cpp), each row of the circle a clip of its own. A magnifier and a
// ring, drawn into a back buffer in memory, have their pixels worked out here, only
// those inside the circle; each pixel is a function of its own place and what lies
// under the circle, never of the clip, so a mend of a damaged rectangle and a full
// redraw agree to the bit. On OpenGL a magnifier copies what it reads aside first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/soft/soft.h"

namespace qv {

namespace {

SDL_Surface* memory_buffer() {
  SDL_Surface* s = g_platform.surface;
  if (soft::g_soft_off || !s || !(g_platform.kind == backend_kind::headless || g_platform.soft_present))
    return nullptr;
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

// The pixels of row y whose centres lie inside c's circle: [x0, x1), empty when x0 >= x1.
void disc_row(const draw_cmd_type& c, int y, int& x0, int& x1) {
  const double dy = y + 0.5 - c.circle_y, r = c.circle_r;
  if (dy * dy >= r * r) {
    x0 = x1 = 0;
    return;
  }
  const double half = std::sqrt(r * r - dy * dy);
  x0 = static_cast<int>(std::floor(c.circle_x - half - 0.5)) + 1;
  x1 = static_cast<int>(std::ceil(c.circle_x + half - 0.5));
}

// A ring's row y: the disc's [x0, x1) less the inner circle's [i0, i1).
void ring_row(const draw_cmd_type& c, int y, int& x0, int& x1, int& i0, int& i1) {
  disc_row(c, y, x0, x1);
  draw_cmd_type inner = c;
  inner.circle_r = static_cast<int>(c.angle);
  disc_row(inner, y, i0, i1);
  if (i0 >= i1) i0 = i1 = x1;
}

// a and b mixed by f / 256 of b, all four channels, two at a time in 16 bits each
// (255 * 256 fits).
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = ((a & 0xff00ffu) * g + (b & 0xff00ffu) * f) >> 8 & 0xff00ffu;
  const uint32_t ag = ((a >> 8 & 0xff00ffu) * g + (b >> 8 & 0xff00ffu) * f) & 0xff00ff00u;
  return rb | ag;
}

using bytes16 = uint8_t __attribute__((vector_size(16)));
using lanes16 = uint16_t __attribute__((vector_size(32)));

// Four pixels of a and b mixed by the lanes fb / 256 of b, in 16-bit lanes: the
// compiler's vectors, which become SSE2 or NEON, with no intrinsics to port.
inline void mix4(const uint32_t* a, const uint32_t* b, const lanes16& fb, uint32_t* out) {
  bytes16 pa, pb;
  std::memcpy(&pa, a, 16), std::memcpy(&pb, b, 16);
  const lanes16 mixed = (__builtin_convertvector(pa, lanes16) * (256 - fb) +
                         __builtin_convertvector(pb, lanes16) * fb) >> 8;
  const bytes16 back = __builtin_convertvector(mixed, bytes16);
  std::memcpy(out, &back, 16);
}

// n pixels of rows a and b mixed by f / 256 of b into out.
void mix_rows(const uint32_t* a, const uint32_t* b, uint32_t f, uint32_t* out, int n) {
  const lanes16 fb = lanes16{} + static_cast<uint16_t>(f);
  int x = 0;
  for (; x + 4 <= n; x += 4) mix4(a + x, b + x, fb, out + x);
  for (; x < n; ++x) out[x] = lerp(a[x], b[x], f);
}

// n pixels of a and b mixed pixel by pixel into out: by fb[x / 4] / 256 of b for the
// first whole fours, by f[x] / 256 for the rest.
void mix_columns(const uint32_t* a, const uint32_t* b, const lanes16* fb, const uint32_t* f,
                 uint32_t* out, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) mix4(a + x, b + x, fb[x / 4], out + x);
  for (; x < n; ++x) out[x] = lerp(a[x], b[x], f[x]);
}

// What a magnifier reads, and its work: the buffer's pixels under it copied out (it
// draws over them), each column's source column and weight, and the two source rows
// of the row being drawn, already mixed across.
struct magnify_work_type {
  std::vector<uint32_t> under;
  std::vector<int> col;
  std::vector<uint32_t> col_f;
  std::vector<lanes16> col_lanes;  // col_f, four columns at a time, a lane per channel
  std::vector<uint32_t> left, right;  // a source row's pixels either side of each column
  std::vector<uint32_t> across[2];
  int across_row[2] = {-1, -1};
};
magnify_work_type g_mag;

// Draws magnify command c into the memory buffer s within box. Each pixel shows the
// buffer at the point the enlargement brings there, mixed from its four nearest pixels
// (across first, then down: a source row mixed across serves every row drawn from it);
// the buffer's edge is repeated beyond it.
void magnify(SDL_Surface* s, const draw_cmd_type& c, const SDL_Rect& box) {
  magnify_work_type& m = g_mag;
  const double power = c.angle;
  // The source square: every point the box's pixels sample, with a pixel to spare.
  const double reach = c.circle_r / power + 2;
  const int sx0 = std::clamp(static_cast<int>(std::floor(c.circle_x - reach)), 0, s->w - 1);
  const int sy0 = std::clamp(static_cast<int>(std::floor(c.circle_y - reach)), 0, s->h - 1);
  const int sx1 = std::clamp(static_cast<int>(std::ceil(c.circle_x + reach)), 0, s->w - 1);
  const int sy1 = std::clamp(static_cast<int>(std::ceil(c.circle_y + reach)), 0, s->h - 1);
  const int sw = sx1 - sx0 + 1, sh = sy1 - sy0 + 1;
  m.under.resize(static_cast<size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y)
    std::memcpy(&m.under[static_cast<size_t>(y) * sw],
                static_cast<uint8_t*>(s->pixels) + (sy0 + y) * s->pitch + sx0 * 4,
                static_cast<size_t>(sw) * 4);
  // Buffer pixel x's centre shows the point circle_x + (x + 0.5 - circle_x) / power,
  // which lies at u = that - 0.5 - sx0 in the copy; in 16.16 fixed point, clamped to
  // the copy, its whole part the left column and its fraction the right one's weight.
  auto source = [power](int at, int centre, int first, int last, int& whole, uint32_t& f) {
    const double u = centre + (at + 0.5 - centre) / power - 0.5 - first;
    const int64_t fixed = std::llround(u * 65536);
    whole = static_cast<int>(std::clamp<int64_t>(fixed >> 16, 0, last));
    f = fixed < 0 || (fixed >> 16) >= last ? 0 : static_cast<uint32_t>(fixed >> 8) & 255;
  };
  m.col.resize(box.w);
  m.col_f.resize(box.w);
  m.left.resize(box.w);
  m.right.resize(box.w);
  for (int x = 0; x < box.w; ++x) source(box.x + x, c.circle_x, sx0, sw - 1, m.col[x], m.col_f[x]);
  m.col_lanes.resize(box.w / 4);
  for (int x = 0; x < box.w / 4 * 4; ++x)
    for (int i = 0; i < 4; ++i) m.col_lanes[x / 4][(x % 4) * 4 + i] = static_cast<uint16_t>(m.col_f[x]);
  for (std::vector<uint32_t>& a : m.across) a.resize(box.w);
  m.across_row[0] = m.across_row[1] = -1;
  // Source row r mixed across into one of the two rows kept; the one not holding `keep`.
  auto across = [&](int r, int keep) -> const uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (m.across_row[k] == r) return m.across[k].data();
    const int k = m.across_row[0] == keep ? 1 : 0;
    const uint32_t* src = &m.under[static_cast<size_t>(r) * sw];
    uint32_t* out = m.across[k].data();
    for (int x = 0; x < box.w; ++x) {
      const int u = m.col[x];
      m.left[x] = src[u], m.right[x] = src[std::min(u + 1, sw - 1)];
    }
    mix_columns(m.left.data(), m.right.data(), m.col_lanes.data(), m.col_f.data(), out, box.w);
    m.across_row[k] = r;
    return out;
  };
  for (int y = box.y; y < box.y + box.h; ++y) {
    int x0, x1;
    disc_row(c, y, x0, x1);
    x0 = std::max(x0, box.x), x1 = std::min(x1, box.x + box.w);
    if (x0 >= x1) continue;
    int v;
    uint32_t fv;
    source(y, c.circle_y, sy0, sh - 1, v, fv);
    const uint32_t* top = across(v, v + 1) - box.x;
    const uint32_t* bottom = across(std::min(v + 1, sh - 1), v) - box.x;
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    mix_rows(top + x0, bottom + x0, fv, row + x0, x1 - x0);
  }
}

}  // namespace

SDL_Rect circle_box(const draw_cmd_type& c) {
  return SDL_Rect{c.circle_x - c.circle_r - 1, c.circle_y - c.circle_r - 1, 2 * c.circle_r + 2,
                  2 * c.circle_r + 2};
}

void circle_bands(const draw_cmd_type& c, const SDL_Rect& clip, std::vector<SDL_Rect>& out) {
  out.clear();
  SDL_Rect box;
  if (!rect_and(clip, circle_box(c), box)) return;
  for (int y = box.y; y < box.y + box.h; ++y) {
    int x0, x1;
    if (c.op == cmd_op::ring) {
      int i0, i1;
      ring_row(c, y, x0, x1, i0, i1);
      for (const int span : {0, 1}) {
        const int l = std::max(span ? i1 : x0, box.x), r = std::min(span ? x1 : i0, box.x + box.w);
        if (l < r) out.push_back(SDL_Rect{l, y, r - l, 1});
      }
      continue;
    }
    disc_row(c, y, x0, x1);
    x0 = std::max(x0, box.x), x1 = std::min(x1, box.x + box.w);
    if (x0 >= x1) continue;
    if (!out.empty() && out.back().x == x0 && out.back().w == x1 - x0 &&
        out.back().y + out.back().h == y)
      ++out.back().h;
    else
      out.push_back(SDL_Rect{x0, y, x1 - x0, 1});
  }
}

bool circle_draw(const draw_cmd_type& c, const SDL_Rect& clip) {
  if (c.op != cmd_op::magnify && c.op != cmd_op::ring) return false;
  SDL_Surface* s = memory_buffer();
  if (!s) return false;
  SDL_Rect box;
  if (!rect_and(clip, SDL_Rect{0, 0, s->w, s->h}, box) || !rect_and(box, circle_box(c), box))
    return true;
  // Whatever SDL still holds queued lands first, as it would have.
  SDL_RenderFlush(g_platform.renderer);
  if (c.op == cmd_op::magnify) {
    magnify(s, c, box);
    return true;
  }
  // A ring: the same row spans SDL would be given, filled here.
  const uint32_t p = 0xff000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  static std::vector<SDL_Rect> spans;  // kept: a pass must not allocate
  circle_bands(c, box, spans);
  for (const SDL_Rect& r : spans) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + r.y * s->pitch);
    std::fill(row + r.x, row + r.x + r.w, p);
  }
  return true;
}

}  // namespace qv
