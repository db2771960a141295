// Text: TrueType through SDL2_ttf, anti-aliased. Each distinct text is rendered once in
// white and kept as an image; drawing tints it with the current colour, so the game's
// per-frame texts (piece numbers, messages) cost one copy each.
#include <SDL_ttf.h>

#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/internal.h"

namespace qv {

struct font_rec {
  TTF_Font* f = nullptr;
  // The font file's bytes: FreeType reads glyphs from them as texts need them, so they
  // live as long as f.
  std::string bytes;
  std::unordered_map<std::string, image_rec*> cache;
  // Measured sizes: the game lays out the same texts every pass, and measuring shapes
  // the text anew each time (most of what a pass at rest cost).
  std::unordered_map<std::string, std::pair<int, int>> sizes;
};

static std::vector<font_rec*> g_fonts;  // every font opened, closed at platform_quit
static font_rec* g_font = nullptr;      // selected; nullptr: the default font
static font_rec* g_default_font = nullptr;
static bool g_default_tried = false;
static size_t g_cached = 0;
// Enough for every text on any screen of the game; a game that keeps making new texts
// (a clock, a counter) must not grow memory without end.
static const size_t max_cached = 2048;

// Read whole through read_file like every file from outside: a FIFO or a device where
// a font should be is a missing font (the default font stands in), not a start that
// hangs. Fonts that cover many scripts run to 10-20 MB; ours are under 1 MB.
static const size_t max_font_bytes = 32 << 20;

font load_font(const std::string& path, int pixels) {
  if (!g_platform.up || pixels <= 0) return nullptr;
  font_rec* rec = new font_rec;
  if (!read_file(path, rec->bytes, max_font_bytes)) {
    delete rec;
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(rec->bytes.data(), static_cast<int>(rec->bytes.size()));
  rec->f = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
  if (!rec->f) {
    delete rec;
    return nullptr;
  }
  g_fonts.push_back(rec);
  return rec;
}

void set_font(font f) { g_font = f; }
font get_font() { return g_font; }

// The font text is drawn in: the selected one, else the default, which is needed for the
// very first message, before the game has loaded its own fonts.
static font_rec* active_font() {
  if (g_font) return g_font;
  if (!g_default_tried) {
    g_default_tried = true;
    g_default_font = load_font(platform_data_dir() + "fonts/Tahoma.ttf", 16);
    if (!g_default_font)
      g_default_font = load_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
  }
  return g_default_font;
}


void text_flush_cache_if_full() {
  if (g_cached < max_cached) return;
  draw_forget(nullptr, true);
  for (font_rec* f : g_fonts) {
    for (auto& [text, img] : f->cache)
      if (img) image_release(img);
    f->cache.clear();
    f->sizes.clear();
  }
  g_cached = 0;
}

static image_rec* text_image(font_rec* f, const std::string& t) {
  auto it = f->cache.find(t);
  if (it != f->cache.end()) return it->second;
  text_flush_cache_if_full();
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(f->f, t.c_str(), white);
  image_rec* img = nullptr;
  if (s) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (c && c->w > 0 && c->h > 0) {
      std::vector<uint8_t> rgba(static_cast<size_t>(c->w) * c->h * 4);
      SDL_LockSurface(c);
      for (int y = 0; y < c->h; ++y)
        std::memcpy(rgba.data() + static_cast<size_t>(y) * c->w * 4,
                    static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                    static_cast<size_t>(c->w) * 4);
      SDL_UnlockSurface(c);
      img = image_new(c->w, c->h, std::move(rgba), IMG_FILTERED);
      img->text = true;
    }
    if (c) SDL_FreeSurface(c);
  }
  // A text that renders to nothing is remembered too, so it is not retried every frame.
  f->cache.emplace(t, img);
  ++g_cached;
  return img;
}

void draw_text(const std::string& t, int x, int y) {
  font_rec* f = active_font();
  if (!f || t.empty()) return;
  draw_record_image(text_image(f, t), x, y, true);
}

static std::pair<int, int> text_size(const std::string& t) {
  font_rec* f = active_font();
  if (!f) return {0, 0};
  auto it = f->sizes.find(t);
  if (it != f->sizes.end()) return it->second;
  // Bounded like the images: the count includes measured texts.
  text_flush_cache_if_full();
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f->f, t.c_str(), &w, &h) != 0) w = h = 0;
  f->sizes.emplace(t, std::pair{w, h});
  ++g_cached;
  return {w, h};
}

int text_width(const std::string& t) { return text_size(t).first; }
int text_height(const std::string& t) { return text_size(t).second; }

void text_quit() {
  for (font_rec* f : g_fonts) {
    // The cached texts' images were freed with every other image (images_quit).
    TTF_CloseFont(f->f);
    delete f;
  }
  g_fonts.clear();
  g_font = nullptr;
  g_default_font = nullptr;
  g_default_tried = false;
  g_cached = 0;
}

}  // namespace qv
