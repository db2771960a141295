// The five help images. Every row is a hotspot the game tests by position alone:
// 302 x 29 pixels, column 1 at x 15, column 2 at x 327, rows every 29 pixels from the
// first row's top. Each row shows its key on a key cap and what the key does; the
// text stays inside its row with room to spare, so the game's hover frame (drawn just
// outside the row) never touches a neighbour's words.
#include <algorithm>
#include <string>

#include "art.h"
#include "core/tr.h"
#include "ui/ui.h"

using namespace qv;

namespace {

constexpr int k_width = help_sheet_w;  // column 2 ends at 629; 15 pixels of margin either side
constexpr int k_row_w = help_row_w;
constexpr int k_row_h = help_row_h;
constexpr int k_col1_x = help_col1_x;
constexpr int k_col2_x = help_col2_x;

}  // namespace

static void draw_row(canvas_type& cv, int left, int top, int index, const help_row_type& row) {
  // Zebra stripes help the eye along a row; they stop short of the row's edges.
  rect_type band{left + 1.0f, top + 2.0f, left + k_row_w - 1.0f, top + k_row_h - 2.0f};
  rgba_type stripe = index % 2 ? rgb(255, 255, 255, 0.55f) : rgb(120, 96, 60, 0.07f);
  fill_sdf(cv, grow(band, 1), [=](float x, float y) { return sd_round_rect(x, y, band, 5); },
           flat(stripe));

  std::string cap = help_key_name(row.letter);
  text_style_type key_style;
  key_style.px = cap.size() > 1 ? 12 : 14;
  key_style.bold = 0.8f;
  key_style.colour = g_ink;
  // A word on the cap ("Esc", "Ctrl Z") widens it to fit, never below the old 36.
  float cap_w = cap.size() > 1 ? std::max(36.0f, label_width(key_style, cap) + 12.0f) : 24.0f;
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
  draw_label_centred(cv, key_style, cap, (key.x0 + key.x1) / 2, (key.y0 + key.y1) / 2);

  // The description, shrunk a size or two if a long one would run out of its row.
  text_style_type st;
  st.colour = g_ink;
  float text_x = key.x1 + 10;
  int room = static_cast<int>(left + k_row_w - 6 - text_x);
  // A translation may be longer than any English row: it goes on shrinking, to a size
  // still read at a glance, and is never cut.
  const char* words = _(row.text);
  for (st.px = 15; st.px > 9 && label_width(st, words) > room; --st.px) {
  }
  draw_label_centred(cv, st, words, text_x + label_width(st, words) / 2.0f,
                     top + k_row_h / 2.0f);
}

static bool make_sheet(const std::string& data, const help_sheet_type& s, std::string& why) {
  int col1_rows = s.in_col1;
  int h = help_sheet_h(s);
  int rows_bottom = h - help_footer_h;
  canvas_type cv = canvas_make(k_width, h, g_panel_top);
  draw_panel(cv);
  for (int n = 0; n < s.n; ++n) {
    bool first = n < col1_rows;
    int left = first ? k_col1_x : k_col2_x;
    int top = s.first_top + k_row_h * (first ? n : n - col1_rows);
    draw_row(cv, left, top, first ? n : n - col1_rows, s.rows[n]);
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
  const char* name = _(s.title);
  draw_label(cv, title, name, 22, mid + cap_height(title) / 2.0f);
  text_style_type hint;
  hint.px = 13;
  hint.colour = g_ink_soft;
  const char* how = _("Click a row, or press its key");
  // The name and the hint share the footer: a long pair is drawn smaller, never
  // overlapping.
  while (hint.px > 10 && 22 + label_width(title, name) + 24 + label_width(hint, how) > k_width - 22)
    --hint.px;
  draw_label(cv, hint, how, k_width - 22.0f - label_width(hint, how),
             mid + cap_height(hint) / 2.0f);
  return save_png(cv, alpha_rule::plain, data + s.file, why);
}

bool make_help(const std::string& data, std::string& why) {
  for (const help_sheet_type& s : ghelp_sheet)
    if (!make_sheet(data, s, why)) return false;
  return true;
}
