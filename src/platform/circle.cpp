// Commands clipped to a circle: part of the rasterise step of record → compare → damage
// → rasterise → present.
//
// A command recorded under set_clip_circle carries its circle; compare and damage treat
// it as any other (its bounds end at the circle's square). Drawn into a back buffer in
// memory, its pixels are worked out here one by one, only those inside the circle: an
// image scaled about a point is sampled between its pixels (a magnified piece shows
// its picture, not blocks), turned by its quarter or free angle. Each pixel is a
// function of its own place alone, never of the clip, so a mend of a damaged rectangle
// and a full redraw agree to the bit. On OpenGL the same command is drawn band by band
// (damage.cpp), each row of the circle a scissor.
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

// Where a buffer pixel's centre falls in the image, in source pixels (the first pixel's
// centre at 0, 0), by the command's placement, turn and scale.
struct sampler_type {
  const image_rec* img = nullptr;
  int quarter = 0;
  double x = 0, y = 0, w = 1, h = 1;  // the destination box (unturned for a free angle)
  double ox = 0, oy = 0, cos_a = 1, sin_a = 0;  // free angle: its centre and turn
  bool free = false;

  void at(double px, double py, double& u, double& v) const {
    if (free) {
      const double dx = px - ox, dy = py - oy;
      px = ox + dx * cos_a + dy * sin_a;
      py = oy - dx * sin_a + dy * cos_a;
    }
    const double fu = (px - x) / w, fv = (py - y) / h;
    double su = fu, sv = fv;
    switch (quarter) {
      case 1: su = fv, sv = 1 - fu; break;
      case 2: su = 1 - fu, sv = 1 - fv; break;
      case 3: su = 1 - fv, sv = fu; break;
      default: break;
    }
    u = su * img->w - 0.5, v = sv * img->h - 0.5;
  }
};

// The same map as numbers: u = u0 + ux px + uy py, v likewise, for stepping along a row.
struct affine_type {
  double u0 = 0, ux = 0, uy = 0, v0 = 0, vx = 0, vy = 0;
};

affine_type affine_of(const sampler_type& smp) {
  affine_type m;
  double u, v;
  smp.at(0, 0, u, v);
  m.u0 = u, m.v0 = v;
  smp.at(1, 0, u, v);
  m.ux = u - m.u0, m.vx = v - m.v0;
  smp.at(0, 1, u, v);
  m.uy = u - m.u0, m.vy = v - m.v0;
  return m;
}

// One pixel of a straight-alpha RGBA image as a word, R in the lowest byte; 0 outside.
inline uint32_t texel(const image_rec* img, int x, int y) {
  if (x < 0 || y < 0 || x >= img->w || y >= img->h) return 0;
  uint32_t v;
  std::memcpy(&v, &img->rgba[(static_cast<size_t>(y) * img->w + x) * 4], 4);
  return v;
}

// Four neighbouring pixels mixed by 8-bit weights that add up to 256, premultiplied as
// they are mixed: the transparent outside weighs in as nothing, so a piece's edge fades
// rather than darkens. Gives ARGB with premultiplied colour; alpha 0 for nothing.
inline uint32_t mix(const uint32_t t[4], const uint32_t w[4]) {
  uint32_t a = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t aw = (t[i] >> 24) * w[i];  // up to 255 * 256
    a += aw;
    r += (t[i] & 255) * aw, g += (t[i] >> 8 & 255) * aw, b += (t[i] >> 16 & 255) * aw;
  }
  // a / 256 and channel / (255 * 256), rounded: the latter as * 257 >> 24.
  const uint32_t A = (a + 128) >> 8;
  auto ch = [](uint32_t v) { return static_cast<uint32_t>((uint64_t{v} * 257 + (1u << 23)) >> 24); };
  return A << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
}

