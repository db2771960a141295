// Cutting a picture into classic interlocking pieces.
//
// The picture is cropped to its frame's shape (4:3, or 3:4 when it stands upright) and
// scaled to the jigsaw size. A grid of rows x cols
// cells is laid over it; every inner edge between two cells becomes one curve (a knob
// made of three cubic Beziers with jittered control points, bulging into one cell or
// the other), and the outer edges stay straight. A piece's outline is its four edges
// walked clockwise; neighbours walk their shared edge in opposite directions, so their
// exact-area coverages add up to one on every pixel and the assembled jigsaw has no
// gaps and no overlaps.
#include "cut/cut.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ grid choice

const cut_frame& cut_frame_for(int picture_w, int picture_h) {
  return picture_h > picture_w ? cut_portrait : cut_landscape;
}

void cut_crop_size(int w, int h, const cut_frame& f, int& crop_w, int& crop_h) {
  crop_w = w;
  crop_h = int(int64_t(w) * f.h / f.w);
  if (crop_h > h) {
    crop_h = h;
    crop_w = int(int64_t(h) * f.w / f.h);
  }
}

bool choose_grid(int pieces, int& rows, int& cols, const cut_frame& f) {
  if (pieces < 1 || pieces > cut_max_pieces) return false;
  const double want = pieces;
  double best = 1e300;
  for (int r = 1; r <= cut_max_pieces; r++) {
    for (int c = 1; r * c <= cut_max_pieces; c++) {
      // Counting off by a factor costs four times as much as pieces off square by the
      // same factor: "150 pieces" means 10 x 15, not a squarer 11 x 14.
      double count_off = std::fabs(std::log(r * c / want));
      double cell_ratio = (double(f.w) / c) / (double(f.h) / r);
      double score = 4.0 * count_off + std::fabs(std::log(cell_ratio));
      if (score < best - 1e-12) {
        best = score;
        rows = r;
        cols = c;
      }
    }
  }
  return true;
}

// ------------------------------------------------------------------ names

std::string cut_file_stem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

std::string cut_plain_name(const std::string& path) {
  // Letters, digits, "-" and "_" are the same on every file system and sort the same
  // for everyone; anything else (blanks, dots, bytes of other scripts) becomes one "_".
  std::string base;
  for (const char c : cut_file_stem(path)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (keep)
      base += c;
    else if (!base.empty() && base.back() != '_')
      base += '_';
  }
  while (!base.empty() && base.back() == '_') base.pop_back();
  if (base.empty()) return "photo";
  // Names beginning "0000" belong to the game's own jigsaws, which the kill leaves
  // alone; a player's jigsaw named so could never be killed.
  if (base.compare(0, 4, "0000") == 0) base = "photo_" + base;
  if (base.size() > 40) base.resize(40);
  return base;
}

// ------------------------------------------------------------------ edges

namespace {

struct point_type {
  double x, y;
};

using path_type = std::vector<point_type>;

// Uniform doubles from the raw 32-bit draws, which the standard fixes for mt19937,
// so a seed cuts the same jigsaw with any standard library.
struct rng_type {
  std::mt19937 mt;
  double uniform(double lo, double hi) { return lo + (hi - lo) * (mt() / 4294967296.0); }
};

}  // namespace

// Segments per cubic: at most ~0.05 px from the true curve on the largest pieces, so
// the outline is smooth while the rasteriser stays cheap.
static constexpr int bezier_steps = 20;

