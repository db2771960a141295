// Images: loading, their CPU-side pixels and masks, handles, and grabbing the back
// buffer. Textures are made from the CPU copy when an image is first drawn.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/internal.h"

namespace qv {

static uint64_t g_next_image_id = 1;

// Every image alive, so that platform_quit frees what the game still holds (its pieces,
// thumbnails, help sheets): the game drops its handles at a reset instead of freeing
// them one by one, and a leak checker must see nothing left but real leaks.
static std::mutex g_images_lock;
static std::unordered_set<image_rec*> g_images;

// Larger than any display or picture the game uses; a header claiming more is a corrupt
// or hostile file, and its allocation alone could take the machine down.
static const int max_side = 8192;

// The pixels as the image keeps them: masked black made transparent, opacity noted.
static void settle_pixels(image_rec* img) {
  img->rgba.resize(static_cast<size_t>(img->w) * img->h * 4);
  const size_t n = static_cast<size_t>(img->w) * img->h;
  uint8_t* p = img->rgba.data();
  // Whole pixels as words (R, G, B, A from the lowest byte up), in two loops that the
  // compiler runs many pixels at a time: one that changes pixels and sums up nothing,
  // one that only sums up.
  const uint32_t black = (img->flags & IMG_MASKED) ? 0xffffffu : 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    v = (v & black) ? v : 0;  // masked: (0, 0, 0) is transparent, whatever its alpha
    std::memcpy(p + 4 * i, &v, 4);
  }
  uint32_t all_alpha = 0xff000000u;
  for (size_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    all_alpha &= v;
  }
  img->opaque = all_alpha == 0xff000000u;
}

image_rec* image_new(int w, int h, std::vector<uint8_t>&& rgba, int flags) {
  image_rec* img = new image_rec;
  {
    const std::lock_guard<std::mutex> hold(g_images_lock);
    g_images.insert(img);
    img->id = g_next_image_id++;
  }
  img->w = w;
  img->h = h;
  img->flags = flags;
  img->rgba = std::move(rgba);
  settle_pixels(img);
  return img;
}

void image_decode_later(image_rec* img) {
  img->later_pending = false;
  std::string bytes;
  bytes.swap(img->later);
  pixmap_type pm;
  if (png_decode(bytes, "", pm) && pm.w == img->w && pm.h == img->h)
    img->rgba = std::move(pm.rgba);
  else
    img->rgba.assign(static_cast<size_t>(img->w) * img->h * 4, 0);
  settle_pixels(img);
}

// Where an image turned by `quarter` clockwise quarter turns about its handle lands:
// pixel (px, py) covers the screen pixel whose centre is (x, y) + R^q (px + 1/2 - hx,
// py + 1/2 - hy) with R(u, v) = (-v, u), y down. The turned image is an upright
// rectangle; this gives its top-left corner and size.
void image_rect_turned(const image_rec* img, int x, int y, int quarter, int& left, int& top,
                       int& w, int& h) {
  switch (quarter & 3) {
    case 0:
      left = x - img->hx, top = y - img->hy, w = img->w, h = img->h;
      break;
    case 1:
      left = x + img->hy - img->h, top = y - img->hx, w = img->h, h = img->w;
      break;
    case 2:
      left = x + img->hx - img->w, top = y + img->hy - img->h, w = img->w, h = img->h;
      break;
    default:
      left = x - img->hy, top = y + img->hx - img->w, w = img->h, h = img->w;
      break;
  }
}

// Turns a w x h grid of cells of `size` bytes by q clockwise quarter turns.
static void turn_cells(const uint8_t* src, int w, int h, int size, int q, uint8_t* dst) {
  const int tw = (q & 1) ? h : w;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      int rx, ry;
      switch (q & 3) {
        case 0: rx = px, ry = py; break;
        case 1: rx = h - 1 - py, ry = px; break;
        case 2: rx = w - 1 - px, ry = h - 1 - py; break;
        default: rx = py, ry = w - 1 - px; break;
      }
      std::memcpy(dst + (static_cast<size_t>(ry) * tw + rx) * size,
                  src + (static_cast<size_t>(py) * w + px) * size, static_cast<size_t>(size));
    }
  }
}

