// Drawing on a float canvas: shapes are signed-distance functions, so every edge is
// anti-aliased the same way and a blurred shadow is the same shape with a wider ramp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "art.h"

// Scales 0..255 channels to 0..1 and passes alpha through unchanged, so 255 gives 1.0 and 128
// gives about 0.502.
rgba_type rgb(int r, int g, int b, float a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// Linear blend of every channel, alpha included: t = 0 gives p and t = 1 gives q. t is not
// clamped, so values outside 0..1 extrapolate.
rgba_type mix(const rgba_type& p, const rgba_type& q, float t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}

// For f <= 1 the colour is scaled toward black. Above 1, f - 1 (capped at 1) is the share moved
// toward white, so f = 1.5 is halfway and any f >= 2 is pure white. Alpha is kept in both cases.
rgba_type shade(const rgba_type& c, float f) {
  if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
  float t = std::min(1.0f, f - 1.0f);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// The fill is stored premultiplied: a fill with r = 1 and a = 0.5 stores 0.5 in both the red and
// alpha slots.
canvas_type canvas_make(int w, int h, rgba_type fill) {
  canvas_type cv;
  cv.w = w;
  cv.h = h;
  cv.px.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < cv.px.size(); i += 4) {
    cv.px[i] = fill.r * fill.a;
    cv.px[i + 1] = fill.g * fill.a;
    cv.px[i + 2] = fill.b * fill.a;
    cv.px[i + 3] = fill.a;
  }
  return cv;
}

void blend_pixel(canvas_type& cv, int x, int y, const rgba_type& c, float cover) {
  if (x < 0 || y < 0 || x >= cv.w || y >= cv.h) return;
  float a = std::clamp(c.a * cover, 0.0f, 1.0f);
  if (a <= 0) return;
  float* p = &cv.px[(static_cast<size_t>(y) * cv.w + x) * 4];
  p[0] = c.r * a + p[0] * (1 - a);
  p[1] = c.g * a + p[1] * (1 - a);
  p[2] = c.b * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

// The colour is added scaled by cover alone; c.a plays no part. Each channel saturates at 1. Alpha
// is raised to at least the brightest channel, so the stored colour never exceeds its alpha.
void add_pixel(canvas_type& cv, int x, int y, const rgba_type& c, float cover) {
  if (x < 0 || y < 0 || x >= cv.w || y >= cv.h) return;
  float* p = &cv.px[(static_cast<size_t>(y) * cv.w + x) * 4];
  p[0] = std::min(1.0f, p[0] + c.r * cover);
  p[1] = std::min(1.0f, p[1] + c.g * cover);
  p[2] = std::min(1.0f, p[2] + c.b * cover);
  p[3] = std::max(p[3], std::max(p[0], std::max(p[1], p[2])));
}

// Undoes premultiplication to give straight colour. A pixel with no alpha comes back as all zeros.
// There is no bounds check, so x and y must lie inside the canvas.
rgba_type canvas_at(const canvas_type& cv, int x, int y) {
  const float* p = &cv.px[(static_cast<size_t>(y) * cv.w + x) * 4];
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void fill_sdf(canvas_type& cv, const rect_type& area, const sdf_fn& sdf, const paint_fn& paint,
              float soft) {
  // Floor and ceil make pixels that are only partly inside a fractional area still count, before
  // the area is clipped to the canvas.
  int x0 = std::max(0, static_cast<int>(std::floor(area.x0)));
  int y0 = std::max(0, static_cast<int>(std::floor(area.y0)));
  int x1 = std::min(cv.w, static_cast<int>(std::ceil(area.x1)));
  int y1 = std::min(cv.h, static_cast<int>(std::ceil(area.y1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Sample at the pixel centre; a ramp one pixel wide centred on the edge gives
      // the fraction of the pixel inside a straight edge.
      float px = x + 0.5f, py = y + 0.5f;
      float d = sdf(px, py);
      // At d = 0 the cover is 0.5. With soft = 1 the cover runs from 1 at d = -0.5 to 0 at d =
      // 0.5. With soft = 8 the same ramp spans d from -4 to 4, which gives the blur.
      float cover = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
      // Pixels wholly outside the shape are skipped before paint is called.
      if (cover <= 0) continue;
      blend_pixel(cv, x, y, paint(px, py), cover);
    }
  }
}

paint_fn flat(const rgba_type& c) {
  return [c](float, float) { return c; };
}

paint_fn vertical_gradient(float y0, float y1, const rgba_type& top, const rgba_type& bottom) {
  return [=](float, float y) {
    // The max(1, ...) keeps the divisor positive when y1 <= y0. The clamp paints top above y0 and
    // bottom below y1.
    float t = std::clamp((y - y0) / std::max(1.0f, y1 - y0), 0.0f, 1.0f);
    return mix(top, bottom, t);
  };
}

// The half extents are shrunk by radius, the box distance is taken, and radius is subtracted to
// round the corners. For a 0..10 square with radius 2: hx = 3, and the point (10, 5) gives qx = 2,
// qy = -3, hence 2 + 0 - 2 = 0, on the edge.
float sd_round_rect(float x, float y, const rect_type& r, float radius) {
  float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  float hx = (r.x1 - r.x0) / 2 - radius, hy = (r.y1 - r.y0) / 2 - radius;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sd_circle(float x, float y, float cx, float cy, float radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

// The point is projected onto the segment with t clamped to its ends, giving a capsule of the
// given radius. A zero-length segment becomes a circle about a.
float sd_segment(float x, float y, float ax, float ay, float bx, float by, float radius) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - dx * t, py - dy * t) - radius;
}

float sd_polygon(float x, float y, const std::vector<point_type>& v) {
  // Exact distance to the nearest edge, signed by the even-odd crossing rule.
  float d = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = x - v[i].x, wy = y - v[i].y;
    float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    // The edge straddles the horizontal line through y in one direction or the other, and c3 tells
    // which side of the edge the point lies on. Matching cases count as a ray crossing and flip
    // inside.
    bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  // d holds the squared distance, so the root is taken only once, here.
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

rect_type grow(const rect_type& r, float d) {
  return {r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d};
}

rect_type whole(const canvas_type& cv) {
  return {0, 0, static_cast<float>(cv.w), static_cast<float>(cv.h)};
}

// The value is clamped and then rounded, so 0.5 becomes 128.
static uint8_t to_byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

pixmap_type canvas_pixels(const canvas_type& cv, alpha_rule rule) {
  pixmap_type pm;
  pm.w = cv.w;
  pm.h = cv.h;
  pm.rgba.resize(static_cast<size_t>(cv.w) * cv.h * 4);
  for (int i = 0; i < cv.w * cv.h; ++i) {
    const float* p = &cv.px[static_cast<size_t>(i) * 4];
    uint8_t* q = &pm.rgba[static_cast<size_t>(i) * 4];
    float a = p[3];
    uint8_t alpha = to_byte(a);
    if (rule == alpha_rule::plain) {
      // Whatever shows through is taken as black; plain images are whole rectangles.
      q[0] = to_byte(p[0]);
      q[1] = to_byte(p[1]);
      q[2] = to_byte(p[2]);
      q[3] = 255;
      continue;
    }
    if (rule == alpha_rule::light) {
      // Faint light must stay faint whether or not the loader honours alpha, so the
      // premultiplied value is stored with full alpha.
      q[0] = to_byte(p[0]);
      q[1] = to_byte(p[1]);
      q[2] = to_byte(p[2]);
      // Pure black keeps alpha 0 so the mask still drops it.
      q[3] = (q[0] | q[1] | q[2]) ? 255 : 0;
      continue;
    }
    // Any coverage that rounds to alpha 0 is written as fully clear.
    if (alpha == 0) {
      q[0] = q[1] = q[2] = q[3] = 0;
      continue;
    }
    // Premultiplication is undone here: a stored 0.25 at alpha 0.5 gives 0.5, or byte 128.
    q[0] = to_byte(p[0] / a);
    q[1] = to_byte(p[1] / a);
    q[2] = to_byte(p[2] / a);
    q[3] = alpha;
    // The mask keys out pure black, so a visible pixel must never be exactly black.
    if (q[0] == 0 && q[1] == 0 && q[2] == 0) q[0] = q[1] = q[2] = 1;
  }
  return pm;
}

// If the rename fails, the temporary file is removed and any error from that removal is ignored.
// Only the rename failure is reported.
bool commit_file(const std::string& tmp, const std::string& path, std::string& why) {
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    why = "can't write " + path;
    return false;
  }
  return true;
}

bool save_png(const canvas_type& cv, alpha_rule rule, const std::string& path, std::string& why) {
  if (!png_save(canvas_pixels(cv, rule), path, 9)) {
    why = "can't write " + path;
    return false;
  }
  return true;
}

// Writes little-endian, low byte first.
static void put_u16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}

// Writes the low half first, which keeps the whole 32-bit value little-endian.
static void put_u32(std::vector<uint8_t>& b, uint32_t v) {
  put_u16(b, v & 0xffff);
  put_u16(b, v >> 16);
}

static bool write_bytes(const std::vector<uint8_t>& bytes, const std::string& path,
                        std::string& why) {
  if (!write_file(path, std::string(bytes.begin(), bytes.end()))) {
    why = "can't write " + path;
    return false;
  }
  return true;
}

bool save_bmp(const canvas_type& cv, const std::string& path, std::string& why) {
  // 24-bit BI_RGB: rows bottom-up, blue-green-red, each row padded to 4 bytes. The
  // canvas is flattened as a plain image (the pointer keys out black by itself).
  pixmap_type pm = canvas_pixels(cv, alpha_rule::plain);
  // Each row is rounded up to 4 bytes: a width of 5 gives 15 bytes, padded to 16.
  uint32_t row = (static_cast<uint32_t>(cv.w) * 3 + 3) & ~3u;
  uint32_t data = row * cv.h;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  // The size is the 14-byte file header, plus the 40-byte info header, plus the pixel data.
  put_u32(b, 54 + data);
  put_u32(b, 0);
  put_u32(b, 54);
  put_u32(b, 40);
  put_u32(b, cv.w);
  // A positive height means the rows are stored bottom-up, which is why the loop below starts at
  // the last row.
  put_u32(b, cv.h);
  put_u16(b, 1);
  put_u16(b, 24);
  put_u32(b, 0);  // BI_RGB
  put_u32(b, data);
  put_u32(b, 2835);  // 72 dpi
  put_u32(b, 2835);
  put_u32(b, 0);
  put_u32(b, 0);
  for (int y = cv.h - 1; y >= 0; --y) {
    size_t start = b.size();
    for (int x = 0; x < cv.w; ++x) {
      const uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * cv.w + x) * 4];
      b.push_back(p[2]);
      b.push_back(p[1]);
      b.push_back(p[0]);
    }
    while (b.size() - start < row) b.push_back(0);
  }
  return write_bytes(b, path, why);
}

bool save_wav(const std::vector<float>& mono, int rate, const std::string& path,
              std::string& why) {
  // Each 16-bit sample takes 2 bytes. The RIFF size of 36 + data covers "WAVE", the 24-byte fmt
  // chunk and the 8-byte data chunk header.
  uint32_t data = static_cast<uint32_t>(mono.size()) * 2;
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  put_u32(b, 36 + data);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
  put_u32(b, 16);
  put_u16(b, 1);  // PCM
  put_u16(b, 1);  // mono
  put_u32(b, rate);
  // The byte rate is the sample rate times the 2-byte block.
  put_u32(b, rate * 2);
  put_u16(b, 2);
  put_u16(b, 16);
  for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
  put_u32(b, data);
  for (float s : mono) {
    // Samples are clamped to -1..1 and scaled by 32767, so -1 maps to -32767. The int16 cast keeps
    // negative values in two's complement.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put_u16(b, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff);
  }
  return write_bytes(b, path, why);
}
