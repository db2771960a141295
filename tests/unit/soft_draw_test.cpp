// Images drawn into the memory back buffer by the game's own copy of their spans look,
// to the last bit, as SDL's software renderer draws them: every alpha on every kind of
// background, every quarter turn, clipped by the viewport and by the display's edges,
// mixed in one frame with draws that SDL still makes (tinted, faded, scaled, added);
// and a cls, whole or within a viewport, fills as SDL's fill does. So do spans of every
// length, start and end, cut by a clip at every offset, at every vector width the
// processor offers and pixel by pixel; and every candidate blender's vector forms give
// its pixel-by-pixel result.
#include <gtest/gtest.h>

#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

namespace {

const int screen_w = 160, screen_h = 120;

// The widths the memory path may be held to: pixel by pixel, then 16, 32 and 64 bytes
// (a processor without the wider ones runs the widest it has).
const int widths[] = {0, 16, 32, 64};

// How many pixels two grabs differ in, the first few reported.
int differing(const pixmap_type& want, const pixmap_type& got, const std::string& what) {
  EXPECT_EQ(want.rgba.size(), got.rgba.size());
  if (want.rgba.size() != got.rgba.size()) return -1;
  int differ = 0;
  for (size_t i = 0; i < want.rgba.size(); i += 4)
    if (want.rgba[i] != got.rgba[i] || want.rgba[i + 1] != got.rgba[i + 1] ||
        want.rgba[i + 2] != got.rgba[i + 2]) {
      if (++differ <= 3)
        ADD_FAILURE() << what << ": pixel (" << i / 4 % screen_w << ", " << i / 4 / screen_w
                      << ") differs";
    }
  return differ;
}

class SoftDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    ASSERT_TRUE(display_open(screen_w, screen_h, 0, 60, true, "test", why)) << why;
  }
  void TearDown() override {
    draw_soft_force(0, 64);
    draw_soft_path(true);
    platform_quit();
  }
};

// A w x h image whose alpha runs through every value from 0 to 255 (a hard-edged body
// with soft rims and fully transparent corners), its colours varied pixel by pixel; its
// first and last `margin` rows wholly transparent, as a piece's are above and below
// where it has no tab (all of them, when the margin reaches the middle).
image varied_image(int w, int h, int seed, int flags, int margin = 0) {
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
      if (y < margin || y >= h - margin) p[3] = 0;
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
  // {w, h, transparent rows above and below}
  const int sizes[6][3] = {{17, 23, 0}, {30, 30, 6}, {9, 40, 0},
                           {1, 1, 0},   {41, 12, 6}, {25, 26, 3}};
  for (int i = 0; i < 6; ++i)
    f.pieces[i] = varied_image(sizes[i][0], sizes[i][1], i * 101, IMG_MASKED | IMG_FILTERED,
                               sizes[i][2]);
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
  for (int most : widths) {
    draw_soft_force(0, most);
    draw_test_frame(f);
    EXPECT_EQ(differing(by_sdl, grab_pixmap(0, 0, screen_w, screen_h),
                        "at " + std::to_string(most)),
              0);
  }
  free_image(f.back);
  free_image(f.plain);
  for (image img : f.pieces) free_image(img);
}

// A 48 x 40 image whose every row is another kind of span: transparent; opaque from end
// to end; translucent ends of 0 to 20 pixels around an opaque stretch; translucent all
// through; opaque with a transparent hole and a tab beyond a gap; a lone pixel; and
// rims around stretches of 1 to 34 pixels, so that spans end on and off every vector
// boundary and their ends fit a vector or not.
image span_image(int seed) {
  const int w = 48, h = 40;
  pixmap_type pm;
  pm.w = w;
  pm.h = h;
  pm.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    const int r = y + seed;
    auto put = [&](int x, int alpha) {
      if (x < 0 || x >= w) return;
      uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * w + x) * 4];
      const int i = x * 17 + y * 31 + seed * 7;
      p[0] = static_cast<uint8_t>(i % 256);
      p[1] = static_cast<uint8_t>(i * 3 % 256);
      p[2] = static_cast<uint8_t>(i * 11 % 256);
      p[3] = static_cast<uint8_t>(alpha);
    };
    auto soft = [&](int x) { return 1 + (x * 37 + r * 13) % 254; };  // 1..254
    switch (r % 7) {
      case 0:
        break;
      case 1:
        for (int x = r % 7; x < w - r % 5; ++x) put(x, 255);
        break;
      case 2: {
        const int lead = r % 21, trail = r * 7 % 21;
        for (int x = 0; x < w; ++x)
          put(x, x < lead ? (x == lead / 2 ? 0 : soft(x)) : x >= w - trail ? soft(x) : 255);
        break;
      }
      case 3:
        for (int x = r % 9; x < r % 9 + 1 + r % 39; ++x) put(x, soft(x));
        break;
      case 4:
        for (int x = 2; x < 30; ++x) put(x, x >= 12 && x < 12 + r % 6 ? 0 : 255);
        for (int x = 34; x < 40; ++x) put(x, x == 34 || x == 39 ? 128 : 255);
        break;
      case 5:
        put(r % w, r * 37 % 256);
        break;
      default: {
        const int len = 1 + r % 34, at = r % 11;
        for (int x = at; x < at + len; ++x)
          put(x, x == at || x == at + len - 1 ? soft(x) : 255);
        break;
      }
    }
  }
  image img = image_from_pixmap(pm, IMG_MASKED);
  image_handle(img, 0, 0);
  return img;
}