const std::vector<uint8_t>& image_mask(image_rec* img, int quarter) {
  // Made at the first collision test: most images never take part in one.
  image_settle(img);
  std::vector<uint8_t>& upright = img->mask[0];
  if (upright.empty() && img->w > 0 && img->h > 0) {
    upright.resize(static_cast<size_t>(img->w) * img->h);
    for (size_t i = 0; i < upright.size(); ++i) upright[i] = img->rgba[i * 4 + 3] > 0;
  }
  std::vector<uint8_t>& m = img->mask[quarter & 3];
  if (m.empty() && !upright.empty()) {
    m.resize(img->mask[0].size());
    turn_cells(img->mask[0].data(), img->w, img->h, 1, quarter, m.data());
  }
  return m;
}

// Where the pixel at (tx, ty) of the image turned by q comes from: the inverse of
// turn_cells' mapping, as a step through the upright pixels.
struct turn_walk {
  size_t start;      // upright index of turned (0, ty)
  ptrdiff_t step;    // upright index change per turned x
};
static turn_walk turned_row(const image_rec* img, int q, int ty) {
  const ptrdiff_t w = img->w, h = img->h;
  switch (q & 3) {
    case 0: return {static_cast<size_t>(ty * w), 1};
    case 1: return {static_cast<size_t>((h - 1) * w + ty), -w};          // (px, py) = (ty, h-1-tx)
    case 2: return {static_cast<size_t>((h - 1 - ty) * w + (w - 1)), -1};  // (w-1-tx, h-1-ty)
    default: return {static_cast<size_t>(w - 1 - ty), w};                // (w-1-ty, tx)
  }
}

// Bytes R, G, B, A read as one little-endian word hold A << 24 | B << 16 | G << 8 | R:
// red and blue change places.
static uint32_t argb_of(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
}

void image_turned_argb(const image_rec* img, int quarter, std::vector<uint32_t>& out) {
  const int tw = (quarter & 1) ? img->h : img->w;
  const int th = (quarter & 1) ? img->w : img->h;
  out.resize(static_cast<size_t>(tw) * th);
  for (int ty = 0; ty < th; ++ty) {
    const turn_walk walk = turned_row(img, quarter, ty);
    const uint8_t* from = img->rgba.data() + walk.start * 4;
    const ptrdiff_t step = walk.step * 4;
    uint32_t* row = out.data() + static_cast<size_t>(ty) * tw;
    if (step == 4) {  // upright rows: a straight loop the compiler runs many at a time
      for (int tx = 0; tx < tw; ++tx) row[tx] = argb_of(from + 4 * tx);
    } else {
      for (int tx = 0; tx < tw; ++tx) row[tx] = argb_of(from + step * tx);
    }
  }
}

// Made straight from the upright pixels: each turned row's ends found by their alpha
// bytes, the stream sized from them at once, and only the span between them turned and
// kept. (Every jigsaw's start pays for this: a piece is made on its first draw.)
const soft_turn_type& image_soft_turn(image_rec* img, int quarter, bool premultiplied) {
  soft_turn_type& t = img->soft[quarter & 3];
  if ((t.made && t.premultiplied == premultiplied) || img->w <= 0 || img->h <= 0) return t;
  t.made = true;
  t.premultiplied = premultiplied;
  const int tw = (quarter & 1) ? img->h : img->w;
  const int th = (quarter & 1) ? img->w : img->h;
  std::vector<int> first(static_cast<size_t>(th)), last(static_cast<size_t>(th));
  size_t size = 0;
  t.top = th, t.bottom = 0;
  for (int ty = 0; ty < th; ++ty) {
    const turn_walk walk = turned_row(img, quarter, ty);
    const uint8_t* alpha = img->rgba.data() + walk.start * 4 + 3;
    const ptrdiff_t step = walk.step * 4;
    int a = 0, b = tw - 1;
    while (a < tw && alpha[step * a] == 0) ++a;
    while (b > a && alpha[step * b] == 0) --b;
    first[ty] = a, last[ty] = b;
    size += 2 + static_cast<size_t>(a < tw ? b + 1 - a : 0);
    if (a < tw) t.top = std::min(t.top, ty), t.bottom = ty + 1;
  }
  if (t.top >= t.bottom) t.top = t.bottom = 0;
  size -= 2 * static_cast<size_t>(th - (t.bottom - t.top));  // the empty rows left out
  t.rows.resize(size);
  uint32_t* out = t.rows.data();
  for (int ty = t.top; ty < t.bottom; ++ty) {
    const int a = first[ty], b = last[ty];
    if (a == tw) {
      out[0] = out[1] = 0;
      out += 2;
      continue;
    }
    const turn_walk walk = turned_row(img, quarter, ty);
    const uint8_t* from = img->rgba.data() + (walk.start + a * walk.step) * 4;
    const ptrdiff_t step = walk.step * 4;
    const int len = b + 1 - a;
    uint32_t* to = out + 2;
    if (step == 4) {  // upright rows: a straight loop the compiler runs many at a time
      for (int i = 0; i < len; ++i) to[i] = argb_of(from + 4 * i);
    } else {
      for (int i = 0; i < len; ++i) to[i] = argb_of(from + step * i);
    }
    // The longest opaque stretch.
    int best_at = 0, best_len = 0, run = 0;
    for (int i = 0; i < len; ++i) {
      run = to[i] >> 24 == 255 ? run + 1 : 0;
      if (run > best_len) best_len = run, best_at = i + 1 - run;
    }
    if (premultiplied)
      for (int i = 0; i < len; ++i) {
        const uint32_t p = to[i], alpha = p >> 24;
        if (alpha != 0 && alpha != 255)
          to[i] = (p & 0xff000000u) | ((p >> 16 & 0xff) * alpha >> 8) << 16 |
                  ((p >> 8 & 0xff) * alpha >> 8) << 8 | ((p & 0xff) * alpha >> 8);
      }
    const uint32_t lead = static_cast<uint32_t>(best_at);
    const uint32_t trail = static_cast<uint32_t>(len - best_at - best_len);
    out[0] = static_cast<uint32_t>(a) | static_cast<uint32_t>(len) << 16;
    out[1] = lead | trail << 16;
    out += 2 + len;
  }
  return t;
}

