// Drawing on the headless backend, checked by grabbing the back buffer; masks and the
// collision test checked against what the renderer really draws.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

namespace {

using rgb = std::array<int, 3>;

class PlatformDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    ASSERT_TRUE(display_open(64, 48, 0, 60, true, "test", why)) << why;
    set_blend(blend_mode::solid);
    set_color(255, 255, 255);
    set_alpha(1);
    set_rotation(0);
    set_scale(1, 1);
    reset_viewport();
    set_cls_color(0, 0, 0);
    cls();
  }
  void TearDown() override { platform_quit(); }
};

rgb pixel(int x, int y) {
  pixmap_type pm = grab_pixmap(x, y, 1, 1);
  return {pm.rgba[0], pm.rgba[1], pm.rgba[2]};
}

// An image of w x h pixels of one colour; alpha 0 where `holes` says '.'.
image solid_image(int w, int h, rgb c, const char* holes = nullptr, int flags = IMG_PLAIN) {
  pixmap_type pm;
  pm.w = w, pm.h = h;
  pm.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    pm.rgba[i * 4 + 0] = static_cast<uint8_t>(c[0]);
    pm.rgba[i * 4 + 1] = static_cast<uint8_t>(c[1]);
    pm.rgba[i * 4 + 2] = static_cast<uint8_t>(c[2]);
    pm.rgba[i * 4 + 3] = holes && holes[i] == '.' ? 0 : 255;
  }
  return image_from_pixmap(pm, flags);
}

TEST_F(PlatformDraw, TintAlphaAndAdditiveBlends) {
  image white = solid_image(4, 4, {255, 255, 255});
  set_color(255, 0, 0);
  draw_image(white, 0, 0);
  EXPECT_EQ(pixel(1, 1), (rgb{255, 0, 0}));

  // Half opacity over black.
  set_color(255, 255, 255);
  set_blend(blend_mode::alpha);
  set_alpha(0.5f);
  draw_image(white, 10, 0);
  rgb half = pixel(11, 1);
  for (int v : half) EXPECT_NEAR(v, 128, 2);

  // Solid ignores the opacity.
  set_blend(blend_mode::solid);
  draw_image(white, 20, 0);
  EXPECT_EQ(pixel(21, 1), (rgb{255, 255, 255}));

  // Additive: source times opacity added to what is there, saturating.
  set_color(255, 255, 255);
  set_blend(blend_mode::solid);
  draw_rect(30, 0, 8, 8);
  set_color(100, 0, 0);
  draw_rect(30, 0, 4, 4);
  image mid = solid_image(8, 8, {100, 50, 0});
  set_color(255, 255, 255);
  set_blend(blend_mode::add);
  set_alpha(1);
  draw_image(mid, 30, 0);
  EXPECT_EQ(pixel(31, 1), (rgb{200, 50, 0}));
  EXPECT_EQ(pixel(35, 5), (rgb{255, 255, 255}));
  set_alpha(0.5f);
  draw_image(mid, 40, 0);
  rgb added = pixel(41, 1);
  EXPECT_NEAR(added[0], 50, 2);
  EXPECT_NEAR(added[1], 25, 2);
}

TEST_F(PlatformDraw, TransparentPixelsStayTransparentInEveryBlend) {
  set_color(0, 0, 255);
  draw_rect(0, 0, 64, 48);
  image holed = solid_image(2, 1, {255, 255, 0}, "#.");
  set_color(255, 255, 255);
  for (blend_mode m : {blend_mode::solid, blend_mode::alpha, blend_mode::add}) {
    set_blend(m);
    draw_image(holed, 10, 10);
    EXPECT_EQ(pixel(11, 10), (rgb{0, 0, 255})) << static_cast<int>(m);
  }
}

struct turn_case {
  float degrees;
  std::array<int, 2> red, green;  // where the image's two pixels land
};