// A premultiplied ARGB p over the buffer's pixel d: by alpha, or added.
inline uint32_t over(uint32_t p, uint32_t d, bool add) {
  if (add) {
    uint32_t out = d & 0xff000000u;
    for (int sh = 0; sh <= 16; sh += 8)
      out |= std::min<uint32_t>(255, (d >> sh & 255) + (p >> sh & 255)) << sh;
    return out;
  }
  const uint32_t k = 255 - (p >> 24);
  if (k == 0) return p;
  uint32_t out = 0;
  for (int sh = 0; sh <= 24; sh += 8) {
    const uint32_t v = (p >> sh & 255) + ((d >> sh & 255) * k + 127) / 255;
    out |= std::min<uint32_t>(255, v) << sh;
  }
  return out;
}

// p's four channels scaled by factors out of 255 (alpha last): a tint and an opacity.
inline uint32_t scaled(uint32_t p, const uint32_t f[4]) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const int sh = i == 3 ? 24 : 16 - 8 * i;
    out |= ((p >> sh & 255) * f[i] + 127) / 255 << sh;
  }
  return out;
}

// The columns [x0, x1) of row y (pixel centres at + 0.5) where the affine map lands
// within a pixel of the image: a piece's box, not the whole circle, is walked.
void image_columns(const affine_type& m, int w, int h, int y, int& x0, int& x1) {
  double lo = x0, hi = x1;
  const double py = y + 0.5;
  for (int axis = 0; axis < 2; ++axis) {
    const double at0 = axis ? m.v0 + m.vy * py : m.u0 + m.uy * py;  // at x = 0
    const double per = axis ? m.vx : m.ux;
    const double least = -1, most = axis ? h : w;
    if (per == 0) {
      if (at0 <= least || at0 >= most) hi = lo;
      continue;
    }
    // least < at0 + per * (x + 0.5) < most
    double a = (least - at0) / per - 0.5, b = (most - at0) / per - 0.5;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, std::floor(a)), hi = std::min(hi, std::ceil(b) + 1);
  }
  x0 = static_cast<int>(lo), x1 = std::max(x0, static_cast<int>(hi));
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
  SDL_Surface* s = memory_buffer();
  if (!s) return false;
  if (c.op == cmd_op::image && (!c.img || c.img->w <= 0 || c.img->h <= 0)) return true;
  SDL_Rect box;
  if (!rect_and(clip, SDL_Rect{0, 0, s->w, s->h}, box) || !rect_and(box, circle_box(c), box))
    return true;
  // Whatever SDL still holds queued lands first, as it would have.
  SDL_RenderFlush(g_platform.renderer);
  auto row_of = [&](int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
  };
  if (c.op == cmd_op::magnify) {
    magnify(s, c, box);
    return true;
  }
  if (c.op == cmd_op::ring) {
    const uint32_t p = 0xff000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    for (int y = box.y; y < box.y + box.h; ++y) {
      int x0, x1, i0, i1;
      ring_row(c, y, x0, x1, i0, i1);
      uint32_t* row = row_of(y);
      for (const int span : {0, 1}) {
        const int l = std::max(span ? i1 : x0, box.x), r = std::min(span ? x1 : i0, box.x + box.w);
        if (l < r) std::fill(row + l, row + r, p);
      }
    }
    return true;
  }
  if (c.op != cmd_op::image) {
    // A cls, or a rectangle over the pixels whose centres it covers; solid ones stored.
    const bool solid = c.op == cmd_op::cls || c.blend == blend_mode::solid;
    const uint32_t a = solid ? 255 : c.a;
    const uint32_t p = a << 24 | (c.r * a + 127) / 255 << 16 | (c.g * a + 127) / 255 << 8 |
                       (c.b * a + 127) / 255;
    if (c.op == cmd_op::rect) {
      const int l = static_cast<int>(std::ceil(c.x - 0.5f)), t = static_cast<int>(std::ceil(c.y - 0.5f));
      const SDL_Rect whole{l, t, static_cast<int>(std::ceil(c.x + c.w - 0.5f)) - l,
                           static_cast<int>(std::ceil(c.y + c.h - 0.5f)) - t};
      if (!rect_and(box, whole, box)) return true;
    }
    for (int y = box.y; y < box.y + box.h; ++y) {
      int x0, x1;
      disc_row(c, y, x0, x1);
      x0 = std::max(x0, box.x), x1 = std::min(x1, box.x + box.w);
      uint32_t* row = row_of(y);
      if (solid) std::fill(row + std::max(x0, 0), row + std::max(x1, x0), p);
      else
        for (int x = x0; x < x1; ++x) row[x] = over(p, row[x], c.blend == blend_mode::add);
    }
    return true;
  }
  sampler_type smp;
  smp.img = c.img;
  smp.x = c.x, smp.y = c.y, smp.w = c.w, smp.h = c.h;
  if (c.quarter >= 0) {
    smp.quarter = c.quarter;
  } else {
    smp.free = true;
    smp.ox = c.x + c.cx, smp.oy = c.y + c.cy;
    const double rad = c.angle * 3.14159265358979 / 180;
    smp.cos_a = std::cos(rad), smp.sin_a = std::sin(rad);
  }
  if (smp.w == 0 || smp.h == 0) return true;
  const affine_type m = affine_of(smp);
  // Solid draws keep the image's own transparency and ignore the opacity (recorded 255).
  const uint32_t f[4] = {c.r, c.g, c.b, c.a};
  const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  const bool add = c.blend == blend_mode::add;
  const image_rec* img = c.img;
  const int fix = 1 << 16;
  for (int y = box.y; y < box.y + box.h; ++y) {
    int x0, x1;
    disc_row(c, y, x0, x1);
    x0 = std::max(x0, box.x), x1 = std::min(x1, box.x + box.w);
    image_columns(m, img->w, img->h, y, x0, x1);
    if (x0 >= x1) continue;
    uint32_t* row = row_of(y);
    // u and v in 16.16 fixed point, stepped along the row.
    const double py = y + 0.5, px = x0 + 0.5;
    int64_t U = std::llround((m.u0 + m.ux * px + m.uy * py) * fix);
    int64_t V = std::llround((m.v0 + m.vx * px + m.vy * py) * fix);
    const int64_t dU = std::llround(m.ux * fix), dV = std::llround(m.vx * fix);
    for (int x = x0; x < x1; ++x, U += dU, V += dV) {
      const int iu = static_cast<int>(U >> 16), iv = static_cast<int>(V >> 16);
      const uint32_t fu = static_cast<uint32_t>(U >> 8) & 255, fv = static_cast<uint32_t>(V >> 8) & 255;
      uint32_t t[4];
      if (iu >= 0 && iv >= 0 && iu + 1 < img->w && iv + 1 < img->h) {
        const uint8_t* p = &img->rgba[(static_cast<size_t>(iv) * img->w + iu) * 4];
        const size_t stride = static_cast<size_t>(img->w) * 4;
        std::memcpy(&t[0], p, 4), std::memcpy(&t[1], p + 4, 4);
        std::memcpy(&t[2], p + stride, 4), std::memcpy(&t[3], p + stride + 4, 4);
      } else {
        t[0] = texel(img, iu, iv), t[1] = texel(img, iu + 1, iv);
        t[2] = texel(img, iu, iv + 1), t[3] = texel(img, iu + 1, iv + 1);
      }
      if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) continue;
      uint32_t w[4] = {(256 - fu) * (256 - fv) >> 8, fu * (256 - fv) >> 8, (256 - fu) * fv >> 8, 0};
      w[3] = 256 - w[0] - w[1] - w[2];  // the four add up to 256: an opaque middle stays opaque
      uint32_t p;
      if ((t[0] & t[1] & t[2] & t[3]) >> 24 == 255) {
        // The piece's opaque middle, most of what a lens shows: no alpha to weigh.
        uint32_t rb = 0, g = 0;
        for (int i = 0; i < 4; ++i) rb += (t[i] & 0xff00ffu) * w[i], g += (t[i] & 0xff00u) * w[i];
        p = 0xff000000u | ((rb >> 8 & 0xff00ffu) << 16 | (rb >> 8 & 0xff00ffu) >> 16) |
            (g >> 8 & 0xff00u);
      } else {
        p = mix(t, w);
      }
      if (!plain) p = scaled(p, f);
      if ((p >> 24) == 0) continue;
      row[x] = over(p, row[x], add);
    }
  }
  return true;
}

}  // namespace qv
