// The five help images. Every row is a hotspot the game tests by position alone:
// 302 x 29 pixels, column 1 at x 15, column 2 at x 327, rows every 29 pixels from the
// first row's top. Each row shows its key on a key cap and what the key does; the
// text stays inside its row with room to spare, so the game's hover frame (drawn just
// outside the row) never touches a neighbour's words.
#include <algorithm>
#include <string>

#include "art.h"

namespace {

constexpr int k_width = 644;  // column 2 ends at 629; 15 pixels of margin either side
constexpr int k_row_w = 302;
constexpr int k_row_h = 29;
constexpr int k_col1_x = 15;
constexpr int k_col2_x = 327;
constexpr int k_footer_h = 44;

struct help_row_type {
  char letter;
  const char* text;
};

struct help_sheet_type {
  const char* file;
  const char* title;
  int first_top;  // t0: top of the first row
  int in_col1;    // rows in column 1
  std::vector<help_row_type> rows;
};

}  // namespace

// What the key cap shows: "-" rows have no key of their own; Escape does the same
// thing on each of these screens, so the cap names Escape.
static std::string cap_text(char letter) {
  if (letter == '-') return "Esc";
  return std::string(1, letter);
}

static void draw_row(canvas_type& cv, int left, int top, int index, const help_row_type& row) {
  // Zebra stripes help the eye along a row; they stop short of the row's edges.
  rect_type band{left + 1.0f, top + 2.0f, left + k_row_w - 1.0f, top + k_row_h - 2.0f};
  rgba_type stripe = index % 2 ? rgb(255, 255, 255, 0.55f) : rgb(120, 96, 60, 0.07f);
  fill_sdf(cv, grow(band, 1), [=](float x, float y) { return sd_round_rect(x, y, band, 5); },
           flat(stripe));

  std::string cap = cap_text(row.letter);
  float cap_w = cap.size() > 1 ? 36.0f : 24.0f;
  rect_type key{left + 5.0f, top + 3.0f, left + 5.0f + cap_w, top + 26.0f};
  rect_type key_shadow{key.x0, key.y0 + 1.5f, key.x1, key.y1 + 1.5f};
  fill_sdf(cv, grow(key, 3),
           [=](float x, float y) { return sd_round_rect(x, y, key_shadow, 5); },
           flat(rgb(90, 70, 40, 0.25f)), 1.5f);
  fill_sdf(cv, grow(key, 1), [=](float x, float y) { return sd_round_rect(x, y, key, 5); },
           flat(rgb(168, 156, 138)));
  rect_type face = grow(key, -1);
  fill_sdf(cv, grow(key, 1), [=](float x, float y) { return sd_round_rect(x, y, face, 4); },
           vertical_gradient(face.y0, face.y1, rgb(255, 255, 255), rgb(226, 219, 205)));
  text_style_type key_style;
  key_style.px = cap.size() > 1 ? 12 : 14;
  key_style.bold = 0.8f;
  key_style.colour = g_ink;
  draw_label_centred(cv, key_style, cap, (key.x0 + key.x1) / 2, (key.y0 + key.y1) / 2);

  // The description, shrunk a size or two if a long one would run out of its row.
  text_style_type st;
  st.colour = g_ink;
  float text_x = key.x1 + 10;
  int room = static_cast<int>(left + k_row_w - 6 - text_x);
  for (st.px = 15; st.px > 11 && label_width(st, row.text) > room; --st.px) {
  }
  draw_label_centred(cv, st, row.text, text_x + label_width(st, row.text) / 2.0f,
                     top + k_row_h / 2.0f);
}