static void add_cubic(path_type& out, point_type p0, point_type p1, point_type p2,
                      point_type p3) {
  for (int i = 1; i <= bezier_steps; i++) {
    double t = double(i) / bezier_steps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                   a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// One inner edge from `from` to `to` (axis-aligned, length len). The knob is sized by
// `unit` (the shorter side of a cell) so knobs stay round on cells that are not
// square, and centred on the edge; only the shoulders stretch with the edge length.
// The first point is `from`, the last exactly `to`, so neighbours share end points.
static path_type knob_edge(point_type from, point_type to, double unit, rng_type& rng) {
  double len = std::hypot(to.x - from.x, to.y - from.y);
  point_type along = {(to.x - from.x) / len, (to.y - from.y) / len};
  double flip = rng.uniform(0, 1) < 0.5 ? -1.0 : 1.0;
  point_type normal = {-along.y * flip, along.x * flip};

  // Tab size and shape jitter. Depth ends near 2.5 t + c of the unit and the knob
  // spans about 2.3 t either side of its centre: kept small enough that two knobs
  // meeting at a corner of the same piece never touch.
  double t = rng.uniform(0.085, 0.112);
  const double j = 0.032;
  double a = rng.uniform(-j, j), b = rng.uniform(-j, j), c = rng.uniform(-j, j);
  double d = rng.uniform(-j, j), e = rng.uniform(-j, j);

  // (offset along the edge in units from its middle, height in units)
  auto knob = [&](double du, double dv) {
    double s = len / 2 + du * unit, v = dv * unit;
    return point_type{from.x + along.x * s + normal.x * v, from.y + along.y * s + normal.y * v};
  };
  // (fraction of the edge length, height in units): the shoulders
  auto shoulder = [&](double f, double dv) {
    double s = f * len, v = dv * unit;
    return point_type{from.x + along.x * s + normal.x * v, from.y + along.y * s + normal.y * v};
  };

  path_type p;
  p.reserve(3 * bezier_steps + 1);
  p.push_back(from);
  // neck in: the control below the base line gives the pinched neck of a real piece;
  // each on-curve join has its two controls on one line, so the outline is smooth.
  point_type neck_l = knob(-t + b, t + c);
  point_type neck_r = knob(t + b, t + c);
  add_cubic(p, from, shoulder(0.2, a), knob(b + d, -t + c), neck_l);
  add_cubic(p, neck_l, knob(-2 * t + b - d, 3 * t + c), knob(2 * t + b - d, 3 * t + c), neck_r);
  add_cubic(p, neck_r, knob(b + d, -t + c), shoulder(0.8, e), to);
  p.back() = to;
  return p;
}

// ------------------------------------------------------------------ coverage

// Exact-area coverage of a closed polygon, by signed area accumulation: each segment
// adds, to the cells it crosses, the signed area it sweeps to the cell's right edge;
// a prefix sum along each row gives the winding-weighted coverage. Exact area (not
// supersampling) is what makes two neighbours' alphas complement each other.
// Points must lie within x in [0, w - 1), y in [0, h].
static void accumulate_line(std::vector<double>& acc, int w, int h, point_type p0,
                            point_type p1) {
  if (p0.y == p1.y) return;
  double dir = 1.0;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    dir = -1.0;
  }
  double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
  double x = p0.x;
  int ystart = std::max(0, int(std::floor(p0.y)));
  int yend = std::min(h, int(std::ceil(p1.y)));
  if (p0.y < 0) x -= p0.y * dxdy;
  const int stride = w + 1;
  for (int y = ystart; y < yend; y++) {
    double* line = &acc[size_t(y) * stride];
    double dy = std::min(double(y + 1), p1.y) - std::max(double(y), p0.y);
    double xnext = x + dxdy * dy;
    double d = dy * dir;
    double xa = std::min(x, xnext), xb = std::max(x, xnext);
    double xa_floor = std::floor(xa);
    int xa_i = int(xa_floor);
    double xb_ceil = std::ceil(xb);
    int xb_i = int(xb_ceil);
    if (xb_i <= xa_i + 1) {
      // the segment stays within one pixel column on this row
      double xmf = 0.5 * (x + xnext) - xa_floor;
      line[xa_i] += d - d * xmf;
      line[xa_i + 1] += d * xmf;
    } else {
      double s = 1.0 / (xb - xa);
      double xa_f = xa - xa_floor;
      double a0 = 0.5 * s * (1 - xa_f) * (1 - xa_f);
      double xb_f = xb - xb_ceil + 1;
      double am = 0.5 * s * xb_f * xb_f;
      line[xa_i] += d * a0;
      if (xb_i == xa_i + 2) {
        line[xa_i + 1] += d * (1 - a0 - am);
      } else {
        double a1 = s * (1.5 - xa_f);
        line[xa_i + 1] += d * (a1 - a0);
        for (int xi = xa_i + 2; xi < xb_i - 1; xi++) line[xi] += d * s;
        double a2 = a1 + (xb_i - xa_i - 3) * s;
        line[xb_i - 1] += d * (1 - a2 - am);
      }
      line[xb_i] += d * am;
    }
    x = xnext;
  }
}

static std::vector<float> polygon_coverage(const path_type& poly, int w, int h) {
  std::vector<double> acc(size_t(w + 1) * h, 0.0);
  for (size_t i = 0; i < poly.size(); i++)
    accumulate_line(acc, w, h, poly[i], poly[(i + 1) % poly.size()]);
  std::vector<float> cov(size_t(w) * h);
  for (int y = 0; y < h; y++) {
    double sum = 0;
    for (int x = 0; x < w; x++) {
      sum += acc[size_t(y) * (w + 1) + x];
      cov[size_t(y) * w + x] = float(std::min(1.0, std::fabs(sum)));
    }
  }
  return cov;
}

// ------------------------------------------------------------------ piece images

namespace {

struct grid_type {
  int rows = 0, cols = 0;
  const cut_frame* frame = &cut_landscape;  // where it is assembled
  std::vector<double> xs, ys;    // cell boundaries in jigsaw pixels, cols + 1 and rows + 1
  std::vector<path_type> hedge;  // (rows + 1) x cols, each left to right
  std::vector<path_type> vedge;  // rows x (cols + 1), each top to bottom
  const path_type& h(int r, int c) const { return hedge[size_t(r) * cols + c]; }
  const path_type& v(int r, int c) const { return vedge[size_t(r) * (cols + 1) + c]; }
};

struct piece_out_type {
  pixmap_type img;
  int x0 = 0, y0 = 0;  // solved centre on the table
};

}  // namespace

static grid_type make_grid(int rows, int cols, uint32_t seed, const cut_frame& f) {
  grid_type g;
  g.rows = rows;
  g.cols = cols;
  g.frame = &f;
  for (int c = 0; c <= cols; c++) g.xs.push_back(double(f.w) * c / cols);
  for (int r = 0; r <= rows; r++) g.ys.push_back(double(f.h) * r / rows);
  double unit = std::min(double(f.w) / cols, double(f.h) / rows);
  rng_type rng{std::mt19937(seed)};
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c < cols; c++) {
      point_type a = {g.xs[c], g.ys[r]}, b = {g.xs[c + 1], g.ys[r]};
      if (r == 0 || r == rows)
        g.hedge.push_back({a, b});
      else
        g.hedge.push_back(knob_edge(a, b, unit, rng));
    }
  for (int r = 0; r < rows; r++)
    for (int c = 0; c <= cols; c++) {
      point_type a = {g.xs[c], g.ys[r]}, b = {g.xs[c], g.ys[r + 1]};
      if (c == 0 || c == cols)
        g.vedge.push_back({a, b});
      else
        g.vedge.push_back(knob_edge(a, b, unit, rng));
    }
  return g;
}