// Span images at every quarter turn and at offsets that move their spans across the
// display's edges, then within viewports whose edges cut them at successive columns
// and rows.
void draw_span_frame(image back, const image (&imgs)[3], int frame) {
  draw_reset();
  reset_viewport();
  set_cls_color(20, 40, 60);
  cls();
  set_rotation(0);
  set_blend(blend_mode::solid);
  draw_image(back, 0, 0);
  set_blend(blend_mode::alpha);
  for (int k = 0; k < 12; ++k) {
    set_rotation(static_cast<float>((k + frame) % 4 * 90));
    draw_image(imgs[k % 3], -40 + k * 19 + frame, -30 + k * 13 + frame * 2);
  }
  for (int k = 0; k < 4; ++k) {
    set_viewport(20 + frame + k * 3, 15 + frame + k, 40 + k * 5, 30 + k);
    set_rotation(static_cast<float>(k * 90));
    draw_image(imgs[k % 3], 10 + k * 25, 5 + k * 20);
  }
  reset_viewport();
  set_rotation(0);
}

TEST_F(SoftDraw, SpansOfEveryShapeAndClipDrawExactlyWhatSdlDraws) {
  const image back = varied_image(screen_w, screen_h, 9, IMG_PLAIN);
  image_handle(back, 0, 0);
  const image imgs[3] = {span_image(0), span_image(3), span_image(5)};
  for (int frame = 0; frame < 17; ++frame) {
    ASSERT_TRUE(draw_soft_path(false));
    draw_span_frame(back, imgs, frame);
    const pixmap_type by_sdl = grab_pixmap(0, 0, screen_w, screen_h);
    draw_soft_path(true);
    for (int most : widths) {
      draw_soft_force(0, most);
      draw_span_frame(back, imgs, frame);
      EXPECT_EQ(differing(by_sdl, grab_pixmap(0, 0, screen_w, screen_h),
                          "frame " + std::to_string(frame) + " at " + std::to_string(most)),
                0);
    }
  }
  free_image(back);
  for (image img : imgs) free_image(img);
}

// Each candidate blender, whether or not it is SDL's here, draws the same in vectors of
// every width as pixel by pixel.
TEST_F(SoftDraw, EveryBlendersVectorsMatchItsPixelByPixelForm) {
  const image back = varied_image(screen_w, screen_h, 9, IMG_PLAIN);
  image_handle(back, 0, 0);
  const image imgs[3] = {span_image(1), span_image(2), span_image(6)};
  for (int blender = 1; blender <= 3; ++blender)
    for (int frame = 0; frame < 17; frame += 4) {
      draw_soft_force(blender, 0);
      draw_span_frame(back, imgs, frame);
      const pixmap_type by_pixel = grab_pixmap(0, 0, screen_w, screen_h);
      for (int most : {16, 32, 64}) {
        draw_soft_force(blender, most);
        draw_span_frame(back, imgs, frame);
        const std::string what =
            "blender " + std::to_string(blender) + " at " + std::to_string(most);
        EXPECT_EQ(differing(by_pixel, grab_pixmap(0, 0, screen_w, screen_h), what), 0);
      }
    }
  free_image(back);
  for (image img : imgs) free_image(img);
}

}  // namespace