SDL_Texture* image_texture(image_rec* img, int quarter) {
  quarter &= 3;
  if (img->tex[quarter] && img->tex_generation[quarter] == g_platform.generation)
    return img->tex[quarter];
  img->tex[quarter] = nullptr;
  if (!g_platform.renderer || img->w <= 0 || img->h <= 0) return nullptr;
  const int tw = (quarter & 1) ? img->h : img->w;
  const int th = (quarter & 1) ? img->w : img->h;
  // ARGB8888 is the back buffer's own format in both backends, so the software
  // renderer blits without converting each pixel on every draw.
  SDL_Texture* t = SDL_CreateTexture(g_platform.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STATIC, tw, th);
  if (!t) return nullptr;
  std::vector<uint32_t> argb;
  image_turned_argb(img, quarter, argb);
  SDL_UpdateTexture(t, nullptr, argb.data(), tw * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, (img->flags & IMG_FILTERED) ? SDL_ScaleModeLinear
                                                         : SDL_ScaleModeNearest);
  img->tex[quarter] = t;
  img->tex_generation[quarter] = g_platform.generation;
  return t;
}

static bool set_why(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// A BMP header's width and height, read before SDL allocates anything for them: a
// header saved as a picture can claim 20000 x 20000 in a few bytes.
static bool bmp_size_ok(const std::string& bytes) {
  if (bytes.size() < 26) return false;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  const uint32_t header = u32(14);
  int64_t w, h;
  if (header == 12) {  // the old core header: 16-bit sizes
    w = static_cast<uint16_t>(u32(18) & 0xffff);
    h = static_cast<uint16_t>(u32(18) >> 16);
  } else {
    w = static_cast<int32_t>(u32(18));
    h = static_cast<int32_t>(u32(22));  // negative: rows stored top-down
  }
  if (h < 0) h = -h;
  return w > 0 && h > 0 && w <= max_side && h <= max_side;
}

// Whether a BMP holds the rows its header claims. SDL decodes one that ends early as
// if the rest were there: 31 bytes made a 1792 x 7424 picture, 53 MB of pixels from
// nothing. Run-length coded ones (compression 1 and 2) rightly hold fewer bytes than
// pixels, but a run covers at most 255 pixels in 2 bytes: one that claims more than
// 256 pixels a byte (room for rows ended early) is made up, not coded.
static bool bmp_rows_held(const std::string& bytes) {
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const uint32_t header = u32(14);
  uint64_t w, h, bits;
  if (header == 12) {
    w = u16(18);
    h = u16(20);
    bits = u16(24);
  } else {
    if (bytes.size() < 34) return false;
    w = u32(18);
    h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(u32(22)))));
    bits = u16(28);
    const uint32_t compression = u32(30);
    if (compression == 1 || compression == 2) return w * h <= 256 * uint64_t{bytes.size()};
  }
  const uint64_t row = (w * bits + 31) / 32 * 4;  // rows are padded to 4 bytes
  return u32(10) + row * h <= bytes.size();  // the rows start where the header says
}