// Clockwise outline of cell (r, c): top, right, bottom reversed, left reversed. Each
// edge's last point is the next edge's first, so it is dropped once.
static path_type piece_outline(const grid_type& g, int r, int c) {
  path_type out;
  auto forward = [&](const path_type& e) { out.insert(out.end(), e.begin(), e.end() - 1); };
  auto backward = [&](const path_type& e) { out.insert(out.end(), e.rbegin(), e.rend() - 1); };
  forward(g.h(r, c));
  forward(g.v(r, c + 1));
  backward(g.h(r + 1, c));
  backward(g.v(r, c));
  return out;
}

// The light falls from the top left: the rim that faces it is lightened, the opposite
// rim darkened, over a couple of pixels, so a piece reads as a piece on any table
// colour. The shading follows the gradient of the slightly blurred coverage.
static constexpr int bevel_radius = 2;
static constexpr float bevel_strength = 0.85f;
static constexpr float bevel_max = 0.42f;

static std::vector<float> bevel_shade(const std::vector<float>& cov, int w, int h) {
  // separable 1-2-3-2-1 blur: a soft ramp about five pixels wide across the outline
  static const float k[5] = {1 / 9.f, 2 / 9.f, 3 / 9.f, 2 / 9.f, 1 / 9.f};
  std::vector<float> tmp(cov.size(), 0.f), blur(cov.size(), 0.f);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float s = 0;
      for (int i = -bevel_radius; i <= bevel_radius; i++) {
        int xx = x + i;
        if (xx >= 0 && xx < w) s += k[i + bevel_radius] * cov[size_t(y) * w + xx];
      }
      tmp[size_t(y) * w + x] = s;
    }
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float s = 0;
      for (int i = -bevel_radius; i <= bevel_radius; i++) {
        int yy = y + i;
        if (yy >= 0 && yy < h) s += k[i + bevel_radius] * tmp[size_t(yy) * w + x];
      }
      blur[size_t(y) * w + x] = s;
    }
  std::vector<float> shade(cov.size(), 0.f);
  for (int y = 1; y + 1 < h; y++)
    for (int x = 1; x + 1 < w; x++) {
      size_t i = size_t(y) * w + x;
      float gx = blur[i + 1] - blur[i - 1];
      float gy = blur[i + w] - blur[i - w];
      // the inward normal points down-right on the lit rim
      float s = bevel_strength * (gx + gy) * 0.70710678f;
      shade[i] = std::clamp(s, -bevel_max, bevel_max);
    }
  return shade;
}

