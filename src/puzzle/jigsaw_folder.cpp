// Reading a jigsaw folder ("pieces.txt", one PNG per piece, "tn.png") into the puzzle
// state, with each piece's neighbours, border flag and characteristic colour.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/core.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

namespace {

// A jigsaw must fit the large table (1024 x 768). A solved centre may lie off it by
// half of the largest piece a folder may hold: a border piece's tab sticks out past
// the picture, but its centre is never further out than that. Bounding every
// coordinate this way also keeps the flight, the snapping and the collision sums far
// from the ends of an int.
constexpr int max_piece_side = 1024;  // a 1 x 1 jigsaw filling the large table, with tabs
constexpr int table_margin = max_piece_side / 2;
constexpr int min_x0 = -table_margin, max_x0 = 1024 + table_margin;
constexpr int min_y0 = -table_margin, max_y0 = 768 + table_margin;
// What the decoded piece images of one jigsaw may hold. Pieces covering the large table
// need about 0.8 M pixels, two to three times that with their tabs and borders; 16 M
// pixels (64 MiB of RGBA) leaves a wide margin for large tabs and still keeps a
// folder of huge pieces from taking gigabytes and minutes before it is refused.
constexpr long long max_folder_pixels = 16LL << 20;
// A piece file is opened once: the check of its header reads the whole of it when it
// is small (a cut piece is a few kilobytes) and keeps the bytes for the decoding. The
// bytes kept for one folder are bounded, so a folder of large files costs header
// reads and a second opening of each, never their bytes all held at once.
constexpr size_t keep_file_bytes = 1 << 20;
constexpr size_t keep_folder_bytes = 32 << 20;

// Median of each channel over the pixels that are not (0, 0, 0); alpha is not looked
// at, so transparent pixels stored as black drop out, and so do opaque black ones.
// For an even count the upper of the two middle values is taken. A channel has only
// 256 values, so counting them finds the median without copying or sorting a pixel.
void colour_of(const pixmap_type& pm, int& r, int& g, int& b) {
  // Neighbouring pixels mostly share their values, and two counts of one value in a
  // row wait for each other: pixels are taken in pairs, each counted in its own half.
  uint32_t hist[2][3][256] = {};
  const size_t count = std::min(static_cast<size_t>(pm.w) * pm.h, pm.rgba.size() / 4);
  const uint8_t* p = pm.rgba.data();
  uint32_t n = 0;
  auto tally = [&](uint32_t(&h)[3][256], size_t i) {
    uint32_t v;  // R, G, B, A from the lowest byte up
    std::memcpy(&v, p + 4 * i, 4);
    if ((v & 0xffffff) == 0) return;
    ++h[0][v & 255];
    ++h[1][v >> 8 & 255];
    ++h[2][v >> 16 & 255];
    ++n;
  };
  size_t i = 0;
  for (; i + 1 < count; i += 2) {
    tally(hist[0], i);
    tally(hist[1], i + 1);
  }
  if (i < count) tally(hist[0], i);
  int out[3] = {0, 0, 0};
  if (n > 0) {
    // The value at position n / 2 from 0 of the sorted list: the first value whose
    // running count passes n / 2.
    for (int c = 0; c < 3; ++c) {
      uint32_t seen = 0;
      int v = 0;
      while ((seen += hist[0][c][v] + hist[1][c][v]) <= n / 2) ++v;
      out[c] = v;
    }
  }
  r = out[0];
  g = out[1];
  b = out[2];
}

// Everything a folder describes, read in full before any of it replaces the jigsaw
// on the table: a folder that fails half-way leaves the table exactly as it was.
struct folder_type {
  int rows = 0, cols = 0;
  std::vector<piece_type> pieces;  // index 0 unused
  std::vector<std::string> files;  // piece files read whole while checked; empty: not kept
  bool has_colour = false;
  int red = 0, green = 0, blue = 0;
};

std::string get_line(const std::vector<std::string>& lines, size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

void free_pieces(folder_type& f) {
  for (auto& p : f.pieces) free_image(p.img);
  f.pieces.clear();
}

int read_piece(folder_type& f, const std::string& dir, int r, int c, int x0, int y0) {
  const int k = (r - 1) * f.cols + c;
  piece_type& p = f.pieces[k];
  p.x0 = x0;
  p.y0 = y0;
  const std::string path = dir + "/" + std::to_string(k) + ".png";
  // One decode serves both the image and the colour.
  pixmap_type pm;
  std::string& bytes = f.files[k];
  const bool decoded = bytes.empty() ? pixmap_load(path, pm) : pixmap_decode(bytes, path, pm);
  std::string().swap(bytes);
  if (!decoded) {
    error_exit(text_f(_("can't find %s"), path.c_str()));
    return 0;
  }
  // The header was checked before decoding; a decoder that disagrees with it is not
  // believed either.
  if (pm.w > max_piece_side || pm.h > max_piece_side) {
    error_exit(text_f(_("can't use %s: %d x %d is larger than %d pixels on a side"), path.c_str(),
                      pm.w, pm.h, max_piece_side));
    return 0;
  }
  // The colour first: the image then takes the pixels over instead of copying them.
  colour_of(pm, p.r, p.g, p.b);
  p.img = image_from_pixmap(std::move(pm), IMG_MASKED | IMG_FILTERED);
  if (!p.img) {
    error_exit(text_f(_("can't find %s"), path.c_str()));
    return 0;
  }
  image_mid_handle(p.img);
  p.wd = image_width(p.img);
  p.ht = image_height(p.img);
  p.n = r > 1 ? k - f.cols : 0;
  p.e = c < f.cols ? k + 1 : 0;
  p.w = c > 1 ? k - 1 : 0;
  p.s = r < f.rows ? k + f.cols : 0;
  p.edge = (r == 1 || c == 1 || r == f.rows || c == f.cols) ? 1 : 0;
  p.gp = 0;
  p.visible = 1;
  return 1;
}

int read_folder(const std::string& dir, folder_type& f) {
  const std::string txt = dir + "/pieces.txt";
  std::vector<std::string> lines;
  if (!read_lines(txt, lines)) {
    error_exit(text_f(_("can't find %s"), txt.c_str()));
    return 0;
  }
  f.rows = line_int(get_line(lines, 0));
  f.cols = line_int(get_line(lines, 1));
  if (grid_pieces(f.rows, f.cols) == 0) {
    error_exit(text_f(_("can't use %s: %d rows by %d columns is not 1 to 300 pieces"), txt.c_str(),
                      f.rows, f.cols));
    return 0;
  }
  const int tot = f.rows * f.cols;
  // Every position and every image size is checked before any piece is decoded, so a
  // refused folder costs reading its files (the headers alone of large ones), not the
  // decoding of all its pieces.
  long long pixels = 0;
  size_t kept = 0;
  f.files.assign(tot + 1, std::string());
  for (int k = 1; k <= tot; ++k) {
    const int x0 = line_int(get_line(lines, 2 + 2 * static_cast<size_t>(k)));
    const int y0 = line_int(get_line(lines, 3 + 2 * static_cast<size_t>(k)));
    if (x0 < min_x0 || x0 > max_x0 || y0 < min_y0 || y0 > max_y0) {
      error_exit(text_f(_("can't use %s: piece %d at %d, %d is off the table"), txt.c_str(), k, x0,
                        y0));
      return 0;
    }
    const std::string path = dir + "/" + std::to_string(k) + ".png";
    int w, h;
    bool whole = false;
    std::string& bytes = f.files[k];
    const size_t room = kept < keep_folder_bytes ? keep_folder_bytes - kept : 0;
    if (!read_file_or_head(path, bytes, 26, std::min(keep_file_bytes, room), max_image_bytes,
                           whole) ||
        !image_head_size(bytes, w, h)) {
      error_exit(text_f(_("can't find %s"), path.c_str()));
      return 0;
    }
    if (whole)
      kept += bytes.size();
    else
      bytes.clear();
    if (w > max_piece_side || h > max_piece_side) {
      error_exit(text_f(_("can't use %s: %d x %d is larger than %d pixels on a side"),
                        path.c_str(), w, h, max_piece_side));
      return 0;
    }
    pixels += static_cast<long long>(w) * h;
  }
  if (pixels > max_folder_pixels) {
    error_exit(text_f(_("can't use %s: its pieces hold %lld pixels, more than %lld"), dir.c_str(),
                      static_cast<long long>(pixels), static_cast<long long>(max_folder_pixels)));
    return 0;
  }
  f.pieces.assign(tot + 1, piece_type{});
  size_t line = 4;  // lines 3 and 4 are not used
  for (int r = 1; r <= f.rows; ++r) {
    for (int c = 1; c <= f.cols; ++c) {
      const int x0 = line_int(get_line(lines, line++));
      const int y0 = line_int(get_line(lines, line++));
      if (!read_piece(f, dir, r, c, x0, y0)) {
        free_pieces(f);
        return 0;
      }
    }
  }
  // The colour lines count only when the file goes on after the last piece line.
  if (line < lines.size()) {
    f.has_colour = true;
    f.red = colour_level(line_int(get_line(lines, line)));
    f.green = colour_level(line_int(get_line(lines, line + 1)));
    f.blue = colour_level(line_int(get_line(lines, line + 2)));
  }
  return 1;
}

}  // namespace

void do_colour(int k, const pixmap_type& pm) {
  colour_of(pm, gpiece[k].r, gpiece[k].g, gpiece[k].b);
}

int grid_pieces(int rows, int cols) {
  // Tested as a quotient so that two huge counts can't overflow the product.
  if (rows <= 0 || cols <= 0 || rows > max_pieces / cols) return 0;
  return rows * cols;
}

int folder_piece_count(const std::string& dir) {
  // Both counts lie in the first few bytes; the head holds them unless something
  // before them is padded far beyond what the cutter writes, and such a file
  // counts as unreadable rather than be read from a line cut short.
  constexpr size_t head = 256;
  std::string bytes;
  if (!read_file_head(dir + "/pieces.txt", bytes, head, max_text_bytes)) return 0;
  const std::vector<std::string> lines = bytes_lines(bytes);
  const auto ends = std::count_if(bytes.begin(), bytes.end(),
                                  [](char c) { return c == '\n' || c == '\0'; });
  if (bytes.size() == head && ends < 2) return 0;
  return grid_pieces(line_int(get_line(lines, 0)), line_int(get_line(lines, 1)));
}

std::string player_library() { return gsave_dir + "jigsaws/"; }

std::string jigsaw_dir(const std::string& name) {
  // The save folder is unset before start-up has run; then only the game's library is.
  if (!gsave_dir.empty() && is_dir(player_library() + name)) return player_library() + name;
  return gnew + "jigsaws/" + name;
}

void (*gleaving_jigsaw)(const std::string& next) = nullptr;

int load_fixed(const std::string& name) {
  const std::string dir = jigsaw_dir(name);
  folder_type f;
  if (!read_folder(dir, f)) return 0;
  // Past every check: the jigsaw on the table goes now, and not before.
  if (gleaving_jigsaw) gleaving_jigsaw(name);

  gjigsaw_dir = dir;
  ++gjigsaw_loads;
  gnr = f.rows;
  gnc = f.cols;
  gtot = f.rows * f.cols;
  std::vector<image> old;  // the jigsaw's images this one replaces
  old.reserve(max_pieces);
  for (int k = 1; k <= gtot; ++k) {
    piece_type& p = gpiece[k];
    const piece_type& q = f.pieces[k];
    old.push_back(p.img);
    // Position, turn and box stay: the caller scatters or restores them next.
    p.img = q.img;
    p.x0 = q.x0;
    p.y0 = q.y0;
    p.wd = q.wd;
    p.ht = q.ht;
    p.n = q.n;
    p.e = q.e;
    p.w = q.w;
    p.s = q.s;
    p.edge = q.edge;
    p.gp = 0;
    p.visible = 1;
    p.r = q.r;
    p.g = q.g;
    p.b = q.b;
    gz[k] = k;
  }
  // Images of pieces beyond the new count belong to no jigsaw any more.
  for (int k = gtot + 1; k <= max_pieces; ++k) {
    old.push_back(gpiece[k].img);
    gpiece[k].img = nullptr;
  }
  free_images(old);

  if (!gbgd_save) {
    gred = 115;
    green = 8;
    gblue = 33;
  }
  if (f.has_colour) {
    gred = f.red;
    green = f.green;
    gblue = f.blue;
  }

  free_image(gpic_img);
  // Decoded when first shown: the player waits for the pieces, not for the picture.
  gpic_img = load_image(dir + "/tn.png", IMG_PLAIN | IMG_LATER);
  gpic_visible = 0;
  if (gpic_img) {
    gpic_w = image_width(gpic_img);
    gpic_h = image_height(gpic_img);
  } else {
    gpic_w = gpic_h = 0;
    error_exit(text_f(_("can't find %s"), (dir + "/tn.png").c_str()));
  }
  gpic_x = gpic_y = 10;
  gpic_dx = gpic_dy = 0;
  gpic_carrying = 0;
  gp_curr = 0;
  return 1;
}

void load_kelpo() {
  gname = "0000kelpo";
  load_fixed(gname);
  shuffle();
}

}  // namespace qv
