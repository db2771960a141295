// The display: two sizes (800 x 600, 1024 x 768), each windowed or full screen.
#include "core/core.h"

namespace qv {

int gfull_screen = 0;
int gwindow = 1;
int gfull_screen0 = 0;
int gwindow0 = 1;
int refresh_rate = 0;
void (*gsize_changed)() = nullptr;
std::string gdisplay_why;

namespace {

void open_display(int w, int h, int depth, int hz, bool windowed) {
  std::string why;
  if (display_open(w, h, depth, hz, windowed, gtitle, why)) {
    gdisplay_why.clear();
    return;
  }
  // A full screen this machine can't show falls back to a window of the asked size, at
  // start-up as at run time, so the player keeps a usable screen and can change the
  // preference from inside. The reason is kept only while no display could be opened.
  std::string why_window;
  if (!windowed && display_open(w, h, 0, 60, true, gtitle, why_window)) {
    gwindow = 1;
    gdisplay_why.clear();
    return;
  }
  gdisplay_why = why.empty() ? "unknown reason" : why;
}

// Highest refresh rate among the full-screen modes of exactly w x h at this depth;
// 0 when there is none (modes that report 0 Hz count as none).
int best_rate(int w, int h, int depth) {
  int best = 0;
  for (const display_mode& m : display_modes())
    if (m.w == w && m.h == h && m.depth == depth && m.hz > best) best = m.hz;
  return best;
}

}  // namespace

int graphics_set(int w, int h) {
  if (gwindow == 1) {
    open_display(w, h, 0, 60, true);
    return 1;
  }
  if (refresh_rate > 0) {
    open_display(w, h, 32, refresh_rate, false);
    return 0;
  }
  if (int hz = best_rate(w, h, 32); hz > 0) {
    open_display(w, h, 32, hz, false);
    return 1;
  }
  if (int hz = best_rate(w, h, 16); hz > 0) {
    open_display(w, h, 16, hz, false);
    return 1;
  }
  open_display(w, h, 32, 60, false);
  return 1;
}

void screen_set() {
  if (gfull_screen == 1)
    graphics_set(1024, 768);
  else
    graphics_set(800, 600);
}

void full_screen() {
  gfull_screen = 1 - gfull_screen;
  screen_set();
  if (gsize_changed) gsize_changed();
}

void window() {
  gwindow = 1 - gwindow;
  screen_set();
}

void f2() {
  gmessage = "width:" + std::to_string(display_width()) +
             " height:" + std::to_string(display_height()) +
             " depth:" + std::to_string(display_depth()) +
             " freq:" + std::to_string(display_hz());
}

int screen_w() { return display_width(); }
int screen_h() { return display_height(); }

void screen_reset() {
  gfull_screen = 0;
  gwindow = 1;
  gfull_screen0 = 0;
  gwindow0 = 1;
  gdisplay_why.clear();
  refresh_rate = 0;
}

}  // namespace qv