// Margin around a piece's outline in its image: room for the anti-aliased rim and for
// the blur of the bevel to fall to zero.
static constexpr int piece_margin = bevel_radius + 1;

static piece_out_type cut_piece(const grid_type& g, const pixmap_type& pic, int r, int c) {
  path_type outline = piece_outline(g, r, c);
  double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
  for (const point_type& p : outline) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  int bx = int(std::floor(minx)) - piece_margin, by = int(std::floor(miny)) - piece_margin;
  int w = int(std::ceil(maxx)) + piece_margin - bx;
  int h = int(std::ceil(maxy)) + piece_margin - by;
  // Integer offsets keep the geometry relative to the pixel grid identical for both
  // pieces along a shared edge, so their coverages still complement each other.
  for (point_type& p : outline) {
    p.x -= bx;
    p.y -= by;
  }
  std::vector<float> cov = polygon_coverage(outline, w, h);
  std::vector<float> shade = bevel_shade(cov, w, h);

  piece_out_type out;
  out.img.w = w;
  out.img.h = h;
  out.img.rgba.assign(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      size_t i = size_t(y) * w + x;
      int alpha = int(std::lround(cov[i] * 255.0f));
      if (alpha == 0) continue;  // stays (0, 0, 0, 0)
      int px = std::clamp(bx + x, 0, pic.w - 1), py = std::clamp(by + y, 0, pic.h - 1);
      const uint8_t* src = &pic.rgba[(size_t(py) * pic.w + px) * 4];
      uint8_t* dst = &out.img.rgba[i * 4];
      float s = shade[i];
      for (int ch = 0; ch < 3; ch++) {
        float v = src[ch];
        v = s > 0 ? v + (255.0f - v) * s : v * (1.0f + s);
        dst[ch] = uint8_t(std::clamp(int(std::lround(v)), 0, 255));
      }
      // The game loads pieces masked: pure black would turn into a hole.
      if (dst[0] == 0 && dst[1] == 0 && dst[2] == 0) dst[0] = dst[1] = dst[2] = 1;
      dst[3] = uint8_t(alpha);
    }
  // The game places the image's integer centre (w / 2, h / 2) on the solved spot.
  out.x0 = g.frame->x + bx + w / 2;
  out.y0 = g.frame->y + by + h / 2;
  return out;
}

