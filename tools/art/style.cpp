// The house style shared by every panel and button: warm ivory panels with a thin
// light rim, dark text, and one accent colour per kind of button.
#include <algorithm>

#include "art.h"

const rgba_type g_ink = rgb(38, 33, 30);
const rgba_type g_ink_soft = rgb(104, 94, 84);
const rgba_type g_panel_top = rgb(252, 249, 242);
const rgba_type g_panel_bottom = rgb(232, 224, 208);
const rgba_type g_accent_go = rgb(44, 110, 186);
const rgba_type g_accent_stop = rgb(196, 60, 50);
const rgba_type g_accent_yes = rgb(52, 146, 70);
const rgba_type g_accent_quiet = rgb(112, 120, 132);

void draw_panel(canvas_type& cv) {
  float w = static_cast<float>(cv.w), h = static_cast<float>(cv.h);
  fill_sdf(cv, whole(cv), [](float, float) { return -1.0f; },
           vertical_gradient(0, h, g_panel_top, g_panel_bottom));
  // Dark outer line so the panel stands off any table colour, then a light rim just
  // inside it that reads as a bevelled edge.
  rect_type outer{0, 0, w, h}, inner{1, 1, w - 1, h - 1}, rim{2, 2, w - 2, h - 2};
  fill_sdf(cv, whole(cv),
           [=](float x, float y) {
             return std::max(sd_round_rect(x, y, outer, 0), -sd_round_rect(x, y, inner, 0));
           },
           flat(rgb(92, 78, 64)));
  fill_sdf(cv, whole(cv),
           [=](float x, float y) {
             return std::max(sd_round_rect(x, y, inner, 0), -sd_round_rect(x, y, rim, 0));
           },
           flat(rgb(255, 255, 255, 0.85f)));
}

void draw_button(canvas_type& cv, const rect_type& r, const rgba_type& accent,
                 const std::string& label, int px) {
  float radius = std::min(7.0f, (r.y1 - r.y0) / 3);
  // Soft shadow, offset downwards, under the whole body.
  rect_type sh{r.x0 + 1, r.y0 + 3, r.x1 + 1, r.y1 + 3};
  fill_sdf(cv, grow(sh, 6), [=](float x, float y) { return sd_round_rect(x, y, sh, radius); },
           flat(rgb(40, 28, 16, 0.35f)), 4.0f);
  // Body: darker outline, then a gradient from a lighter to a deeper accent.
  fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, r, radius); },
           flat(shade(accent, 0.62f)));
  rect_type body = grow(r, -1);
  fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, body, radius - 1); },
           vertical_gradient(body.y0, body.y1, shade(accent, 1.28f), shade(accent, 0.9f)));
  // Gloss on the upper half, fading out toward the middle.
  rect_type gloss{body.x0 + 1, body.y0 + 1, body.x1 - 1, (body.y0 + body.y1) / 2};
  fill_sdf(cv, grow(r, 1),
           [=](float x, float y) { return sd_round_rect(x, y, gloss, std::max(1.0f, radius - 2)); },
           vertical_gradient(gloss.y0, gloss.y1, rgb(255, 255, 255, 0.32f),
                             rgb(255, 255, 255, 0.04f)));
  text_style_type st;
  st.px = px;
  st.bold = px / 16.0f;
  // A word wider than the button (a translation's) is drawn smaller, never cut: the
  // button's body is the click region and cannot grow.
  while (st.px > 8 && label_width(st, label) > r.x1 - r.x0 - 4) {
    --st.px;
    st.bold = st.px / 16.0f;
  }
  float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  st.colour = shade(accent, 0.45f);
  st.colour.a = 0.6f;
  draw_label_centred(cv, st, label, cx, cy + 1);
  st.colour = rgb(255, 255, 255);
  draw_label_centred(cv, st, label, cx, cy);
}