TEST_F(PlatformDraw, RotationTurnsAboutTheHandle) {
  // A 2 x 1 image, red then green, handle on its first pixel, drawn at (10, 10).
  pixmap_type pm;
  pm.w = 2, pm.h = 1;
  pm.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  image img = image_from_pixmap(pm, IMG_PLAIN);
  const std::vector<turn_case> cases = {
      {0, {10, 10}, {11, 10}},   {90, {9, 10}, {9, 11}},     {180, {9, 9}, {8, 9}},
      {270, {10, 9}, {10, 8}},   {-90, {10, 9}, {10, 8}},    {450, {9, 10}, {9, 11}},
      {-180, {9, 9}, {8, 9}},    {-630, {9, 10}, {9, 11}},
  };
  for (const turn_case& c : cases) {
    cls();
    set_rotation(c.degrees);
    draw_image(img, 10, 10);
    EXPECT_EQ(pixel(c.red[0], c.red[1]), (rgb{255, 0, 0})) << c.degrees;
    EXPECT_EQ(pixel(c.green[0], c.green[1]), (rgb{0, 255, 0})) << c.degrees;
    pixmap_type all = grab_pixmap(0, 0, 64, 48);
    int lit = 0;
    for (size_t i = 0; i < all.rgba.size(); i += 4) lit += all.rgba[i] || all.rgba[i + 1];
    EXPECT_EQ(lit, 2) << c.degrees;
  }
  set_rotation(0);

  // Free angles go through the renderer's own rotation: the handle stays put.
  image block = solid_image(9, 9, {255, 255, 255});
  image_mid_handle(block);
  cls();
  set_rotation(45);
  draw_image(block, 30, 30);
  set_rotation(0);
  EXPECT_EQ(pixel(30, 30), (rgb{255, 255, 255}));
  EXPECT_EQ(pixel(30, 26), (rgb{255, 255, 255}));  // a corner now points up
  EXPECT_EQ(pixel(35, 31), (rgb{255, 255, 255}));  // and one to the right
  EXPECT_EQ(pixel(26, 26), (rgb{0, 0, 0}));        // where the upright corner was
}

TEST_F(PlatformDraw, ScaleStretchesFromTheHandle) {
  image dot = solid_image(1, 1, {255, 255, 255});
  set_scale(3, 2);
  draw_image(dot, 5, 5);
  image two = solid_image(2, 2, {0, 255, 0});
  image_handle(two, 1, 1);
  draw_image(two, 30, 30);  // handle (1, 1) scaled to (3, 2): covers 27..32 x 28..31
  set_scale(1, 1);
  for (int y = 3; y < 9; ++y)
    for (int x = 3; x < 10; ++x)
      EXPECT_EQ(pixel(x, y)[0], (x >= 5 && x < 8 && y >= 5 && y < 7) ? 255 : 0) << x << "," << y;
  EXPECT_EQ(pixel(27, 28), (rgb{0, 255, 0}));
  EXPECT_EQ(pixel(32, 31), (rgb{0, 255, 0}));
  EXPECT_EQ(pixel(26, 28), (rgb{0, 0, 0}));
  EXPECT_EQ(pixel(33, 31), (rgb{0, 0, 0}));
}

TEST_F(PlatformDraw, ViewportClipsDrawingAndCls) {
  set_color(255, 255, 255);
  draw_rect(0, 0, 64, 48);
  set_viewport(10, 10, 5, 4);
  set_cls_color(0, 0, 200);
  cls();
  set_color(255, 0, 0);
  draw_image(solid_image(20, 20, {255, 255, 255}), 0, 0);
  reset_viewport();
  EXPECT_EQ(pixel(10, 10), (rgb{255, 0, 0}));
  EXPECT_EQ(pixel(14, 13), (rgb{255, 0, 0}));
  EXPECT_EQ(pixel(15, 13), (rgb{255, 255, 255}));
  EXPECT_EQ(pixel(14, 14), (rgb{255, 255, 255}));
  EXPECT_EQ(pixel(9, 9), (rgb{255, 255, 255}));

  // cls fills only the viewport.
  set_viewport(20, 20, 3, 3);
  cls();
  reset_viewport();
  EXPECT_EQ(pixel(21, 21), (rgb{0, 0, 200}));
  EXPECT_EQ(pixel(23, 21), (rgb{255, 255, 255}));
  EXPECT_EQ(pixel(19, 19), (rgb{255, 255, 255}));
}

TEST_F(PlatformDraw, BackBufferPersistsAcrossPresents) {
  set_color(255, 0, 0);
  draw_rect(0, 0, 4, 4);
  present();
  set_color(0, 255, 0);
  draw_rect(10, 0, 4, 4);
  present();
  EXPECT_EQ(pixel(1, 1), (rgb{255, 0, 0}));
  EXPECT_EQ(pixel(11, 1), (rgb{0, 255, 0}));
  // A frame that starts with a full cls replaces everything.
  set_cls_color(9, 9, 9);
  cls();
  present();
  EXPECT_EQ(pixel(1, 1), (rgb{9, 9, 9}));
}