// ------------------------------------------------------------------ writing

pixmap_type cut_crop(const pixmap_type& pic, const cut_frame& f) {
  const int w = pic.w, h = pic.h;
  int cw = 0, ch = 0;
  cut_crop_size(w, h, f, cw, ch);
  int ox = (w - cw) / 2, oy = (h - ch) / 2;
  pixmap_type out;
  out.w = cw;
  out.h = ch;
  out.rgba.resize(size_t(cw) * ch * 4);
  for (int y = 0; y < ch; y++) {
    const uint8_t* src = &pic.rgba[((size_t(oy) + y) * w + ox) * 4];
    std::memcpy(&out.rgba[size_t(y) * cw * 4], src, size_t(cw) * 4);
  }
  // Photos are opaque; a PNG's own transparency has no meaning on the table.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

// Puts the finished folder tmp at out: a plain rename, or when out exists an atomic
// swap, so a reader sees the old jigsaw or the new one and never a mixture.
static bool move_into_place(const std::string& tmp, const std::string& out, std::string& err) {
  std::error_code ec;
  if (!fs::exists(out, ec)) {
    if (std::rename(tmp.c_str(), out.c_str()) == 0) return true;
    err = "can't rename " + tmp + " to " + out + ": " + std::strerror(errno);
    return false;
  }
  if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) {
    fs::remove_all(tmp, ec);  // now holds the old jigsaw
    return true;
  }
  // Filesystems without the swap: move the old one aside first, and back on failure.
  std::string old = tmp + ".old";
  if (std::rename(out.c_str(), old.c_str()) != 0) {
    err = "can't replace " + out + ": " + std::strerror(errno);
    return false;
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    err = "can't rename " + tmp + " to " + out + ": " + std::strerror(errno);
    std::rename(old.c_str(), out.c_str());
    return false;
  }
  fs::remove_all(old, ec);
  return true;
}

static bool write_folder(const std::string& dir, const grid_type& g, const pixmap_type& pic,
                         const pixmap_type& thumb, const cut_options& opt, std::string& err,
                         const cut_cancel& cancelled) {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(g.rows));
  lines.push_back(std::to_string(g.cols));
  // lines 3 and 4 are skipped by the game; the cell size helps a reader of the file
  lines.push_back(std::to_string(g.frame->w / g.cols));
  lines.push_back(std::to_string(g.frame->h / g.rows));
  int k = 0;
  for (int r = 0; r < g.rows; r++)
    for (int c = 0; c < g.cols; c++) {
      if (cancelled && cancelled()) {
        err = "cancelled";
        return false;
      }
      piece_out_type p = cut_piece(g, pic, r, c);
      std::string path = dir + "/" + std::to_string(++k) + ".png";
      // zlib's default level: the lower ones save almost no time on pieces this small
      if (!png_save(p.img, path, 6)) {
        err = "can't write " + path;
        return false;
      }
      lines.push_back(std::to_string(p.x0));
      lines.push_back(std::to_string(p.y0));
    }
  if (opt.has_colour)
    for (int ch = 0; ch < 3; ch++) lines.push_back(std::to_string(opt.colour[ch]));
  std::string tn = dir + "/tn.png";
  if (!png_save(thumb, tn, 6)) {
    err = "can't write " + tn;
    return false;
  }
  // pieces.txt last: a folder that has it has everything
  std::string txt = dir + "/pieces.txt";
  if (!write_lines(txt, lines)) {
    err = "can't write " + txt;
    return false;
  }
  return true;
}

