// Drawing clipped to a circle: only the pixels whose centres lie inside it change, the
// memory back buffer's own drawing and SDL's band by band cover the same pixels, and
// an image inside the circle, unscaled, looks as it does drawn without one, at every
// quarter turn; a cls inside a circle keeps what lies round it. A magnifier shows what
// lies under it enlarged, also at the display's edge, and is drawn again whole when
// anything under it changes; a ring covers only the pixels between its two circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

namespace {

const int screen_w = 120, screen_h = 100;

class CircleClip : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    ASSERT_TRUE(display_open(screen_w, screen_h, 0, 60, true, "test", why)) << why;
  }
  void TearDown() override {
    draw_soft_path(true);
    clear_clip_circle();
    platform_quit();
  }

  static pixmap_type grab() { return grab_pixmap(0, 0, screen_w, screen_h); }

  // A screen of grey with a white square drawn through a circle of radius r at (cx, cy).
  static pixmap_type square_through_circle(int cx, int cy, int r) {
    reset_viewport();
    set_cls_color(50, 50, 50);
    cls();
    set_clip_circle(cx, cy, r);
    set_color(255, 255, 255);
    set_blend(blend_mode::solid);
    draw_rect(0, 0, screen_w, screen_h);
    clear_clip_circle();
    return grab();
  }
};

bool white(const pixmap_type& pm, int x, int y) {
  int r, g, b, a;
  pixmap_read(pm, x, y, r, g, b, a);
  return r == 255 && g == 255 && b == 255;
}

TEST_F(CircleClip, OnlyPixelsWhoseCentresLieInsideChange) {
  struct case_type {
    int cx, cy, r;
  };
  // Whole circles, one cut by the display's edge, one of radius 1.
  for (const case_type c : {case_type{60, 50, 30}, {10, 90, 25}, {40, 40, 1}, {61, 49, 7}}) {
    const pixmap_type pm = square_through_circle(c.cx, c.cy, c.r);
    for (int y = 0; y < screen_h; ++y)
      for (int x = 0; x < screen_w; ++x) {
        const double dx = x + 0.5 - c.cx, dy = y + 0.5 - c.cy;
        const bool inside = dx * dx + dy * dy < double(c.r) * c.r;
        ASSERT_EQ(white(pm, x, y), inside)
            << "circle " << c.cx << "," << c.cy << " r " << c.r << ": pixel " << x << "," << y;
      }
  }
}

TEST_F(CircleClip, SdlBandByBandCoversTheSamePixels) {
  const pixmap_type own = square_through_circle(57, 44, 33);
  draw_soft_path(false);
  draw_reset();
  const pixmap_type sdl = square_through_circle(57, 44, 33);
  EXPECT_EQ(own.rgba, sdl.rgba);
}

TEST_F(CircleClip, ClsInsideACircleKeepsWhatLiesRoundIt) {
  set_cls_color(255, 255, 255);
  cls();
  set_clip_circle(60, 50, 20);
  set_cls_color(0, 0, 0);
  cls();
  clear_clip_circle();
  const pixmap_type pm = grab();
  EXPECT_TRUE(white(pm, 5, 5));
  EXPECT_TRUE(white(pm, 60, 25));
  EXPECT_FALSE(white(pm, 60, 50));
}

// An image of varied colour and alpha, drawn unscaled inside a circle larger than it,
// against the same image drawn without the circle: the same pixels to a shade (the
// circle's blend rounds apart from SDL's), every quarter turn.
TEST_F(CircleClip, ImageInsideTheCircleLooksAsWithoutIt) {
  pixmap_type src;
  src.w = 23, src.h = 17;
  src.rgba.resize(static_cast<size_t>(src.w) * src.h * 4);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      uint8_t* p = &src.rgba[(static_cast<size_t>(y) * src.w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 11), p[1] = static_cast<uint8_t>(y * 15);
      p[2] = static_cast<uint8_t>((x * y * 7) & 255);
      p[3] = static_cast<uint8_t>(x < 3 ? 0 : x < 6 ? 90 : 255);
    }
  image img = image_from_pixmap(src, IMG_PLAIN);
  image_handle(img, 4, 6);
  for (int quarter = 0; quarter < 4; ++quarter) {
    pixmap_type drawn[2];
    for (int with_circle = 0; with_circle < 2; ++with_circle) {
      draw_reset();
      set_cls_color(30, 90, 150);
      cls();
      if (with_circle) set_clip_circle(60, 50, 45);
      set_blend(blend_mode::alpha);
      set_color(255, 255, 255);
      set_rotation(quarter * 90.0f);
      draw_image(img, 60, 50);
      set_rotation(0);
      clear_clip_circle();
      drawn[with_circle] = grab();
    }
    int worst = 0;
    for (size_t i = 0; i < drawn[0].rgba.size(); ++i)
      worst = std::max(worst, std::abs(drawn[0].rgba[i] - drawn[1].rgba[i]));
    EXPECT_LE(worst, 2) << "quarter " << quarter;
  }
  free_image(img);
}

