// Images drawn into the memory back buffer by the game's own copy of their runs look,
// to the last bit, as SDL's software renderer draws them: every alpha on every kind of
// background, every quarter turn, clipped by the viewport and by the display's edges,
// mixed in one frame with draws that SDL still makes (tinted, faded, scaled, added);
// and a cls, whole or within a viewport, fills as SDL's fill does.
#include <gtest/gtest.h>

#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

const int screen_w = 160, screen_h = 120;

class SoftDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    ASSERT_TRUE(display_open(screen_w, screen_h, 0, 60, true, "test", why)) << why;
  }
  void TearDown() override {
    draw_soft_path(true);
    platform_quit();
  }
};

// A w x h image whose alpha runs through every value from 0 to 255 (a hard-edged body
// with soft rims and fully transparent corners), its colours varied pixel by pixel.
image varied_image(int w, int h, int seed, int flags) {
  pixmap_type pm;
  pm.w = w;
  pm.h = h;
  pm.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * w + x) * 4];
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      const int i = y * w + x + seed;
      p[0] = static_cast<uint8_t>(i * 7 % 256);
      p[1] = static_cast<uint8_t>(i * 13 % 256);
      p[2] = static_cast<uint8_t>(i * 29 % 256);
      p[3] = static_cast<uint8_t>(edge >= 4 ? 255 : edge == 0 ? (i % 3 ? 0 : i % 256) : i * 31 % 256);
    }
  image img = image_from_pixmap(pm, flags);
  image_mid_handle(img);
  return img;
}

struct frame_parts {
  image back, pieces[6], plain;
};

// A noisy full-screen background, then images of every kind, some off the edges, some
// inside a viewport, some drawn in ways only SDL draws.
void draw_test_frame(const frame_parts& f) {
  draw_reset();
  reset_viewport();
  set_cls_color(20, 40, 60);
  cls();
  set_rotation(0);
  set_scale(1, 1);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::solid);
  image_handle(f.back, 0, 0);
  draw_image(f.back, 0, 0);
  set_blend(blend_mode::alpha);
  int k = 0;
  for (int y = -10; y <= screen_h + 10; y += 23)
    for (int x = -12; x <= screen_w + 12; x += 19, ++k) {
      set_rotation(static_cast<float>(k % 4 * 90));
      draw_image(f.pieces[k % 6], x, y);
    }
  set_rotation(0);
  set_viewport(30, 20, 70, 50);
  set_cls_color(90, 10, 200);
  cls();
  for (int q = 0; q < 4; ++q) {
    set_rotation(static_cast<float>(q * 90));
    draw_image(f.pieces[q], 40 + q * 15, 30 + q * 9);
  }
  set_rotation(0);
  reset_viewport();
  draw_image(f.plain, 120, 90);
  set_blend(blend_mode::solid);
  draw_image(f.pieces[1], 10, 100);
  // Drawn by SDL whichever path is on: tinted, faded, added, scaled, freely turned.
  set_blend(blend_mode::alpha);
  set_color(200, 150, 100);
  draw_image(f.pieces[2], 70, 60);
  set_color(255, 255, 255);
  set_alpha(0.5f);
  draw_image(f.pieces[3], 80, 70);
  set_alpha(1);
  set_blend(blend_mode::add);
  draw_image(f.pieces[4], 90, 40);
  set_blend(blend_mode::alpha);
  set_scale(1.5f, 1.5f);
  draw_image(f.pieces[5], 50, 90);
  set_scale(1, 1);
  set_rotation(30);
  draw_image(f.pieces[0], 130, 30);
  set_rotation(0);
}

TEST_F(SoftDraw, RunsDrawExactlyWhatSdlDraws) {
  frame_parts f;
  f.back = varied_image(screen_w, screen_h, 5, IMG_PLAIN);
  const int sizes[6][2] = {{17, 23}, {30, 30}, {9, 40}, {1, 1}, {41, 12}, {25, 26}};
  for (int i = 0; i < 6; ++i)
    f.pieces[i] = varied_image(sizes[i][0], sizes[i][1], i * 101, IMG_MASKED | IMG_FILTERED);
  pixmap_type opaque;
  opaque.w = 21;
  opaque.h = 13;
  opaque.rgba.assign(static_cast<size_t>(opaque.w) * opaque.h * 4, 255);
  for (size_t i = 0; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = static_cast<uint8_t>(i);
  f.plain = image_from_pixmap(opaque, IMG_PLAIN);
  image_mid_handle(f.plain);

  ASSERT_TRUE(draw_soft_path(false)) << "no blender here matches SDL's";
  draw_test_frame(f);
  const pixmap_type by_sdl = grab_pixmap(0, 0, screen_w, screen_h);
  draw_soft_path(true);
  draw_test_frame(f);
  const pixmap_type by_runs = grab_pixmap(0, 0, screen_w, screen_h);
  ASSERT_EQ(by_sdl.rgba.size(), by_runs.rgba.size());
  int differ = 0;
  for (size_t i = 0; i < by_sdl.rgba.size(); i += 4)
    if (by_sdl.rgba[i] != by_runs.rgba[i] || by_sdl.rgba[i + 1] != by_runs.rgba[i + 1] ||
        by_sdl.rgba[i + 2] != by_runs.rgba[i + 2]) {
      if (++differ <= 5)
        ADD_FAILURE() << "pixel (" << i / 4 % screen_w << ", " << i / 4 / screen_w << ") differs";
    }
  EXPECT_EQ(differ, 0);
  free_image(f.back);
  free_image(f.plain);
  for (image img : f.pieces) free_image(img);
}

}  // namespace