static bool make_sheet(const std::string& data, const help_sheet_type& s, std::string& why) {
  int col1_rows = s.in_col1;
  int col2_rows = static_cast<int>(s.rows.size()) - col1_rows;
  int rows_bottom = s.first_top + k_row_h * std::max(col1_rows, col2_rows);
  int h = rows_bottom + k_footer_h;
  canvas_type cv = canvas_make(k_width, h, g_panel_top);
  draw_panel(cv);
  for (size_t i = 0; i < s.rows.size(); ++i) {
    int n = static_cast<int>(i);
    bool first = n < col1_rows;
    int left = first ? k_col1_x : k_col2_x;
    int top = s.first_top + k_row_h * (first ? n : n - col1_rows);
    draw_row(cv, left, top, first ? n : n - col1_rows, s.rows[i]);
  }
  // Footer under both columns: a rule, the screen's name and how to use the rows.
  float rule_y = rows_bottom + 8.0f;
  rect_type rule{20, rule_y, k_width - 20.0f, rule_y + 1};
  fill_sdf(cv, grow(rule, 1), [=](float x, float y) { return sd_round_rect(x, y, rule, 0); },
           flat(rgb(150, 134, 110, 0.6f)));
  text_style_type title;
  title.px = 16;
  title.bold = 0.7f;
  title.colour = g_ink;
  float mid = (rule_y + 1 + h) / 2.0f;
  draw_label(cv, title, s.title, 22, mid + cap_height(title) / 2.0f);
  text_style_type hint;
  hint.px = 13;
  hint.colour = g_ink_soft;
  const char* how = "Click a row, or press its key";
  draw_label(cv, hint, how, k_width - 22.0f - label_width(hint, how),
             mid + cap_height(hint) / 2.0f);
  return save_png(cv, alpha_rule::plain, data + "images/" + s.file, why);
}

bool make_help(const std::string& data, std::string& why) {
  const help_row_type dealt_d = {'D', "Start the next unsaved jigsaw"};
  const help_row_type size_f = {'F', "Switch the screen size"};
  const help_row_type close_h = {'H', "Close this help"};
  const help_row_type kill_k = {'K', "Kill jigsaws from the library"};
  const help_row_type load_l = {'L', "Load a saved jigsaw"};
  const help_row_type new_n = {'N', "Choose a new jigsaw"};
  const help_row_type pick_q = {'Q', "Quick pick: a random jigsaw"};
  const help_row_type save_s = {'S', "Save the jigsaw"};
  const help_row_type back = {'-', "Back to the table"};

  const help_sheet_type sheets[] = {
      {"help0.png", "Help: the table", 12, 16,
       {{'A', "Show all pieces"},
        {'B', "Sort pieces into boxes"},
        {'C', "Show / hide the colour swatch"},
        dealt_d,
        {'E', "Show / hide the edge pieces"},
        size_f,
        {'G', "Show / hide the joined groups"},
        close_h,
        {'I', "Preferences"},
        {'J', "Push the edge pieces to the sides"},
        kill_k,
        load_l,
        {'M', "Put the first piece in its place"},
        new_n,
        {'O', "Show / hide the loose pieces"},
        {'=', "Fetch the jigsaw you saved last"},
        {'P', "Show / hide the picture"},
        pick_q,
        {'R', "Reload: scatter this jigsaw again"},
        save_s,
        {'T', "Tidy the loose pieces near here"},
        {'U', "Turn every piece upright"},
        {'V', "Restart nearly assembled"},
        {'W', "Window / full screen"},
        {'Z', "Hide all pieces"},
        {'1', "Show / hide the pieces of box 1"},
        {'2', "Show / hide the pieces of box 2"},
        {'3', "Show / hide the pieces of box 3"},
        {'4', "Show / hide the pieces of box 4"},
        {'5', "Show / hide the pieces of box 5"},
        {'-', "Exit"}}},
      {"help1.png", "Help: the box screen", 14, 10,
       {{'B', "Lay out the loose pieces again"},
        dealt_d,
        size_f,
        close_h,
        {'I', "Preferences"},
        kill_k,
        load_l,
        {'M', "File the pieces matching this box"},
        new_n,
        {'P', "Show / hide the picture"},
        pick_q,
        save_s,
        {'Z', "Hide all pieces, go to the table"},
        {'0', "Empty this box"},
        {'1', "Open box 1"},
        {'2', "Open box 2"},
        {'3', "Open box 3"},
        {'4', "Open box 4"},
        {'5', "Open box 5"},
        back}},
      {"help2.png", "Help: saved jigsaws", 16, 4,
       {dealt_d, size_f, close_h, kill_k, new_n, pick_q, save_s, back}},
      {"help3.png", "Help: the library", 16, 4,
       {dealt_d, size_f, close_h, kill_k, load_l, pick_q, save_s, back}},
      {"help4.png", "Help: killing jigsaws", 16, 6,
       {{'A', "Mark every jigsaw on this page"},
        dealt_d,
        size_f,
        close_h,
        {'K', "Kill the marked jigsaws"},
        load_l,
        new_n,
        pick_q,
        save_s,
        {'U', "Clear the marks on this page"},
        back}},
  };
  for (const help_sheet_type& s : sheets)
    if (!make_sheet(data, s, why)) return false;
  return true;
}
