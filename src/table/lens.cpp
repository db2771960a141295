// The magnifier lens: while the player holds it up (the middle button, or Space), a
// round window about the pointer shows the table under it enlarged, so the picture on
// a 35-pixel piece can be seen. The lens only draws: picking, carrying and snapping go
// on under it exactly as without it.
#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "table/table.h"

namespace qv {

int glens = 0;
int glens_power = lens_power_default;
int glens_held = 0;

namespace {

// A 200-pixel lens with a rim of 3 (2 dark, 1 light), which keeps it apart from a
// table of any colour.
const int lens_radius = 100;
const int rim_dark = 2, rim_light = 1;

// Whether an image drawn with its handle at (x, y), scaled by s, may reach into the
// circle: a piece's handle may lie anywhere in it, so its farthest pixel is at most
// its diagonal away.
bool may_reach(image img, float x, float y, float s, int mx, int my) {
  const float w = static_cast<float>(image_width(img)), h = static_cast<float>(image_height(img));
  const float reach = std::sqrt(w * w + h * h) * s + lens_radius;
  const float dx = x - mx, dy = y - my;
  return dx * dx + dy * dy <= reach * reach;
}

// Image img, drawn on the table with its handle at (x, y) and turned `degrees`, drawn
// again as the lens shows it.
void lens_image(image img, int x, int y, float degrees, float s, int mx, int my) {
  if (!img) return;
  const float lx = mx + (x - mx) * s, ly = my + (y - my) * s;
  if (!may_reach(img, lx, ly, s, mx, my)) return;
  set_rotation(degrees);
  draw_image(img, static_cast<int>(std::lround(lx)), static_cast<int>(std::lround(ly)));
}

// The reference picture and the swatch have their handles at their top-left corners.
void lens_corner_image(image img, int x, int y, float s, int mx, int my) {
  if (img) lens_image(img, x, y, 0, s, mx, my);
}

}  // namespace

void lens_hold(int hand, bool down) {
  glens_held = down ? (glens_held | hand) : (glens_held & ~hand);
  glens = glens_held != 0 ? 1 : 0;
}

void lens_wheel(int notches) {
  if (glens != 1 || notches == 0) return;
  glens_power = std::clamp(glens_power + notches * lens_power_step, lens_power_least,
                           lens_power_most);
}

void lens_reset() {
  glens = 0;
  glens_held = 0;
  glens_power = lens_power_default;
}

void lens_draw() {
  if (glens != 1) return;
  int mx, my;
  mouse_position(mx, my);
  const float s = std::clamp(glens_power, lens_power_least, lens_power_most) / 10.0f;
  set_alpha(1);
  set_blend(blend_mode::alpha);
  set_rotation(0);
  set_scale(1, 1);
  set_clip_circle(mx, my, lens_radius + rim_dark + rim_light);
  set_color(40, 40, 40);
  draw_rect(mx - lens_radius - 4, my - lens_radius - 4, 2 * lens_radius + 8, 2 * lens_radius + 8);
  set_clip_circle(mx, my, lens_radius + rim_light);
  set_color(230, 230, 230);
  draw_rect(mx - lens_radius - 2, my - lens_radius - 2, 2 * lens_radius + 4, 2 * lens_radius + 4);
  // What the table shows, in the order it shows it: its colour, the pieces bottom
  // first, the swatch and the picture, then the carried group over everything.
  set_clip_circle(mx, my, lens_radius);
  set_cls_color(gred, green, gblue);
  cls();
  set_color(255, 255, 255);
  set_scale(s, s);
  for (int i = 1; i <= gtot; ++i) {
    const piece_type& p = gpiece[gz[i]];
    if (p.visible == 1) lens_image(p.img, p.x, p.y, static_cast<float>(p.a * 90), s, mx, my);
  }
  if (gswatch_visible) lens_corner_image(gswatch_img, gswatch_x, gswatch_y, s, mx, my);
  if (gpic_visible) lens_corner_image(gpic_img, gpic_x, gpic_y, s, mx, my);
  if (gmov != 0) {
    const int g = gpiece[gmov].gp;
    for (int k = 1; k <= gtot; ++k)
      if (k == gmov || (g != 0 && gpiece[k].gp == g))
        lens_image(gpiece[k].img, gpiece[k].x, gpiece[k].y, static_cast<float>(gpiece[k].a * 90),
                   s, mx, my);
  }
  set_rotation(0);
  set_scale(1, 1);
  clear_clip_circle();
}

}  // namespace qv
