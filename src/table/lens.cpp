// The magnifier lens: while the player holds it up (the middle button, or Space), a
// round window about the pointer shows the table under it enlarged, so the picture on
// a 35-pixel piece can be seen. The lens only draws: picking, carrying and snapping go
// on under it exactly as without it.
#include <algorithm>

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

}  // namespace

void lens_hold(int hand, bool down) {
  glens_held = down ? (glens_held | hand) : (glens_held & ~hand);
  glens = glens_held != 0 ? 1 : 0;
}

void lens_event(const event_type& ev) {
  switch (ev.kind) {
    case ev_kind::key_down:
    case ev_kind::key_up:
      if (ev.key == key_space) lens_hold(lens_key, ev.kind == ev_kind::key_down);
      break;
    case ev_kind::mouse_down:
    case ev_kind::mouse_up:
      if (ev.button == 3) lens_hold(lens_button, ev.kind == ev_kind::mouse_down);
      break;
    case ev_kind::wheel: lens_wheel(ev.wheel); break;
    case ev_kind::focus_lost: lens_hold(lens_button | lens_key, false); break;
    default: break;
  }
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
  // The frame drawn so far is the table at its own resolution, the carried group on
  // top: the lens enlarges that, so it shows exactly what lies under it, and costs
  // one pass over its own pixels however many pieces are heaped there.
  set_clip_circle(mx, my, lens_radius);
  draw_magnified(std::clamp(glens_power, lens_power_least, lens_power_most) / 10.0f);
  clear_clip_circle();
  set_color(230, 230, 230);
  draw_ring(mx, my, lens_radius, lens_radius + rim_light);
  set_color(40, 40, 40);
  draw_ring(mx, my, lens_radius + rim_light, lens_radius + rim_light + rim_dark);
  set_color(255, 255, 255);
}

}  // namespace qv