static bool bmp_decode(const std::string& bytes, const std::string& path, pixmap_type& out,
                       std::string* why) {
  if (!bmp_size_ok(bytes)) return set_why(why, path + ": image size out of range");
  if (!bmp_rows_held(bytes)) return set_why(why, path + ": the file is shorter than its pixels");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
  if (!s) return set_why(why, path + ": " + SDL_GetError());
  if (s->w <= 0 || s->h <= 0 || s->w > max_side || s->h > max_side) {
    SDL_FreeSurface(s);
    return set_why(why, path + ": image size out of range");
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!c) return set_why(why, path + ": " + SDL_GetError());
  out.w = c->w;
  out.h = c->h;
  out.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
  SDL_LockSurface(c);
  for (int y = 0; y < c->h; ++y)
    std::memcpy(out.rgba.data() + static_cast<size_t>(y) * c->w * 4,
                static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  // BMPs without an alpha channel come back with alpha 0 from some writers; a BMP is
  // opaque unless it really carries alpha (32-bit with a mask), which none of ours do.
  bool any_alpha = false;
  for (size_t i = 3; i < out.rgba.size(); i += 4) any_alpha |= out.rgba[i] != 0;
  if (!any_alpha)
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool pixmap_load(const std::string& path, pixmap_type& out, std::string* why) {
  // Read once and decoded from memory: what was checked is what gets decoded.
  std::string bytes;
  if (!read_file(path, bytes, max_image_bytes)) return set_why(why, path + ": can't open the file");
  return pixmap_decode(bytes, path, out, why);
}

bool pixmap_decode(const std::string& bytes, const std::string& path, pixmap_type& out,
                   std::string* why) {
  static const unsigned char png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), png_sig, 8) == 0)
    return png_decode(bytes, path, out, why);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return bmp_decode(bytes, path, out, why);
  return set_why(why, path + ": not a PNG or BMP file");
}

bool image_file_size(const std::string& path, int& w, int& h) {
  w = h = 0;
  std::string head;
  if (!read_file_head(path, head, 26, max_image_bytes)) return false;
  return image_head_size(head, w, h);
}

bool image_head_size(const std::string& head, int& w, int& h) {
  w = h = 0;
  auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(head[at])); };
  static const unsigned char png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (head.size() >= 24 && std::memcmp(head.data(), png_sig, 8) == 0 &&
      std::memcmp(head.data() + 12, "IHDR", 4) == 0) {
    // The header chunk comes first, and libpng takes its sizes as they stand.
    auto be32 = [&](size_t at) {
      return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    };
    const uint32_t pw = be32(16), ph = be32(20);
    if (pw == 0 || ph == 0 || pw > INT32_MAX || ph > INT32_MAX) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
  }
  if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M') {
    auto le32 = [&](size_t at) {
      return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    };
    int64_t bw, bh;
    if (le32(14) == 12) {  // the old core header: 16-bit sizes
      bw = le32(18) & 0xffff;
      bh = le32(18) >> 16;
    } else {
      bw = static_cast<int32_t>(le32(18));
      bh = static_cast<int32_t>(le32(22));
    }
    if (bh < 0) bh = -bh;
    if (bw <= 0 || bh <= 0 || bw > INT32_MAX || bh > INT32_MAX) return false;
    w = static_cast<int>(bw);
    h = static_cast<int>(bh);
    return true;
  }
  return false;
}

image image_from_pixmap(const pixmap_type& pm, int flags) {
  if (pm.w <= 0 || pm.h <= 0 || pm.rgba.size() < static_cast<size_t>(pm.w) * pm.h * 4)
    return nullptr;
  std::vector<uint8_t> copy(pm.rgba.begin(), pm.rgba.begin() + static_cast<ptrdiff_t>(pm.w) * pm.h * 4);
  return image_new(pm.w, pm.h, std::move(copy), flags);
}

