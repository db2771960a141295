// The seven frames of the light burst that brings each letter of the celebration
// text in. They are drawn additively over a dark blue screen, so black adds nothing
// and is keyed out; the light itself is the pixel colour.
#include <algorithm>
#include <cmath>

#include "art.h"

bool make_flash(const std::string& data, std::string& why) {
  const int size = 96;
  // Size and brightness per frame: the burst swells to frame 4 and dies away. The
  // game replays frames 7, 6, 5 while the letter fades in, a soft after-glow.
  const float grow_by[7] = {0.28f, 0.5f, 0.76f, 1.0f, 0.92f, 0.74f, 0.55f};
  const float bright[7] = {0.55f, 0.85f, 1.0f, 1.0f, 0.78f, 0.55f, 0.36f};
  const rgba_type core = rgb(255, 250, 222);
  const rgba_type halo = rgb(150, 180, 255);
  const rgba_type ray = rgb(210, 228, 255);
  const float pi = 3.14159265f;
  for (int f = 0; f < 7; ++f) {
    canvas_type cv = canvas_make(size, size, rgb(0, 0, 0, 0));
    float s = grow_by[f], b = bright[f];
    float turn = f * 0.07f;  // the rays wheel a little from frame to frame: a sparkle
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
        float r = std::hypot(dx, dy);
        float edge = std::clamp((size / 2.0f - r) / 6.0f, 0.0f, 1.0f);  // nothing at the rim
        float a = std::atan2(dy, dx) - turn;
        // Four long rays and four short ones between them, thin and tapering.
        float long_rays = std::pow(std::fabs(std::cos(2 * a)), 60.0f) * std::exp(-r / (22 * s));
        float short_rays =
            std::pow(std::fabs(std::cos(2 * a + pi / 2)), 80.0f) * std::exp(-r / (11 * s));
        float glow = std::exp(-(r * r) / (2 * (6 * s) * (6 * s)));
        float wide = std::exp(-r / (9 * s)) * 0.55f;
        add_pixel(cv, x, y, core, glow * b * edge);
        add_pixel(cv, x, y, halo, wide * b * edge);
        // Near the centre the rays' angle changes faster than a pixel can show; the
        // core covers that spot, so the rays fade in from it rather than speckle.
        float from_core = std::clamp(r / 5.0f, 0.0f, 1.0f);
        add_pixel(cv, x, y, ray, (long_rays + 0.7f * short_rays) * b * edge * from_core);
      }
    }
    std::string path = data + "images/flash/1/" + std::to_string(f + 1) + ".png";
    if (!save_png(cv, alpha_rule::light, path, why)) return false;
  }
  return true;
}
