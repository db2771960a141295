// The help overlay: over each of five screens, a picture of that screen's commands
// whose rows are hotspots. The row under the pointer is framed; a click on a row runs
// the row's command on the screen below, as its key would.
#include <string>

#include "boxes/boxes.h"
#include "core/tr.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "ui/ui.h"

namespace qv {

image ghelp[5];

namespace {

// Sheets whose picture could not be loaded and which show the plain panel instead.
bool gplain_sheet[5];

// ---------------------------------------------------------------- geometry

struct spot_type {
  int left, top;
};

// Top-left corner of the help picture as centre_draw places it.
spot_type sheet_origin(int k) {
  const image img = help_image(k);
  return {(screen_w() - image_width(img)) / 2, (screen_h() - image_height(img)) / 2};
}

// Row i (from 1) of sheet k, on the screen.
spot_type hotspot(int k, int i) {
  const help_sheet_type& s = ghelp_sheet[k];
  const spot_type o = sheet_origin(k);
  const bool first = i <= s.in_col1;
  const int row = first ? i - 1 : i - s.in_col1 - 1;
  return {o.left + (first ? help_col1_x : help_col2_x), o.top + s.first_top + help_row_h * row};
}

// Rows are tested from the first: the line two rows share belongs to the upper one.
int hotspot_at(int k, int px, int py) {
  for (int i = 1; i <= ghelp_sheet[k].n; ++i) {
    const spot_type h = hotspot(k, i);
    if (h.left <= px && px <= h.left + help_row_w && h.top <= py && py <= h.top + help_row_h)
      return i;
  }
  return 0;
}

// ---------------------------------------------------------------- drawing

// The screen the help lies over, as that screen draws itself.
void draw_below(int k) {
  switch (k) {
    case 0: display(); break;
    case 1: box_display(); break;
    case 2: load_display(); break;
    case 3: new_display(game_state::new1); break;
    case 4: new_display(game_state::delete1); break;
    default: break;
  }
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  if (k == 0 && gswatch_visible && gswatch_img) draw_image(gswatch_img, gswatch_x, gswatch_y);
  if (k <= 1 && gpic_visible && gpic_img) draw_image(gpic_img, gpic_x, gpic_y);
}

// A plain light panel with a dark border and a faint outline round every row: the
// stand-in for a help picture that could not be loaded. Its rows are written on it
// each frame in the game's font.
image plain_panel(const help_sheet_type& s) {
  pixmap_type pm;
  pm.w = help_sheet_w;
  pm.h = help_sheet_h(s);
  pm.rgba.resize(static_cast<size_t>(pm.w) * pm.h * 4);
  auto paint = [&](int x, int y, uint8_t v) {
    uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
  };
  for (int y = 0; y < pm.h; ++y)
    for (int x = 0; x < pm.w; ++x) {
      const bool border = x < 3 || y < 3 || x >= pm.w - 3 || y >= pm.h - 3;
      paint(x, y, border ? 60 : 236);
    }
  for (int i = 0; i < s.n; ++i) {
    const bool first = i < s.in_col1;
    const int left = first ? help_col1_x : help_col2_x;
    const int top = s.first_top + help_row_h * (first ? i : i - s.in_col1);
    for (int x = left + 2; x < left + help_row_w - 2; ++x) {
      paint(x, top + 1, 200);
      paint(x, top + help_row_h - 1, 200);
    }
    for (int y = top + 1; y < top + help_row_h; ++y) {
      paint(left + 2, y, 200);
      paint(left + help_row_w - 3, y, 200);
    }
  }
  return image_from_pixmap(pm, IMG_PLAIN);
}

void write_plain_rows(int k) {
  const help_sheet_type& s = ghelp_sheet[k];
  set_blend(blend_mode::alpha);
  set_alpha(1);
  set_color(24, 24, 24);
  // The rows are written in the game's font; a sheet with a row too long for it at
  // that size writes all its rows in the smaller one, so the list stays even.
  const int room = help_row_w - 58;
  set_font(gfont1);
  font words = gfont1;
  for (int i = 0; i < s.n; ++i)
    if (text_width(_(s.rows[i].text)) > room) words = gfont2;
  for (int i = 1; i <= s.n; ++i) {
    const help_row_type& row = s.rows[i - 1];
    const spot_type h = hotspot(k, i);
    const std::string key = help_key_name(row.letter);
    set_font(gfont1);
    text(key, h.left + 24, h.top + help_row_h / 2, 1, 1);
    set_font(words);
    text(_(row.text), h.left + 52, h.top + help_row_h / 2, 0, 1);
  }
  set_font(gfont1);
  const spot_type o = sheet_origin(k);
  text(_(s.title), o.left + 22, o.top + help_sheet_h(s) - help_footer_h / 2, 0, 1);
  set_color(255, 255, 255);
}

}  // namespace

int help_sheet_of(game_state s) {
  for (int k = 0; k < 5; ++k)
    if (s == ghelp_sheet[k].state) return k;
  return -1;
}

image help_image(int k) {
  if (k < 0 || k > 4) return nullptr;
  if (!ghelp[k]) {
    ghelp[k] = load_image(language_file(ghelp_sheet[k].file), IMG_PLAIN);
    gplain_sheet[k] = !ghelp[k];
    if (gplain_sheet[k]) ghelp[k] = plain_panel(ghelp_sheet[k]);
  }
  return ghelp[k];
}

int help_hotspot() {
  const int k = help_sheet_of(gstate1);
  if (k < 0) return 0;
  int px, py;
  mouse_position(px, py);
  return hotspot_at(k, px, py);
}

void box(int x, int y, int w, int h, int t) {
  draw_rect(x, y, w, t);
  draw_rect(x, y, t, h);
  draw_rect(x, y + h - t, w, t);
  draw_rect(x + w - t, y, t, h);
}

char help() {
  const int k = help_sheet_of(gstate1);
  if (k < 0) return 0;  // help over a screen that has none: nothing to show or click
  const image img = help_image(k);
  draw_below(k);
  centre_draw(img, 1);
  if (gplain_sheet[k]) write_plain_rows(k);

  // While a pop-up shows, the pointer and the click are the pop-up's.
  if (!gpop.empty()) return 0;
  const int i = help_hotspot();
  if (i > 0) {
    const spot_type h = hotspot(k, i);
    set_blend(blend_mode::alpha);
    set_alpha(1);
    set_color(0, 255, 0);
    box(h.left - 5, h.top - 5, 307, 34, 3);
    set_color(255, 255, 255);
  }
  if (!gleft_click || i == 0) return 0;
  gleft_click = 0;
  return ghelp_sheet[k].rows[i - 1].letter;
}

void help_reset() {
  for (image& h : ghelp) h = nullptr;
  for (bool& p : gplain_sheet) p = false;
  prefer_screen_reset();
  popups_reset();
}

}  // namespace qv
