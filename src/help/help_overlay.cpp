// The help overlay: over each of five screens, a picture of that screen's commands
// whose rows are hotspots. The row under the pointer is framed; a click on a row runs
// the row's command on the screen below, as its key would.
#include <string>

#include "boxes/boxes.h"
#include "help/help.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"
#include "table/table.h"

namespace {

// Sheets whose picture could not be loaded and which show the plain panel instead.
bool gplain_sheet[5];

// ---------------------------------------------------------------- the commands

struct action_type {
  char letter;
  void (*run)();
};

void open_pop(const char* name) {
  gpop = name;
  gmov = 0;  // a carried piece is let go where it is, without joining
}

void pop_d() { open_pop("D"); }
void pop_q() { open_pop("Q"); }
void pop_r() { open_pop("R"); }
void pop_fetch() { open_pop("="); }
void pop_exit() { gpop = "X"; }
void close_help() { gstate = gstate1; }
void to_prefer() { gstate = "prefer"; }
void to_delete() { gstate = "delete1"; }
void to_load() { gstate = "load1"; }
void to_new() { gstate = "new1"; }
void to_table() { gstate = "jigsaw"; }
void picture_shown() {
  if (gpic_img) gpic_visible = 1 - gpic_visible;
}

void table_box_screen() {
  gstate = "box";
  ord_init();
  box_remove_gps();
}
void table_swatch() { gswatch_visible = 1 - gswatch_visible; }
void table_groups() {
  group_vis = 1 - group_vis;
  groups_vis();
}
void table_just() {
  just();
  gstate = "jigsaw";
}
void table_orphans() {
  gorphan_vis = 1 - gorphan_vis;
  orphan();
}
void table_save() {
  save1();
  gstate = "jigsaw";
}
// Tidies round the point where the pointer was when the help opened (gmx, gmy), not
// round the row that was clicked.
void table_tidy() { tidy(); }
void table_unrotate() {
  gunrotate_state = 1;
  gstate = "unrotate";
}
void table_window() { window(); }
template <int b>
void table_box_shown() {
  gbox_vis[b] = 1 - gbox_vis[b];
  boxes_visible();
}

const action_type table_actions[] = {
    {'A', all},           {'B', table_box_screen}, {'C', table_swatch},
    {'D', pop_d},         {'E', edge},             {'F', change_size},
    {'G', table_groups},  {'H', close_help},       {'I', to_prefer},
    {'J', table_just},    {'K', to_delete},        {'L', to_load},
    {'M', move},          {'N', to_new},           {'O', table_orphans},
    {'=', pop_fetch},     {'P', picture_shown},    {'Q', pop_q},
    {'R', pop_r},         {'S', table_save},       {'T', table_tidy},
    {'U', table_unrotate}, {'V', very},            {'W', table_window},
    {'Z', zap},           {'1', table_box_shown<1>}, {'2', table_box_shown<2>},
    {'3', table_box_shown<3>}, {'4', table_box_shown<4>}, {'5', table_box_shown<5>},
    {'-', pop_exit},
};

void box_lay_out() {
  ord_init();
  gstate = "box";
}
void box_save() {
  save1();
  gstate = "box";
}
void box_zap() {
  zap();
  gstate = "jigsaw";
}
template <int b>
void box_open() {
  gbox = b;
  box_remove_gps();
  gstate = "box";
}
void box_back() {
  box_visible();  // the current box's loose pieces come along to the table
  gstate = "jigsaw";
}

const action_type box_actions[] = {
    {'B', box_lay_out}, {'D', pop_d},       {'F', change_size},  {'H', close_help},
    {'I', to_prefer},   {'K', to_delete},   {'L', to_load},      {'M', colour_match},
    {'N', to_new},      {'P', picture_shown}, {'Q', pop_q},      {'S', box_save},
    {'Z', box_zap},     {'0', clear_box},   {'1', box_open<1>},  {'2', box_open<2>},
    {'3', box_open<3>}, {'4', box_open<4>}, {'5', box_open<5>},  {'-', box_back},
};

// The three browsers share most rows; a browser's S saves and stays.
const action_type load_actions[] = {
    {'D', pop_d}, {'F', change_size}, {'H', close_help}, {'K', to_delete},
    {'N', to_new}, {'Q', pop_q},      {'S', save1},      {'-', to_table},
};
const action_type new_actions[] = {
    {'D', pop_d}, {'F', change_size}, {'H', close_help}, {'K', to_delete},
    {'L', to_load}, {'Q', pop_q},     {'S', save1},      {'-', to_table},
};
void mark_page() { mark_all(1); }
void unmark_page() { mark_all(0); }
const action_type delete_actions[] = {
    {'A', mark_page}, {'D', pop_d}, {'F', change_size}, {'H', close_help},
    {'K', delete_k},  {'L', to_load}, {'N', to_new},    {'Q', pop_q},
    {'S', save1},     {'U', unmark_page}, {'-', to_table},
};

struct screen_actions_type {
  const action_type* actions;
  int n;
};
template <size_t N>
constexpr screen_actions_type actions_of(const action_type (&a)[N]) {
  return {a, static_cast<int>(N)};
}
// Index as ghelp_sheet.
const screen_actions_type gscreen_actions[5] = {
    actions_of(table_actions), actions_of(box_actions), actions_of(load_actions),
    actions_of(new_actions), actions_of(delete_actions)};

void run_letter(int k, char letter) {
  const screen_actions_type& s = gscreen_actions[k];
  for (int i = 0; i < s.n; ++i)
    if (s.actions[i].letter == letter) {
      s.actions[i].run();
      return;
    }
}

// ---------------------------------------------------------------- geometry

int sheet_of(const std::string& state) {
  for (int k = 0; k < 5; ++k)
    if (state == ghelp_sheet[k].state) return k;
  return -1;
}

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
    case 3: new_display("new1"); break;
    case 4: new_display("delete1"); break;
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
    if (text_width(s.rows[i].text) > room) words = gfont2;
  for (int i = 1; i <= s.n; ++i) {
    const help_row_type& row = s.rows[i - 1];
    const spot_type h = hotspot(k, i);
    const std::string key = row.letter == '-' ? "Esc" : std::string(1, row.letter);
    set_font(gfont1);
    text(key, h.left + 24, h.top + help_row_h / 2, 1, 1);
    set_font(words);
    text(row.text, h.left + 52, h.top + help_row_h / 2, 0, 1);
  }
  set_font(gfont1);
  const spot_type o = sheet_origin(k);
  text(s.title, o.left + 22, o.top + help_sheet_h(s) - help_footer_h / 2, 0, 1);
  set_color(255, 255, 255);
}

}  // namespace