image image_from_pixmap(pixmap_type&& pm, int flags) {
  if (pm.w <= 0 || pm.h <= 0 || pm.rgba.size() < static_cast<size_t>(pm.w) * pm.h * 4)
    return nullptr;
  image img = image_new(pm.w, pm.h, std::move(pm.rgba), flags);
  pm = pixmap_type{};
  return img;
}

image load_image(const std::string& path, int flags) {
  if (flags & IMG_LATER) {
    std::string bytes;
    int w, h;
    if (!read_file(path, bytes, max_image_bytes) || !image_head_size(bytes, w, h)) return nullptr;
    if (png_intact(bytes)) {
      if (w > max_side || h > max_side) return nullptr;
      image img = image_new(0, 0, {}, flags);
      img->w = w;
      img->h = h;
      img->later = std::move(bytes);
      img->later_pending = true;
      return img;
    }
    // Not a PNG (a BMP is decoded now), or a damaged one, refused as decoding would.
    pixmap_type pm;
    if (!pixmap_decode(bytes, path, pm)) return nullptr;
    return image_new(pm.w, pm.h, std::move(pm.rgba), flags);
  }
  pixmap_type pm;
  if (!pixmap_load(path, pm)) return nullptr;
  return image_new(pm.w, pm.h, std::move(pm.rgba), flags);
}

void image_release(image_rec* img) {
  for (int q = 0; q < 4; ++q)
    if (img->tex[q] && img->tex_generation[q] == g_platform.generation)
      SDL_DestroyTexture(img->tex[q]);
  {
    const std::lock_guard<std::mutex> hold(g_images_lock);
    g_images.erase(img);
  }
  delete img;
}

void free_image(image img) {
  if (!img) return;
  draw_forget(img, false);
  image_release(img);
}

void free_images(std::vector<image>& imgs) {
  imgs.erase(std::remove(imgs.begin(), imgs.end(), nullptr), imgs.end());
  std::sort(imgs.begin(), imgs.end());
  draw_forget_all(imgs);
  for (image img : imgs) image_release(img);
  imgs.clear();
}

void images_quit() {
  std::vector<image> all;
  {
    const std::lock_guard<std::mutex> hold(g_images_lock);
    all.assign(g_images.begin(), g_images.end());
  }
  free_images(all);
}

int image_width(image img) { return img ? img->w : 0; }
int image_height(image img) { return img ? img->h : 0; }

void image_handle(image img, int x, int y) {
  if (!img) return;
  img->hx = x;
  img->hy = y;
}

void image_mid_handle(image img) {
  if (img) image_handle(img, img->w / 2, img->h / 2);
}

pixmap_type grab_pixmap(int x, int y, int w, int h) {
  pixmap_type pm;
  if (w <= 0 || h <= 0) return pm;
  pm.w = w;
  pm.h = h;
  pm.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // Outside the display the grab is black, as an empty back buffer would be.
  for (size_t i = 3; i < pm.rgba.size(); i += 4) pm.rgba[i] = 255;
  platform_flush();
  if (!g_platform.renderer) return pm;
  SDL_Rect want{x, y, w, h};
  SDL_Rect screen{0, 0, g_platform.w, g_platform.h};
  SDL_Rect part;
  if (!SDL_IntersectRect(&want, &screen, &part)) return pm;
  std::vector<uint8_t> buf(static_cast<size_t>(part.w) * part.h * 4);
  if (SDL_RenderReadPixels(g_platform.renderer, &part, SDL_PIXELFORMAT_ABGR8888, buf.data(),
                           part.w * 4) != 0)
    return pm;
  for (int row = 0; row < part.h; ++row) {
    uint8_t* dst = pm.rgba.data() +
                   (static_cast<size_t>(part.y - y + row) * w + (part.x - x)) * 4;
    std::memcpy(dst, buf.data() + static_cast<size_t>(row) * part.w * 4,
                static_cast<size_t>(part.w) * 4);
  }
  // The back buffer is opaque; whatever alpha the blends left in it means nothing.
  for (size_t i = 3; i < pm.rgba.size(); i += 4) pm.rgba[i] = 255;
  return pm;
}

image grab_image(int x, int y, int w, int h, int flags) {
  pixmap_type pm = grab_pixmap(x, y, w, h);
  if (pm.w <= 0) return nullptr;
  return image_new(pm.w, pm.h, std::move(pm.rgba), flags);
}

}  // namespace qv
