// Pixel maps and PNG files through libpng. No SDL here: the tools link this alone.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/platform.h"

namespace qv {

namespace {

// A picture wider or taller than this is refused before any pixel memory is taken,
// so a corrupt or hostile header can't make us allocate gigabytes.
constexpr png_uint_32 max_side = 8192;

// Chunks libpng keeps in memory (text, ICC profiles, unknown ones) are capped, so a
// small file whose compressed text claims a gigabyte is refused before it is inflated.
constexpr png_alloc_size_t max_chunk_bytes = 1 << 20;

void set_why(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// libpng reports errors by longjmp; keep its message for the caller.
void png_error_fn(png_structp png, png_const_charp msg) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why) *why = msg;
  png_longjmp(png, 1);
}

void png_warning_fn(png_structp, png_const_charp) {}

struct mem_reader {
  const std::string* bytes;
  size_t at;
  const std::function<bool()>* cancelled;  // asked after each row
};

void read_mem(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<mem_reader*>(png_get_io_ptr(png));
  if (n > r->bytes->size() - r->at) png_error(png, "truncated PNG");
  std::copy_n(r->bytes->data() + r->at, n, reinterpret_cast<char*>(out));
  r->at += n;
}

void row_done(png_structp png, png_uint_32, int) {
  const auto* r = static_cast<mem_reader*>(png_get_io_ptr(png));
  if (*r->cancelled && (*r->cancelled)()) png_error(png, "cancelled");
}

void write_mem(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), n);
}

void flush_mem(png_structp) {}

uint32_t be32(const std::string& bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}

// libpng allocates (and clears) the room a chunk's length asks for before it reads a
// byte of it, whatever png_set_chunk_malloc_max says: a 54-byte file whose text chunk
// claims 2 GB took 2 GB and twenty seconds. So every PNG is walked chunk by chunk first,
// and a chunk that runs past the end of the bytes, or any chunk but the pixel data
// longer than max_chunk_bytes, is refused before libpng sees the file. IDAT may be
// long, since it is read in pieces, and it can't be longer than the file, which
// max_image_bytes already caps. The walk stops at IEND; what follows it libpng never
// reads either. "" when the chunks pass, else what is wrong.
std::string chunk_walk(const std::string& bytes) {
  size_t at = 8;
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return "a chunk runs past the end of the file";
    const uint32_t len = be32(bytes, at);
    if (len > bytes.size() - at - 12) return "a chunk runs past the end of the file";
    const char* type = bytes.data() + at + 4;
    if (len > max_chunk_bytes && std::memcmp(type, "IDAT", 4) != 0)
      return "a chunk of " + std::to_string(len) + " bytes";
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + static_cast<size_t>(len);
  }
  return "";
}

}  // namespace

bool png_load(const std::string& path, pixmap_type& out, std::string* why) {
  std::string bytes;
  if (!read_file(path, bytes, max_image_bytes)) {
    set_why(why, "can't open " + path);
    return false;
  }
  return png_decode(bytes, path, out, why);
}

bool png_decode(const std::string& bytes, const std::string& name, pixmap_type& out,
                std::string* why, const std::function<bool()>& cancelled, std::string* exif) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    set_why(why, name + " is not a PNG file");
    return false;
  }
  if (const std::string damage = chunk_walk(bytes); !damage.empty()) {
    set_why(why, name + ": damaged PNG: " + damage);
    return false;
  }
  std::string err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, png_error_fn,
                                           png_warning_fn);
  if (!png) {
    set_why(why, "out of memory reading " + name);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Locals that must survive the longjmp are declared before setjmp and not changed
  // between it and a possible error.
  pixmap_type pm;
  std::vector<png_bytep> rows;
  mem_reader reader{&bytes, 8, &cancelled};
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_why(why, name + ": " + (err.empty() ? std::string("corrupt PNG") : err));
    return false;
  }
  png_set_read_fn(png, &reader, read_mem);
  if (cancelled) png_set_read_status_fn(png, row_done);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, max_side, max_side);
  png_set_chunk_malloc_max(png, max_chunk_bytes);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  int depth = png_get_bit_depth(png, info);
  int type = png_get_color_type(png, info);
  // Whatever the stored form, we want 8-bit RGBA.
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
  pm.w = static_cast<int>(w);
  pm.h = static_cast<int>(h);
  pm.rgba.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pm.rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // The chunks after the pixels go to the same info: ImageMagick writes eXIf there.
  png_read_end(png, exif ? info : nullptr);
  if (exif) {
    png_uint_32 n = 0;
    png_bytep data = nullptr;
    if (png_get_eXIf_1(png, info, &n, &data) != 0 && data)
      exif->assign(reinterpret_cast<const char*>(data), n);
    else
      exif->clear();
  }
  png_destroy_read_struct(&png, &info, nullptr);
  out = std::move(pm);
  return true;
}