bool cut_jigsaw(const pixmap_type& picture, const std::string& out_dir, const cut_options& opt,
                std::string& err, const cut_cancel& cancelled) {
  int rows = opt.rows, cols = opt.cols;
  if (rows != 0 || cols != 0) {
    if (rows < 1 || cols < 1) {
      err = "rows and columns must both be at least 1";
      return false;
    }
    if (rows * cols > cut_max_pieces || rows > cut_max_pieces || cols > cut_max_pieces) {
      err = std::to_string(rows) + " x " + std::to_string(cols) + " is more than " +
            std::to_string(cut_max_pieces) + " pieces";
      return false;
    }
  } else if (picture.w < 1 || picture.h < 1 ||
             !choose_grid(opt.pieces, rows, cols, cut_frame_for(picture.w, picture.h))) {
    err = "the number of pieces must be 1 to " + std::to_string(cut_max_pieces) + ", not " +
          std::to_string(opt.pieces);
    return false;
  }
  if (opt.has_colour)
    for (int v : opt.colour)
      if (v < 0 || v > 255) {
        err = "colour values must be 0 to 255";
        return false;
      }
  if (picture.w < 1 || picture.h < 1 || picture.rgba.size() != size_t(picture.w) * picture.h * 4) {
    err = "the picture is empty";
    return false;
  }
  const cut_frame& frame = cut_frame_for(picture.w, picture.h);
  pixmap_type cropped = cut_crop(picture, frame);
  int piece_w = cropped.w / cols, piece_h = cropped.h / rows;
  if (piece_w < cut_min_piece_px || piece_h < cut_min_piece_px) {
    err = "picture too small: " + std::to_string(picture.w) + " x " + std::to_string(picture.h) +
          " cut " + std::to_string(rows) + " x " + std::to_string(cols) + " gives pieces of " +
          std::to_string(piece_w) + " x " + std::to_string(piece_h) + " pixels, under " +
          std::to_string(cut_min_piece_px);
    return false;
  }
  if (out_dir.empty()) {
    err = "no output folder given";
    return false;
  }
  fs::path out = fs::path(out_dir);
  if (!out.has_filename()) out = out.parent_path();  // "dir/" names dir
  std::error_code ec;
  if (fs::exists(out, ec) && !fs::is_directory(out, ec)) {
    err = out.string() + " exists and is not a folder";
    return false;
  }
  fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, ec)) {
    err = "no folder " + parent.string() + " to write " + out.filename().string() + " in";
    return false;
  }

  // Scaling an 8192-pixel picture takes a while of its own: a stop asked for during it
  // is seen before the next step.
  auto stop = [&] {
    if (!cancelled || !cancelled()) return false;
    err = "cancelled";
    return true;
  };
  if (stop()) return false;
  pixmap_type pic = pixmap_resize(cropped, frame.w, frame.h);
  if (stop()) return false;
  pixmap_type thumb = pixmap_resize(cropped, frame.thumb_w, frame.thumb_h);
  if (stop()) return false;
  grid_type grid = make_grid(rows, cols, opt.seed, frame);

  // Built beside out_dir (same filesystem, so the final rename is atomic) under a
  // dot-name the game's library listing would show only if a crash left it behind.
  std::string tmp_prefix = "." + out.filename().string() + ".tmp-";
  // A cut killed half-way (an interrupted build) leaves its folder behind; the next cut
  // of the same jigsaw sweeps it away so it never lingers in the library.
  for (const auto& e : fs::directory_iterator(parent, ec)) {
    std::string name = e.path().filename().string();
    if (name.compare(0, tmp_prefix.size(), tmp_prefix) == 0) fs::remove_all(e.path(), ec);
  }
  std::string tmpl = (parent / (tmp_prefix + "XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    err = "can't make a folder beside " + out.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string tmp = buf.data();
  // mkdtemp makes it 0700; the installed library must be readable by everyone
  chmod(tmp.c_str(), 0755);
  if (!write_folder(tmp, grid, pic, thumb, opt, err, cancelled) || !move_into_place(tmp, out.string(), err)) {
    fs::remove_all(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace qv