TEST_F(PlatformDraw, GrabsSeeExactlyWhatWasDrawn) {
  set_color(255, 255, 255);
  draw_rect(0, 0, 2, 2);
  image shot = grab_image(0, 0, 4, 4, IMG_PLAIN);
  ASSERT_NE(shot, nullptr);
  set_color(0, 0, 255);
  draw_rect(0, 0, 2, 2);  // drawn after the grab: not in it
  cls();
  set_color(255, 255, 255);
  draw_image(shot, 20, 20);
  EXPECT_EQ(pixel(21, 21), (rgb{255, 255, 255}));
  EXPECT_EQ(pixel(22, 22), (rgb{0, 0, 0}));

  // Outside the display a grab is black and opaque.
  pixmap_type edge = grab_pixmap(62, 0, 4, 1);
  ASSERT_EQ(edge.w, 4);
  EXPECT_EQ(edge.rgba[3 * 4 + 0], 0);
  EXPECT_EQ(edge.rgba[3 * 4 + 3], 255);
}

TEST_F(PlatformDraw, RepeatedFramesAreNotRasterisedAgain) {
  image piece = solid_image(6, 6, {200, 100, 50});
  auto frame = [&](int x) {
    cls();
    set_rotation(90);
    draw_image(piece, x, 10);
    set_rotation(0);
  };
  frame(10);
  EXPECT_TRUE(platform_flush());
  frame(10);
  EXPECT_FALSE(platform_flush());  // identical: the buffer already holds it
  frame(10);
  set_color(0, 255, 0);
  draw_rect(40, 40, 2, 2);  // adds to the frame: only the addition is drawn
  set_color(255, 255, 255);
  EXPECT_TRUE(platform_flush());
  EXPECT_EQ(pixel(41, 41), (rgb{0, 255, 0}));
  frame(20);  // moved: redrawn from the cls
  EXPECT_TRUE(platform_flush());
  EXPECT_EQ(pixel(41, 41), (rgb{0, 0, 0}));
  EXPECT_EQ(pixel(16, 12), (rgb{200, 100, 50}));

  // A grab in the middle of a frame, then the frame goes on: the rest is drawn too.
  cls();
  set_color(255, 0, 0);
  draw_rect(0, 0, 2, 2);
  EXPECT_EQ(pixel(0, 0), (rgb{255, 0, 0}));
  set_color(0, 0, 255);
  draw_rect(4, 0, 2, 2);
  present();
  EXPECT_EQ(pixel(0, 0), (rgb{255, 0, 0}));
  EXPECT_EQ(pixel(4, 0), (rgb{0, 0, 255}));
}

// The desktop mends only the damaged part of a changed frame; the result must be the
// full redraw's, pixel for pixel.
TEST_F(PlatformDraw, DamagedRepaintMatchesAFullRedraw) {
  std::string why;
  ASSERT_TRUE(display_open(200, 150, 0, 60, true, "t", why));
  draw_damage_in_headless(true);
  std::vector<image> pieces;
  for (int k = 0; k < 12; ++k) {
    pieces.push_back(solid_image(7 + k % 3, 6 + k % 2, {40 + 15 * k, 200 - 10 * k, 90},
                                 "#.#####.####.###.####.##########.####.#####.###########.####.###"));
    image_handle(pieces.back(), k % 4, k % 3);
  }
  auto frame = [&](int t) {
    set_cls_color(20, 40, 20);
    cls();
    set_blend(blend_mode::alpha);
    set_alpha(1);
    for (int k = 0; k < 12; ++k) {
      set_rotation((k % 4) * 90.0f);
      draw_image(pieces[k], 20 + (k % 4) * 40, 20 + (k / 4) * 40);
    }
    set_rotation(((t / 5) % 4) * 90.0f);  // the carried piece, turned now and then
    draw_image(pieces[t % 12], 30 + 3 * t, 35 + t);
    set_rotation(0);
    set_alpha(0.5f);
    set_color(255, 255, 0);
    draw_rect(120, 100 + t % 3, 9, 5);  // a blinking translucent marker
    set_color(255, 255, 255);
  };
  frame(0);
  platform_flush();
  for (int t = 1; t < 30; ++t) {
    // A pixel far from every change, painted behind the recorder's back: a repaint of
    // the damage alone leaves it, a full redraw would paint over it.
    SDL_SetRenderDrawColor(g_platform.renderer, 255, 0, 255, 255);
    SDL_RenderDrawPoint(g_platform.renderer, 195, 5);
    frame(t);
    pixmap_type mended = grab_pixmap(0, 0, 200, 150);
    EXPECT_EQ(mended.rgba[(5 * 200 + 195) * 4 + 1], 0) << "frame " << t << " was redrawn in full";
    mended.rgba[(5 * 200 + 195) * 4 + 0] = 20, mended.rgba[(5 * 200 + 195) * 4 + 1] = 40;
    mended.rgba[(5 * 200 + 195) * 4 + 2] = 20;
    draw_reset();
    frame(t);
    pixmap_type full = grab_pixmap(0, 0, 200, 150);
    size_t differ = 0;
    for (size_t i = 0; i < full.rgba.size(); ++i) differ += full.rgba[i] != mended.rgba[i];
    EXPECT_EQ(differ, 0u) << "frame " << t;
  }
  draw_damage_in_headless(false);
}