bool png_intact(const std::string& bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return false;
  // A file that decoding would refuse is not intact, however right its sums.
  if (!chunk_walk(bytes).empty()) return false;
  for (size_t at = 8; bytes.size() - at >= 12;) {
    const uint32_t len = be32(bytes, at);
    if (len > bytes.size() - at - 12) return false;
    const char* type = bytes.data() + at + 4;
    if (at == 8 && std::memcmp(type, "IHDR", 4) != 0) return false;
    const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type), len + 4);
    if (sum != be32(bytes, at + 8 + len)) return false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(len);
  }
  return false;
}

bool png_encode(const pixmap_type& pm, int level, std::string& bytes) {
  bytes.clear();
  if (pm.w <= 0 || pm.h <= 0 || pm.rgba.size() != static_cast<size_t>(pm.w) * pm.h * 4) return false;
  std::string err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, png_error_fn,
                                            png_warning_fn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(pm.h);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    bytes.clear();
    return false;
  }
  png_set_write_fn(png, &bytes, write_mem, flush_mem);
  png_set_compression_level(png, level < 0 ? 0 : level > 9 ? 9 : level);
  png_set_IHDR(png, info, pm.w, pm.h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pm.h; ++y)
    rows[y] = const_cast<png_bytep>(pm.rgba.data() + static_cast<size_t>(y) * pm.w * 4);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool png_save(const pixmap_type& pm, const std::string& path, int level, int mode) {
  std::string bytes;
  return png_encode(pm, level, bytes) && write_file(path, bytes, mode);
}

pixmap_type pixmap_resize(const pixmap_type& pm, int w, int h) {
  pixmap_type out;
  if (w <= 0 || h <= 0 || pm.w <= 0 || pm.h <= 0) return out;
  out.w = w;
  out.h = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  // Each output pixel averages the source area it covers, weighting partly covered
  // source pixels by their share; works for shrinking and (as bilinear-free blocks)
  // for enlarging. Colours are weighted by alpha so transparent pixels don't darken
  // the edges of what is kept.
  const double sx = static_cast<double>(pm.w) / w;
  const double sy = static_cast<double>(pm.h) / h;
  for (int oy = 0; oy < h; ++oy) {
    const double y0 = oy * sy, y1 = (oy + 1) * sy;
    for (int ox = 0; ox < w; ++ox) {
      const double x0 = ox * sx, x1 = (ox + 1) * sx;
      double acc[4] = {0, 0, 0, 0};
      double area = 0;
      for (int y = static_cast<int>(y0); y < pm.h && y < y1; ++y) {
        const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        if (wy <= 0) continue;
        for (int x = static_cast<int>(x0); x < pm.w && x < x1; ++x) {
          const double wx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
          if (wx <= 0) continue;
          const uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
          const double wgt = wx * wy;
          const double a = p[3] * wgt;
          acc[0] += p[0] * a;
          acc[1] += p[1] * a;
          acc[2] += p[2] * a;
          acc[3] += a;
          area += wgt;
        }
      }
      uint8_t* q = &out.rgba[(static_cast<size_t>(oy) * w + ox) * 4];
      if (acc[3] > 0) {
        for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(acc[c] / acc[3] + 0.5);
      } else {
        q[0] = q[1] = q[2] = 0;
      }
      q[3] = static_cast<uint8_t>(area > 0 ? acc[3] / area + 0.5 : 0);
    }
  }
  return out;
}

void pixmap_read(const pixmap_type& pm, int x, int y, int& r, int& g, int& b, int& a) {
  if (x < 0 || y < 0 || x >= pm.w || y >= pm.h) {
    r = g = b = a = 0;
    return;
  }
  const uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
  r = p[0];
  g = p[1];
  b = p[2];
  a = p[3];
}

}  // namespace qv
