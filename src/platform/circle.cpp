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
#include <cmath>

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
  float x = 0, y = 0, w = 1, h = 1;  // the destination box (unturned for a free angle)
  float ox = 0, oy = 0, cos_a = 1, sin_a = 0;  // free angle: its centre and turn
  bool free = false;

  void at(float px, float py, float& u, float& v) const {
    if (free) {
      const float dx = px - ox, dy = py - oy;
      px = ox + dx * cos_a + dy * sin_a;
      py = oy - dx * sin_a + dy * cos_a;
    }
    const float fu = (px - x) / w, fv = (py - y) / h;
    float su = fu, sv = fv;
    switch (quarter) {
      case 1: su = fv, sv = 1 - fu; break;
      case 2: su = 1 - fu, sv = 1 - fv; break;
      case 3: su = 1 - fv, sv = fu; break;
      default: break;
    }
    u = su * img->w - 0.5f, v = sv * img->h - 0.5f;
  }
};

// The image at (u, v) between its four nearest pixels, premultiplied, channels 0..255:
// the transparent outside weighs in as nothing, so a piece's edge fades rather than
// darkens. False when all four are transparent.
bool sample(const image_rec* img, float u, float v, float out[4]) {
  const float fu = std::floor(u), fv = std::floor(v);
  const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
  if (iu < -1 || iv < -1 || iu >= img->w || iv >= img->h) return false;
  const float wu = u - fu, wv = v - fv;
  out[0] = out[1] = out[2] = out[3] = 0;
  for (int j = 0; j < 2; ++j) {
    const int yy = iv + j;
    if (yy < 0 || yy >= img->h) continue;
    const float wy = j ? wv : 1 - wv;
    for (int i = 0; i < 2; ++i) {
      const int xx = iu + i;
      if (xx < 0 || xx >= img->w) continue;
      const uint8_t* p = &img->rgba[(static_cast<size_t>(yy) * img->w + xx) * 4];
      if (p[3] == 0) continue;
      const float a = p[3] * (i ? wu : 1 - wu) * wy;
      out[0] += p[0] * a, out[1] += p[1] * a, out[2] += p[2] * a, out[3] += a;
    }
  }
  if (out[3] <= 0) return false;
  out[0] *= 1 / 255.0f, out[1] *= 1 / 255.0f, out[2] *= 1 / 255.0f;
  return true;
}

uint8_t to_byte(float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v + 0.5f); }

// A premultiplied colour p (0..255) over the buffer's pixel d, by the command's blend.
uint32_t put(blend_mode blend, const float p[4], uint32_t d) {
  const float dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255, da = d >> 24;
  if (blend == blend_mode::add)
    return (d & 0xff000000u) | uint32_t{to_byte(dr + p[0])} << 16 |
           uint32_t{to_byte(dg + p[1])} << 8 | to_byte(db + p[2]);
  const float k = 1 - p[3] / 255;
  return uint32_t{to_byte(p[3] + da * k)} << 24 | uint32_t{to_byte(p[0] + dr * k)} << 16 |
         uint32_t{to_byte(p[1] + dg * k)} << 8 | to_byte(p[2] + db * k);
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
  const float tint[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
  const float opacity = c.a / 255.0f;
  sampler_type smp;
  float fill[4] = {0, 0, 0, 0};
  if (c.op == cmd_op::image) {
    smp.img = c.img;
    smp.x = c.x, smp.y = c.y, smp.w = c.w, smp.h = c.h;
    if (c.quarter >= 0) {
      smp.quarter = c.quarter;
    } else {
      smp.free = true;
      smp.ox = c.x + c.cx, smp.oy = c.y + c.cy;
      const float rad = c.angle * 3.14159265358979f / 180;
      smp.cos_a = std::cos(rad), smp.sin_a = std::sin(rad);
    }
    if (smp.w == 0 || smp.h == 0) return true;
  } else {
    // A rectangle's colour, or a cls's, premultiplied once; both opaque when solid.
    const float a = c.op == cmd_op::cls || c.blend == blend_mode::solid ? 255 : c.a;
    fill[0] = c.r * a / 255, fill[1] = c.g * a / 255, fill[2] = c.b * a / 255, fill[3] = a;
    if (c.op == cmd_op::rect) {
      const SDL_Rect r{static_cast<int>(std::ceil(c.x - 0.5f)), static_cast<int>(std::ceil(c.y - 0.5f)),
                       0, 0};
      const SDL_Rect whole{r.x, r.y, static_cast<int>(std::ceil(c.x + c.w - 0.5f)) - r.x,
                           static_cast<int>(std::ceil(c.y + c.h - 0.5f)) - r.y};
      if (!rect_and(box, whole, box)) return true;
    }
  }
  const blend_mode blend = c.op == cmd_op::cls ? blend_mode::solid : c.blend;
  for (int y = box.y; y < box.y + box.h; ++y) {
    int x0, x1;
    disc_row(c, y, x0, x1);
    x0 = std::max(x0, box.x), x1 = std::min(x1, box.x + box.w);
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = x0; x < x1; ++x) {
      if (c.op != cmd_op::image) {
        row[x] = put(blend, fill, row[x]);
        continue;
      }
      float u, v, p[4];
      smp.at(x + 0.5f, y + 0.5f, u, v);
      if (!sample(c.img, u, v, p)) continue;
      for (int i = 0; i < 3; ++i) p[i] *= tint[i] * opacity;
      p[3] *= opacity;
      row[x] = put(blend, p, row[x]);
    }
  }
  return true;
}

}  // namespace qv