// A screen whose colour says where a pixel is: red grows with x, green with y.
image gradient() {
  pixmap_type pm;
  pm.w = screen_w, pm.h = screen_h;
  pm.rgba.resize(static_cast<size_t>(pm.w) * pm.h * 4);
  for (int y = 0; y < pm.h; ++y)
    for (int x = 0; x < pm.w; ++x) {
      uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
      p[0] = static_cast<uint8_t>(2 * x), p[1] = static_cast<uint8_t>(2 * y), p[2] = 90, p[3] = 255;
    }
  return image_from_pixmap(pm, IMG_PLAIN);
}

TEST_F(CircleClip, AMagnifierShowsWhatLiesUnderItEnlarged) {
  image bg = gradient();
  struct case_type {
    int cx, cy, r;
    float power;
  };
  for (const case_type c : {case_type{60, 50, 30, 2}, {57, 44, 25, 1.5f}, {60, 50, 40, 4}, {6, 90, 20, 3}}) {
    draw_reset();
    set_blend(blend_mode::solid);
    draw_image(bg, 0, 0);
    set_clip_circle(c.cx, c.cy, c.r);
    draw_magnified(c.power);
    clear_clip_circle();
    const pixmap_type pm = grab();
    for (int y = 0; y < screen_h; ++y)
      for (int x = 0; x < screen_w; ++x) {
        const double dx = x + 0.5 - c.cx, dy = y + 0.5 - c.cy;
        const bool inside = dx * dx + dy * dy < double(c.r) * c.r;
        // The point shown, its centre-based place clamped to the display as its edge
        // is repeated.
        const double u = std::clamp(inside ? c.cx + dx / c.power - 0.5 : x, 0.0, screen_w - 1.0);
        const double v = std::clamp(inside ? c.cy + dy / c.power - 0.5 : y, 0.0, screen_h - 1.0);
        int r, g, b, a;
        pixmap_read(pm, x, y, r, g, b, a);
        ASSERT_NEAR(r, 2 * u, 2.01) << "power " << c.power << " at " << x << "," << y;
        ASSERT_NEAR(g, 2 * v, 2.01) << "power " << c.power << " at " << x << "," << y;
      }
  }
  free_image(bg);
}

// A small square moves at the edge of a still magnifier. Only the square's command
// changed, but the magnifier's pixels there show the picture nearer its middle, so a
// mended frame must draw all of it again to equal a whole redraw.
TEST_F(CircleClip, AChangeUnderAMagnifierDrawsItAgainWhole) {
  image bg = gradient();
  draw_damage_in_headless(true);
  for (const int at : {84, 86, 80}) {
    // Not one full-screen draw: a frame that covers the screen in one command is
    // redrawn whole whatever changed, and would show nothing here.
    set_cls_color(0, 0, 0);
    cls();
    set_viewport(0, 0, screen_w - 10, screen_h);
    set_blend(blend_mode::solid);
    draw_image(bg, 0, 0);
    reset_viewport();
    set_color(250, 250, 20);
    draw_rect(at, 48, 4, 4);
    set_color(255, 255, 255);
    set_clip_circle(60, 50, 30);
    draw_magnified(2);
    clear_clip_circle();
    present();
    const pixmap_type mended = grab();
    draw_redraw_all();
    EXPECT_EQ(mended.rgba, grab().rgba) << "square at " << at;
  }
  draw_damage_in_headless(false);
  free_image(bg);
}

TEST_F(CircleClip, ARingCoversOnlyWhatLiesBetweenItsCircles) {
  for (const bool own : {true, false}) {
    draw_soft_path(own);
    draw_reset();
    set_cls_color(50, 50, 50);
    cls();
    set_color(255, 255, 255);
    draw_ring(61, 49, 12, 30);
    const pixmap_type pm = grab();
    for (int y = 0; y < screen_h; ++y)
      for (int x = 0; x < screen_w; ++x) {
        const double dx = x + 0.5 - 61, dy = y + 0.5 - 49, d2 = dx * dx + dy * dy;
        ASSERT_EQ(white(pm, x, y), d2 < 30 * 30 && d2 >= 12 * 12)
            << (own ? "memory" : "SDL") << " at " << x << "," << y;
      }
  }
}

}  // namespace
