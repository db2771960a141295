// Labels rendered with FreeType from the data folder's own fonts, anti-aliased and
// composited onto the canvas.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "art.h"

// The FreeType library and both faces are shared by every function below. fonts_open must succeed
// before any label is measured or drawn. fonts_close releases whichever handles are set and resets
// them to null, so calling it twice does nothing.
static FT_Library g_ft = nullptr;
static FT_Face g_sans = nullptr;
static FT_Face g_mono = nullptr;

// On failure `why` names the step that failed and false is returned. A face opened before the
// failure stays open until fonts_close frees it.
bool fonts_open(const std::string& dir, std::string& why) {
  if (FT_Init_FreeType(&g_ft) != 0) {
    why = "FreeType would not start";
    return false;
  }
  // Both font file names are fixed; only the folder changes.
  std::string sans = dir + "/Tahoma.ttf", mono = dir + "/courbi.ttf";
  if (FT_New_Face(g_ft, sans.c_str(), 0, &g_sans) != 0) {
    why = "can't read the font " + sans;
    return false;
  }
  if (FT_New_Face(g_ft, mono.c_str(), 0, &g_mono) != 0) {
    why = "can't read the font " + mono;
    return false;
  }
  return true;
}

void fonts_close() {
  if (g_sans) FT_Done_Face(g_sans);
  if (g_mono) FT_Done_Face(g_mono);
  if (g_ft) FT_Done_FreeType(g_ft);
  g_sans = g_mono = nullptr;
  g_ft = nullptr;
}

// Code points from UTF-8; a broken sequence yields U+FFFD and moves on one byte.
static std::vector<uint32_t> decode_utf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx takes none,
    // 110xxxxx one, 1110xxxx two and 11110xxx three. Anything else, including a stray 10xxxxxx,
    // gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence whose continuation bytes would run past the end of the string counts as broken
    // too.
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: 0x1f for two-byte sequences, 0x0f for three and
    // 0x07 for four. Example: C3 A9 gives 0xC3 & 0x1f = 3, then (3 << 6) | (0xA9 & 0x3f) = 0xE9.
    uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// The pixel size is set on the shared face at every call, so each measure or draw uses the style's
// own size even when styles alternate. A width of 0 means the same as the height.
static FT_Face face_for(const text_style_type& st) {
  FT_Face f = st.face == face_kind::mono ? g_mono : g_sans;
  FT_Set_Pixel_Sizes(f, 0, st.px);
  return f;
}

// Loads one glyph into the face's slot as a coverage bitmap; the pen advance in 26.6
// units comes back through advance (emboldening widens it by the stroke).
static bool load_glyph(FT_Face f, const text_style_type& st, uint32_t cp, long& advance) {
  // A character the face lacks gets index 0, the face's missing-glyph shape, which still loads and
  // advances.
  FT_UInt index = FT_Get_Char_Index(f, cp);
  // Embedded bitmaps are skipped so that every glyph comes as an outline that can be emboldened.
  // Light hinting adjusts only vertically.
  if (FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  // st.bold is in pixels, and times 64 it is in 26.6 units. Example: bold 0.5 gives 32, half a
  // pixel.
  long strength = std::lround(st.bold * 64);
  if (strength > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&slot->outline, strength);
    // Emboldening widens the outline to the right. Shifting it back by half the strength keeps the
    // thicker glyph centred on its old position.
    FT_Outline_Translate(&slot->outline, -strength / 2, 0);
  }
  // The advance grows by the whole strength, so emboldened neighbours keep their gap.
  advance = slot->advance.x + strength;
  // Rendering puts the coverage bitmap into the slot. Callers must read f->glyph->bitmap before
  // the next load overwrites it.
  return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
}

static long kerning(FT_Face f, uint32_t prev, uint32_t cp) {
  // A prev of 0 marks the first character, which has no left neighbour to kern against.
  if (!prev || !FT_HAS_KERNING(f)) return 0;
  FT_Vector k;
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, prev), FT_Get_Char_Index(f, cp), FT_KERNING_DEFAULT,
                     &k) != 0)
    return 0;
  return k.x;
}

// Uses the same kerning and advances as draw_label, summed in 26.6 and rounded once at the end.
// Example: a pen of 1000 gives (1000 + 32) / 64 = 16 pixels.
int label_width(const text_style_type& st, const std::string& text) {
  FT_Face f = face_for(st);
  long pen = 0;
  uint32_t prev = 0;
  for (uint32_t cp : decode_utf8(text)) {
    long adv = 0;
    pen += kerning(f, prev, cp);
    if (load_glyph(f, st, cp, adv)) pen += adv;
    prev = cp;
  }
  return static_cast<int>((pen + 32) / 64);
}

// The rows of the rendered 'H' serve as cap height. If it can't load, the fallback is three
// quarters of the pixel size, e.g. 16 px gives 12.
int cap_height(const text_style_type& st) {
  FT_Face f = face_for(st);
  long adv = 0;
  if (!load_glyph(f, st, 'H', adv)) return st.px * 3 / 4;
  return static_cast<int>(f->glyph->bitmap.rows);
}

void draw_label(canvas_type& cv, const text_style_type& st, const std::string& text, float x,
                float y) {
  FT_Face f = face_for(st);
  // The pen stays in 26.6 units, so fractional advances add up without drift. Only each glyph's
  // own left edge is rounded to a pixel.
  long pen = std::lround(x * 64);
  // y is the baseline, not the top of the text.
  int base = static_cast<int>(std::lround(y));
  uint32_t prev = 0;
  for (uint32_t cp : decode_utf8(text)) {
    long adv = 0;
    pen += kerning(f, prev, cp);
    // prev is updated before the load. A glyph that fails still kerns the next one, but it adds no
    // advance.
    prev = cp;
    if (!load_glyph(f, st, cp, adv)) continue;
    const FT_Bitmap& bm = f->glyph->bitmap;
    // bitmap_left and bitmap_top place the bitmap relative to the pen and the baseline. bitmap_top
    // counts upward, so it is subtracted from the baseline row.
    int gx = static_cast<int>((pen + 32) / 64) + f->glyph->bitmap_left;
    int gy = base - f->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      for (unsigned c = 0; c < bm.width; ++c) {
        // Rows start every pitch bytes, which can exceed the width. Coverage 0..255 becomes
        // opacity 0..1, and fully transparent pixels are skipped.
        unsigned char v = bm.buffer[r * bm.pitch + c];
        if (v) blend_pixel(cv, gx + static_cast<int>(c), gy + static_cast<int>(r), st.colour, v / 255.0f);
      }
    }
    pen += adv;
  }
}

void draw_label_centred(canvas_type& cv, const text_style_type& st, const std::string& text,
                        float cx, float cy) {
  float w = static_cast<float>(label_width(st, text));
  float h = static_cast<float>(cap_height(st));
  // Example: width 40, cap height 12, centre (100, 50) gives x 80 and baseline 56. The capitals
  // sit centred and descenders hang below.
  draw_label(cv, st, text, std::round(cx - w / 2), std::round(cy + h / 2));
}