image help_image(int k) {
  if (k < 0 || k > 4) return nullptr;
  if (!ghelp[k]) {
    ghelp[k] = load_image(gdata + ghelp_sheet[k].file, IMG_PLAIN);
    gplain_sheet[k] = !ghelp[k];
    if (gplain_sheet[k]) ghelp[k] = plain_panel(ghelp_sheet[k]);
  }
  return ghelp[k];
}

int help_hotspot() {
  const int k = sheet_of(gstate1);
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

void help() {
  const int k = sheet_of(gstate1);
  if (k < 0) return;  // help over a screen that has none: nothing to show or click
  const image img = help_image(k);
  draw_below(k);
  centre_draw(img, 1);
  if (gplain_sheet[k]) write_plain_rows(k);

  // While a pop-up shows, the pointer and the click are the pop-up's.
  if (!gpop.empty()) return;
  const int i = help_hotspot();
  if (i > 0) {
    const spot_type h = hotspot(k, i);
    set_blend(blend_mode::alpha);
    set_alpha(1);
    set_color(0, 255, 0);
    box(h.left - 5, h.top - 5, 307, 34, 3);
    set_color(255, 255, 255);
  }
  if (gleft_click && i > 0) {
    gleft_click = 0;
    run_letter(k, ghelp_sheet[k].rows[i - 1].letter);
  }
}

void help_reset() {
  for (bool& p : gplain_sheet) p = false;
  prefer_screen_reset();
}