TEST_F(PlatformDraw, FreedImageStillShowsWhereItWasDrawn) {
  image img = solid_image(3, 3, {0, 200, 0});
  draw_image(img, 5, 5);
  free_image(img);
  free_image(nullptr);
  image other = solid_image(3, 3, {0, 0, 200});  // may reuse the freed memory
  draw_image(other, 20, 5);
  EXPECT_EQ(pixel(6, 6), (rgb{0, 200, 0}));
  EXPECT_EQ(pixel(21, 6), (rgb{0, 0, 200}));
}

TEST_F(PlatformDraw, ImagesLoadMaskedFromBmpAndRefuseBadFiles) {
  const std::string dir = ::testing::TempDir();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(s, nullptr);
  uint8_t* p = static_cast<uint8_t*>(s->pixels);
  const uint8_t px[9] = {0, 0, 0, 10, 0, 0, 255, 255, 255};
  std::copy(px, px + 9, p);
  ASSERT_EQ(SDL_SaveBMP(s, (dir + "qv_mask.bmp").c_str()), 0);
  SDL_FreeSurface(s);

  image masked = load_image(dir + "qv_mask.bmp", IMG_MASKED | IMG_FILTERED);
  image plain = load_image(dir + "qv_mask.bmp", IMG_PLAIN);
  ASSERT_NE(masked, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(image_width(masked), 3);
  EXPECT_EQ(image_height(masked), 1);
  image dot = solid_image(1, 1, {255, 255, 255});
  // Only exact black is cut out; nearly black (10, 0, 0) stays.
  EXPECT_FALSE(images_collide(masked, 0, 0, 0, dot, 0, 0, 0));
  EXPECT_TRUE(images_collide(masked, 0, 0, 0, dot, 1, 0, 0));
  EXPECT_TRUE(images_collide(plain, 0, 0, 0, dot, 0, 0, 0));
  set_color(0, 0, 255);
  draw_rect(0, 0, 64, 48);
  set_color(255, 255, 255);
  draw_image(masked, 0, 0);
  EXPECT_EQ(pixel(0, 0), (rgb{0, 0, 255}));
  EXPECT_EQ(pixel(1, 0), (rgb{10, 0, 0}));

  std::string why;
  pixmap_type pm;
  std::ofstream(dir + "qv_junk.png") << "not an image at all";
  EXPECT_FALSE(pixmap_load(dir + "qv_junk.png", pm, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(load_image(dir + "qv_junk.png", IMG_PLAIN), nullptr);
  EXPECT_EQ(load_image(dir + "qv_missing.bmp", IMG_PLAIN), nullptr);
  // A BMP cut short after its header.
  std::ifstream in(dir + "qv_mask.bmp", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir + "qv_short.bmp", std::ios::binary) << bytes.substr(0, 30);
  EXPECT_FALSE(pixmap_load(dir + "qv_short.bmp", pm, &why));
}

// A picture decoded when first used: drawn and tested exactly as one decoded at once;
// damage found at load as decoding would find it; pixels that fail after all stay
// transparent.
TEST_F(PlatformDraw, ImagesDecodedLaterDrawAsDecodedAtOnce) {
  const std::string dir = ::testing::TempDir();
  pixmap_type pm;
  pm.w = 7, pm.h = 5;
  for (int i = 0; i < pm.w * pm.h; ++i)
    pm.rgba.insert(pm.rgba.end(), {uint8_t(i * 7), uint8_t(200 - i), 90, uint8_t(i % 6 ? 255 : 0)});
  std::string good;
  ASSERT_TRUE(png_encode(pm, 6, good));
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  };
  const size_t idat = good.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string flipped = good;
  flipped[idat + 6] ^= 0x20;
  // Garbage inside the compressed pixels, its check sum made right again: only
  // inflating finds it.
  std::string crafted = flipped;
  const uint32_t len = static_cast<uint8_t>(good[idat - 1]) | static_cast<uint8_t>(good[idat - 2]) << 8;
  uLong sum = crc32(0, reinterpret_cast<const Bytef*>(crafted.data() + idat), len + 4);
  for (int k = 0; k < 4; ++k) crafted[idat + 4 + len + k] = static_cast<char>(sum >> (24 - 8 * k));
  EXPECT_TRUE(png_intact(good));
  EXPECT_TRUE(png_intact(crafted));

  struct refused_case {
    const char* name;
    std::string bytes;
  };
  for (const refused_case& c : {refused_case{"cut short", good.substr(0, good.size() - 20)},
                                refused_case{"a byte damaged", flipped},
                                refused_case{"no end", good.substr(0, good.size() - 12)}}) {
    EXPECT_FALSE(png_intact(c.bytes)) << c.name;
    EXPECT_EQ(load_image(write("qv_later_bad.png", c.bytes), IMG_PLAIN | IMG_LATER), nullptr)
        << c.name;
  }

  const std::string path = write("qv_later.png", good);
  image now = load_image(path, IMG_MASKED);
  image later = load_image(path, IMG_MASKED | IMG_LATER);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(image_width(later), 7);
  EXPECT_EQ(image_height(later), 5);
  image dot = solid_image(1, 1, {255, 255, 255});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(images_collide(later, 0, 0, 0, dot, x, y, 0),
                images_collide(now, 0, 0, 0, dot, x, y, 0)) << x << "," << y;
  cls();
  draw_image(now, 0, 0);
  const pixmap_type want = grab_pixmap(0, 0, 7, 5);
  cls();
  draw_image(load_image(path, IMG_MASKED | IMG_LATER), 0, 0);
  EXPECT_EQ(grab_pixmap(0, 0, 7, 5).rgba, want.rgba);

  image failed = load_image(write("qv_later_crafted.png", crafted), IMG_PLAIN | IMG_LATER);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(image_width(failed), 7);
  set_cls_color(1, 2, 3);
  cls();
  draw_image(failed, 0, 0);
  EXPECT_EQ(pixel(3, 2), (rgb{1, 2, 3}));
  EXPECT_FALSE(images_collide(failed, 0, 0, 0, dot, 3, 2, 0));
}

// Every screen pixel the renderer lights must be exactly the pixels the collision test
// finds under a one-pixel pointer, for each turn, odd and even sizes, any handle.
TEST_F(PlatformDraw, CollisionAgreesWithTheRenderer) {
  struct shape_case {
    int w, h, hx, hy;
    const char* holes;
  };
  const std::vector<shape_case> shapes = {
      {3, 2, 0, 0, "#.##.#"},
      {4, 4, 2, 2, "#..##.##.####..#"},
      {5, 3, 4, 1, "##.#..###.#.###"},
      {1, 1, 0, 0, "#"},
      {2, 5, 1, 4, "#..##..###"},
  };
  image pointer = solid_image(1, 1, {255, 255, 255});
  for (const shape_case& sc : shapes) {
    image img = solid_image(sc.w, sc.h, {255, 255, 255}, sc.holes, IMG_FILTERED);
    image_handle(img, sc.hx, sc.hy);
    for (int q = 0; q < 4; ++q) {
      cls();
      set_rotation(q * 90.0f);
      draw_image(img, 20, 20);
      set_rotation(0);
      pixmap_type shot = grab_pixmap(0, 0, 40, 40);
      int lit = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool drawn = shot.rgba[(y * 40 + x) * 4] > 0;
          lit += drawn;
          EXPECT_EQ(images_collide(img, 20, 20, q, pointer, x, y, 0), drawn)
              << sc.w << "x" << sc.h << " turn " << q << " at " << x << "," << y;
          // The collision is symmetric and counts whole turns only.
          EXPECT_EQ(images_collide(pointer, x, y, 0, img, 20, 20, q + 4), drawn);
        }
      int opaque = 0;
      for (const char* c = sc.holes; *c; ++c) opaque += *c == '#';
      EXPECT_EQ(lit, opaque) << sc.w << "x" << sc.h << " turn " << q;
    }
  }
}

TEST_F(PlatformDraw, PickingSeesThroughTransparentPixels) {
  // The upper piece has a hole exactly over an opaque pixel of the lower one.
  image lower = solid_image(3, 3, {255, 0, 0});
  image upper = solid_image(3, 3, {0, 255, 0}, "####.####");
  image_mid_handle(lower);
  image_mid_handle(upper);
  image pointer = solid_image(1, 1, {255, 255, 255});
  EXPECT_FALSE(images_collide(upper, 11, 11, 0, pointer, 11, 11, 0));
  EXPECT_TRUE(images_collide(lower, 11, 11, 0, pointer, 11, 11, 0));
  // Turned about a handle on a pixel corner, the hole moves with the turn.
  EXPECT_FALSE(images_collide(upper, 11, 11, 1, pointer, 10, 11, 0));
  EXPECT_TRUE(images_collide(upper, 11, 11, 1, pointer, 11, 11, 0));
  EXPECT_TRUE(images_collide(lower, 11, 11, 1, pointer, 10, 11, 0));
  // Two pieces side by side touch only when their opaque pixels overlap.
  EXPECT_FALSE(images_collide(lower, 0, 0, 0, upper, 3, 0, 0));
  EXPECT_TRUE(images_collide(lower, 0, 0, 0, upper, 2, 0, 0));
  EXPECT_FALSE(images_collide(nullptr, 0, 0, 0, upper, 0, 0, 0));
}

TEST_F(PlatformDraw, TextHasASizeAndTakesTheCurrentColour) {
  EXPECT_GT(text_width("Quarvel v6"), 0);
  EXPECT_GT(text_height("Quarvel v6"), 0);
  EXPECT_GT(text_width("Quarvel v6"), text_width("Q"));
  font big = load_font(QV_SOURCE_DIR "/data-src/fonts/Tahoma.ttf", 22);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(load_font("/no/such/font.ttf", 22), nullptr);
  set_font(big);
  EXPECT_EQ(get_font(), big);
  const int w = text_width("please wait"), h = text_height("please wait");
  EXPECT_GT(w, 40);
  EXPECT_GE(h, 22);

  set_color(255, 255, 192);
  draw_text("please wait", 2, 2);
  pixmap_type shot = grab_pixmap(0, 0, 64, 48);
  int lit = 0, wrong = 0, left = 64, right = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = &shot.rgba[(y * 64 + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      ++lit;
      left = std::min(left, x), right = std::max(right, x);
      // Anti-aliased edges are darker, never another hue: red = green >= blue.
      if (p[0] != p[1] || p[2] > p[0]) ++wrong;
    }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(wrong, 0);
  EXPECT_GE(left, 2);
  set_font(nullptr);
  EXPECT_EQ(get_font(), nullptr);
  EXPECT_GT(text_width("x"), 0);  // the default font
}

TEST(PlatformDisplay, ModesAndFailureInHeadless) {
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
  headless_set_modes({{1024, 768, 16, 75}});
  ASSERT_EQ(display_modes().size(), 1u);
  EXPECT_EQ(display_modes()[0].hz, 75);
  ASSERT_TRUE(display_open(800, 600, 0, 60, true, "t", why));
  EXPECT_EQ(display_width(), 800);
  EXPECT_EQ(display_depth(), 0);
  EXPECT_EQ(display_hz(), 60);
  image keep = solid_image(2, 2, {1, 2, 3});
  draw_image(keep, 0, 0);
  ASSERT_TRUE(display_open(1024, 768, 16, 75, false, "t", why));
  EXPECT_EQ(display_width(), 1024);
  EXPECT_EQ(display_height(), 768);
  EXPECT_EQ(display_depth(), 16);
  EXPECT_EQ(display_hz(), 75);
  // Re-opened: a fresh black buffer, and images made before still draw.
  EXPECT_EQ(pixel(0, 0), (rgb{0, 0, 0}));
  draw_image(keep, 1000, 700);
  EXPECT_EQ(pixel(1001, 701), (rgb{1, 2, 3}));
  headless_fail_display(true);
  EXPECT_FALSE(display_open(800, 600, 0, 60, true, "t", why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(display_open(800, 600, 0, 60, true, "t", why));  // fails once only
  platform_quit();
}

}  // namespace
