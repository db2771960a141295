// Text on screen: plain and shadowed text, the message box, "please wait", the start
// hint, and error_exit's black screen with the reports kept until the display opens.
#include <algorithm>

#include "core/core.h"
#include "core/tr.h"

namespace qv {

font gfont1, gfont2;
std::string gmessage;
int ghelp_popup = 1;

void text(const std::string& t, int x, int y, int cx, int cy) {
  if (cx) x -= text_width(t) / 2;
  if (cy) y -= text_height(t) / 2;
  draw_text(t, x, y);
}

void text_aa(const std::string& t, int x, int y, int cx, int cy, int shadow) {
  const blend_mode old = get_blend();
  set_blend(blend_mode::alpha);
  if (cx) x -= text_width(t) / 2;
  if (cy) y -= text_height(t) / 2;
  if (shadow) {
    int r, g, b;
    get_color(r, g, b);
    set_color(8, 8, 8);
    set_alpha(0.5f);
    draw_text(t, x + 2, y + 2);
    set_color(r, g, b);
  }
  set_alpha(1);
  draw_text(t, x, y);
  set_blend(old);
}

std::string shorten_middle(const std::string& t, int width) {
  if (text_width(t) <= width) return t;
  auto kept = [&](size_t keep) {
    const size_t head = keep / 2;
    return t.substr(0, head) + "..." + t.substr(t.size() - (keep - head));
  };
  // The most characters that fit, found by halving: a few dozen measurements even for
  // a huge text.
  size_t lo = 0, hi = t.size() - 1;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    if (text_width(kept(mid)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return kept(lo);
}

std::vector<std::string> fit_text(const std::string& t, int width, int height) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = t.find(' ', i);
    if (j == std::string::npos) j = t.size();
    const std::string word = t.substr(i, j - i);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && text_width(longer) > width) {
      lines.push_back(shorten_middle(line, width));
      line = word;
    } else {
      line = longer;
    }
    i = j + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(shorten_middle(line, width));
  const int line_h = std::max(1, text_height("Ag"));
  const size_t most = static_cast<size_t>(std::max(1, height / line_h));
  if (lines.size() > most) {
    // Keep the start and the end, which say what failed and where.
    const size_t head = (most + 1) / 2, tail = most - head;
    std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(head));
    if (tail > 0) {
      kept.back() = shorten_middle(kept.back() + " ...", width);
      kept.insert(kept.end(), lines.end() - static_cast<ptrdiff_t>(tail), lines.end());
    }
    lines = kept;
  }
  return lines;
}

void message(const std::string& t, int y, float alpha) {
  const std::string& s = t.empty() ? gmessage : t;
  const blend_mode old = get_blend();
  set_font(gfont1);
  const int w = text_width(s);
  const int h = text_height(s);
  const int mx = screen_w() / 2;
  const int my = y != 0 ? y : screen_h() / 2;
  // Box and text share one rounding, so the text's left edge sits exactly 12 pixels
  // inside the outer rectangle whatever the width's parity.
  const int lx = mx - w / 2;
  const int ty = my - h / 2;
  set_blend(blend_mode::alpha);
  set_alpha(alpha);
  set_color(64, 64, 255);
  draw_rect(lx - 12, ty - 12, w + 24, h + 24);
  if (alpha == 1.0f)
    set_color(0, 0, 128);
  else
    set_color(0, 255, 255);
  draw_rect(lx - 10, ty - 10, w + 20, h + 20);
  set_alpha(1);
  set_color(0, 0, 0);
  draw_text(s, lx + 1, ty + 1);
  set_color(255, 255, 192);
  draw_text(s, lx, ty);
  set_color(255, 255, 255);
  set_blend(old);
}

void please_wait(const std::string& t) {
  message(t, 0, 0.5f);
  present();
  // Drawn again so the back buffer still holds it while the caller works unseen.
  message(t, 0, 0.5f);
}

void start_message() {
  if (ghelp_popup == 1 && gstart_message == 1)
    message(_("press H at any time for Help"), 0, 0.5f);
}

namespace {

bool gdisplay_is_open = false;
// Reports made before the display could show them; start-up shows them once it is open.
std::vector<std::string> gearly_errors;

}  // namespace

void error_exit(const std::string& text) {
  glast_error = text;
  if (!gdisplay_is_open) {
    gearly_errors.push_back(text);
    return;
  }
  const std::string m = text_f(_("%s - press any key"), text.c_str());
  reset_viewport();
  set_cls_color(0, 0, 0);
  cls();
  set_font(gfont2);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  // A long path (a deep HOME) would run off both sides: wrapped and, if need be,
  // shortened in the middle, the message always shows.
  const std::vector<std::string> lines =
      fit_text(m, display_width() - 40, display_height() - 40);
  const int line_h = text_height("Ag");
  int y = display_height() / 2 - line_h * (static_cast<int>(lines.size()) - 1) / 2;
  for (const std::string& l : lines) {
    draw_text(l, (display_width() - text_width(l)) / 2, y);
    y += line_h;
  }
  present();
  wait_key();
}

void show_early_errors() {
  gdisplay_is_open = true;
  const std::vector<std::string> early = std::move(gearly_errors);
  gearly_errors.clear();
  for (const std::string& e : early) error_exit(e);
}

void messages_reset() {
  gdisplay_is_open = false;
  gearly_errors.clear();
  gfont1 = gfont2 = nullptr;
  gmessage.clear();
  ghelp_popup = 1;
}

}  // namespace qv
