// The assembling flight: every piece flies in a straight line to its solved place,
// after which the jigsaw stands assembled as one group. Also the flashed message.
#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "table/table.h"

namespace qv {

namespace {

// Steps one pass may take to catch up with the clock.
constexpr int max_catch_up = 3;

// Steps taken since the flight began. Every piece covers its distance in ganim_k
// steps, so the flight ends on that count, whatever the floats make of a long way:
// a step of a far-off piece can overshoot the arrival window and fly on for ever.
int g_flight_steps = 0;

void start_flights() {
  for (int k = 1; k <= gtot; ++k) {
    piece_type& p = gpiece[k];
    piece_anim_type& f = gpce_anim[k];
    p.a = 0;  // pieces fly upright
    f.anim = 1;
    f.x1 = static_cast<float>(p.x);
    f.y1 = static_cast<float>(p.y);
    f.x2 = static_cast<float>(p.x0);
    f.y2 = static_cast<float>(p.y0);
    // In floating point: the difference of two far-apart ints overflows an int.
    const float steps = static_cast<float>(std::max(1, ganim_k));
    f.dx = (f.x2 - f.x1) / steps;
    f.dy = (f.y2 - f.y1) / steps;
  }
  g_flight_steps = 0;
  ganim_ms = millisecs() + ganim_delay;
  ganim_int = 0;
  ganim_state = 2;
}

// One step of every flight still on; false when none was on.
bool flight_step() {
  bool any = false;
  const bool last = ++g_flight_steps >= ganim_k;
  for (int k = 1; k <= gtot; ++k) {
    piece_anim_type& f = gpce_anim[k];
    if (!f.anim) continue;
    any = true;
    piece_type& p = gpiece[k];
    f.x1 += f.dx;
    f.y1 += f.dy;
    p.x = static_cast<int>(f.x1);
    p.y = static_cast<int>(f.y1);
    if (last || (std::fabs(f.x1 - f.x2) < 1 && std::fabs(f.y1 - f.y2) < 1)) {
      f.anim = 0;
      p.x = static_cast<int>(f.x2);
      p.y = static_cast<int>(f.y2);
    }
  }
  return any;
}

// Waits until `ms` have passed since `start`. Input is taken and dropped, so the window
// stays responsive; the lens still sees its releases, and a quit request is remembered
// by the platform for the main loop.
void wait_since(int start, int ms) {
  while (millisecs() - start < ms) {
    event_type ev;
    if (!poll_event(ev))
      delay(1);
    else
      lens_event(ev);
  }
}

}  // namespace

void solve() {
  for (int k = 1; k <= gtot; ++k) {
    piece_type& p = gpiece[k];
    p.x = p.x0;
    p.y = p.y0;
    p.a = 0;
    p.gp = 1;
  }
}

void anim() {
  if (gleft_click) {
    ganim_state = 3;
    gleft_click = 0;
    music_stop();
    ganim_int = 1;
  }
  switch (ganim_state) {
    case 1: start_flights(); break;
    case 2: {
      // Paced by the clock, one step per ganim_delay ms, so the flight takes the same
      // time however often the loop runs (pointer motion makes extra passes). A late
      // pass catches up a few steps, no more: after a pause (the help over the opening,
      // a blocking zoom) the flight goes on from where it stopped instead of landing in
      // one frame, and the missed time is forgotten.
      int steps = 0;
      while (ganim_state == 2 && millisecs() >= ganim_ms && steps < max_catch_up) {
        ganim_ms += ganim_delay;
        ++steps;
        if (!flight_step()) ganim_state = 3;
      }
      if (millisecs() >= ganim_ms) ganim_ms = millisecs() + ganim_delay;
      break;
    }
    case 3:
      solve();
      ganim_state = 4;
      break;
    default: break;
  }
}

int flash1(const std::string& ch, int x, int y) {
  image frames[8] = {};
  for (int i = 1; i <= 7; ++i) {
    frames[i] = load_image(gdata + "images/flash/1/" + std::to_string(i) + ".png",
                           IMG_MASKED | IMG_FILTERED);
    if (frames[i]) image_mid_handle(frames[i]);
  }
  image background = grab_image(0, 0, screen_w(), screen_h(), IMG_PLAIN);
  auto backdrop = [&] {
    set_blend(blend_mode::solid);
    set_color(255, 255, 255);
    set_alpha(1);
    draw_image(background, 0, 0);
  };
  auto burst = [&](int i) {
    set_blend(blend_mode::add);
    set_color(255, 255, 255);
    set_alpha(1);
    draw_image(frames[i], x, y);
  };
  auto letter = [&](float opacity) {
    set_blend(blend_mode::alpha);
    set_color(255, 255, 128);
    set_alpha(opacity);
    text(ch, x, y, 1, 1);
  };
  if (ch != " ") {
    for (int i = 1; i <= 7; ++i) {
      const int start = millisecs();
      backdrop();
      burst(i);
      present();
      wait_since(start, 51);
    }
    const float fades[3] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
      const int start = millisecs();
      backdrop();
      letter(fades[i]);
      burst(7 - i);
      present();
      wait_since(start, 51);
    }
    for (int twice = 0; twice < 2; ++twice) {
      backdrop();
      letter(1);
      present();
    }
  }
  set_alpha(1);
  set_color(255, 255, 255);
  set_blend(blend_mode::alpha);
  for (image f : frames) free_image(f);
  free_image(background);
  return text_width(ch);
}

void flash(const std::string& message_text) {
  static font flash_font = load_font(gdata + "fonts/courbi.ttf", 28);
  image shot = grab_image(0, 0, screen_w(), screen_h(), IMG_PLAIN);
  for (int twice = 0; twice < 2; ++twice) {
    set_blend(blend_mode::solid);
    set_color(0, 0, 150);  // the table in dark blue shades behind the letters
    set_alpha(1);
    draw_image(shot, 0, 0);
    present();
  }
  free_image(shot);
  set_font(flash_font);
  int x = screen_w() / 2 - text_width(message_text) / 2;
  const int y = screen_h() / 2 - text_height(message_text) / 2;
  for (char c : message_text) x += flash1(std::string(1, c), x, y);
  wait_since(millisecs(), 5000);
}

}  // namespace qv
