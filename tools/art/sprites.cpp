// Small images: the pointer and its hit pixel, the back-to-the-table icon, the page
// arrows, the kill mark, the colour swatch and the box screen's trays.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "art.h"
#include "core/tr.h"

// Value noise from a hashed lattice, smooth enough for wood grain and felt.
static float hash2(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<float>(0xffffff);
}

static float value_noise(float x, float y, uint32_t seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
  float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

static bool make_pointer(const std::string& data, std::string& why) {
  // Classic arrow with its tip on pixel (0, 0). The image is keyed on pure black, so
  // the outline is a near-black and the hard outer edge has no anti-aliasing to key.
  const std::vector<point_type> arrow = {{0, 0},         {0, 18.6f},    {4.0f, 15.0f},
                                         {7.0f, 22.4f},  {11.0f, 20.7f}, {8.0f, 13.8f},
                                         {13.4f, 13.8f}};
  canvas_type cv = canvas_make(16, 24, rgb(0, 0, 0));
  const rgba_type outline = rgb(14, 14, 18);
  for (int y = 0; y < cv.h; ++y) {
    for (int x = 0; x < cv.w; ++x) {
      float d = sd_polygon(x + 0.5f, y + 0.5f, arrow);
      if (d > 0.55f && !(x == 0 && y == 0)) continue;
      // Inside the outline the fill fades from white to a cool grey toward the tail,
      // with a one-pixel blend into the outline for a smooth inner edge.
      float t = std::clamp(-d - 0.6f, 0.0f, 1.0f);
      rgba_type fill = mix(rgb(255, 255, 255), rgb(214, 220, 232), y / 22.0f);
      blend_pixel(cv, x, y, mix(outline, fill, t), 1.0f);
    }
  }
  if (!save_bmp(cv, data + "images/pointer.bmp", why)) return false;
  canvas_type white = canvas_make(1, 1, rgb(255, 255, 255));
  return save_bmp(white, data + "images/white.bmp", why);
}

// A jigsaw piece: a square body with a knob on the right and on top, a socket on
// the left. Signed distance by union and subtraction of simple shapes.
static float sd_piece(float x, float y, float cx, float cy, float s) {
  rect_type body{cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2};
  float r = s * 0.2f;
  float d = sd_round_rect(x, y, body, s * 0.08f);
  d = std::min(d, sd_circle(x, y, body.x1 + r * 0.75f, cy, r));
  d = std::min(d, sd_circle(x, y, cx, body.y0 - r * 0.75f, r));
  d = std::max(d, -sd_circle(x, y, body.x0 + r * 0.75f, cy, r));
  return d;
}

bool make_jigsaw_icon(const std::string& data, std::string& why) {
  // 58 x 32 at (7, 41): clear of the box label above (ends at y 36) and of the
  // piece area below (starts at y 77).
  canvas_type cv = canvas_make(58, 32, g_panel_top);
  draw_panel(cv);
  float cx = 13.5f, cy = 19.5f, s = 13;
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_piece(x - 1, y - 1.5f, cx, cy, s); },
           flat(rgb(60, 40, 20, 0.3f)), 1.6f);
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_piece(x, y, cx, cy, s); },
           flat(shade(g_accent_go, 0.6f)));
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_piece(x, y, cx, cy, s) + 1; },
           vertical_gradient(cy - s, cy + s / 2, shade(g_accent_go, 1.35f), g_accent_go));
  text_style_type st;
  st.px = 10;
  st.bold = 0.5f;
  st.colour = g_ink;
  // TRANSLATORS: the word under the box screen's way back to the table: 58 pixels wide
  // at most, in small bold letters; a long word is drawn smaller.
  const char* word = _("Table");
  while (st.px > 7 && label_width(st, word) > 34) --st.px;
  draw_label_centred(cv, st, word, 41.5f, 16.5f);
  return save_png(cv, alpha_rule::plain, data + "images/jigsaw.png", why);
}

static float sd_triangle_dir(float x, float y, float tip_x, float cy, float w, float h) {
  // A triangle with its tip at (tip_x, cy); w > 0 points right, w < 0 points left.
  std::vector<point_type> tri = {{tip_x, cy}, {tip_x - w, cy - h / 2}, {tip_x - w, cy + h / 2}};
  return sd_polygon(x, y, tri) - 0.6f;  // slightly rounded corners
}

static bool make_arrows(const std::string& data, std::string& why) {
  // 85 x 41: the click region of a page arrow, from the drawn top-left corner.
  const char* files[4] = {"arrow1.png", "arrow2.png", "arrow3.png", "arrow4.png"};
  for (int n = 0; n < 4; ++n) {
    canvas_type cv = canvas_make(85, 41, rgb(0, 0, 0, 0));
    rect_type r{1, 1, 84, 40};
    fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, r, 10); },
             flat(shade(g_accent_go, 0.6f)));
    rect_type in = grow(r, -1.2f);
    fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, in, 9); },
             vertical_gradient(in.y0, in.y1, shade(g_accent_go, 1.3f), shade(g_accent_go, 0.88f)));
    rect_type gloss{in.x0 + 2, in.y0 + 1, in.x1 - 2, 20};
    fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, gloss, 7); },
             vertical_gradient(gloss.y0, gloss.y1, rgb(255, 255, 255, 0.3f),
                               rgb(255, 255, 255, 0.03f)));
    // The glyph: first |<<, previous <, next >, last >>|, centred on the button.
    float cy = 20.5f, h = 18, w = 13;
    bool right = n >= 2;
    float dir = right ? 1.0f : -1.0f;
    auto glyph = [=](float x, float y) {
      float cx = 42.5f;
      if (n == 1 || n == 2) return sd_triangle_dir(x, y, cx + dir * w / 2, cy, dir * w, h);
      // Two triangles and a bar; the bar sits on the side the arrow points to.
      float d = sd_triangle_dir(x, y, cx + dir * 3, cy, dir * w, h);
      d = std::min(d, sd_triangle_dir(x, y, cx + dir * 3 + dir * w, cy, dir * w, h));
      float bar_x = cx + dir * (w + 6);
      rect_type bar{bar_x - 1.8f, cy - h / 2, bar_x + 1.8f, cy + h / 2};
      return std::min(d, sd_round_rect(x, y, bar, 0.8f));
    };
    auto shifted = [=](float x, float y) { return glyph(x, y - 1); };
    fill_sdf(cv, grow(r, 1), shifted, flat(shade(g_accent_go, 0.5f)), 1.2f);
    fill_sdf(cv, grow(r, 1), glyph, flat(rgb(255, 255, 255)));
    if (!save_png(cv, alpha_rule::masked, data + "images/" + files[n], why)) return false;
  }
  return true;
}

static bool make_cross(const std::string& data, std::string& why) {
  // Drawn over a library thumbnail (about 95 x 71): a bold red X corner to corner, with
  // a white rim so it shows on red pictures too.
  canvas_type cv = canvas_make(95, 71, rgb(0, 0, 0, 0));
  auto x_shape = [](float x, float y, float r) {
    return std::min(sd_segment(x, y, 15, 11, 80, 60, r), sd_segment(x, y, 80, 11, 15, 60, r));
  };
  fill_sdf(cv, whole(cv), [&](float x, float y) { return x_shape(x, y, 9.5f); },
           flat(rgb(255, 255, 255)));
  fill_sdf(cv, whole(cv), [&](float x, float y) { return x_shape(x, y, 7.5f); },
           flat(rgb(128, 18, 14)));
  fill_sdf(cv, whole(cv), [&](float x, float y) { return x_shape(x, y, 6.2f); },
           vertical_gradient(8, 63, rgb(240, 64, 52), rgb(196, 30, 24)));
  return save_png(cv, alpha_rule::masked, data + "images/cross.png", why);
}

static bool make_swatch(const std::string& data, std::string& why) {
  // Flat blocks only: the clicked pixel becomes the table colour, so no block may
  // hold a gradient or text. The first block is the game's default table colour.
  const int cols = 10, rows = 4, bw = 24, bh = 27, gap = 2;
  const int colours[rows][cols][3] = {
      {{115, 8, 33}, {140, 34, 30}, {146, 76, 24}, {118, 98, 24}, {30, 88, 42},
       {20, 88, 80}, {26, 62, 112}, {42, 40, 110}, {82, 32, 100}, {112, 22, 72}},
      {{200, 52, 50}, {222, 122, 42}, {222, 192, 64}, {122, 172, 62}, {52, 152, 92},
       {42, 162, 162}, {62, 122, 202}, {102, 92, 192}, {152, 82, 182}, {202, 82, 142}},
      {{0, 0, 0}, {28, 28, 28}, {57, 57, 57}, {85, 85, 85}, {113, 113, 113},
       {142, 142, 142}, {170, 170, 170}, {198, 198, 198}, {227, 227, 227}, {255, 255, 255}},
      {{18, 22, 40}, {28, 40, 30}, {46, 34, 24}, {72, 52, 36}, {160, 130, 90},
       {192, 176, 150}, {170, 190, 202}, {180, 200, 170}, {216, 190, 190}, {60, 70, 82}},
  };
  int w = cols * bw + (cols + 1) * gap, h = rows * bh + (rows + 1) * gap;
  canvas_type cv = canvas_make(w, h, rgb(72, 66, 60));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int* k = colours[r][c];
      int x0 = gap + c * (bw + gap), y0 = gap + r * (bh + gap);
      for (int y = y0; y < y0 + bh; ++y)
        for (int x = x0; x < x0 + bw; ++x) blend_pixel(cv, x, y, rgb(k[0], k[1], k[2]), 1.0f);
    }
  }
  return save_bmp(cv, data + "images/swatch.bmp", why);
}

static bool make_tray(const std::string& data, const char* file, int strip_w,
                      std::string& why) {
  // The tray image is drawn at (70, 5) and pieces are clipped to (76, 11) S x 58, so
  // the felt strip starts 6 pixels in and the wooden frame is 6 pixels wide.
  int w = strip_w + 12, h = 70;
  canvas_type cv = canvas_make(w, h, rgb(0, 0, 0, 0));
  rect_type outer{0, 0, static_cast<float>(w), static_cast<float>(h)};
  auto wood = [](float x, float y) {
    float grain = std::sin(x * 0.045f + 2.2f * value_noise(x * 0.02f, y * 0.35f, 7)) * 0.5f + 0.5f;
    float fleck = value_noise(x * 0.6f, y * 0.9f, 11);
    float t = 0.55f * grain + 0.15f * fleck;
    rgba_type c = mix(rgb(176, 118, 64), rgb(124, 74, 36), t);
    // Light from above: the top rail is brighter than the bottom one.
    return shade(c, 1.0f + 0.12f * (1 - y / 70.0f));
  };
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, outer, 6); },
           flat(rgb(72, 42, 20)));
  rect_type frame = grow(outer, -1);
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, frame, 5); }, wood);
  // Bevel: a light line along the top of the frame, a dark one at the inner lip.
  rect_type bevel{2, 1.5f, w - 2.0f, 2.5f};
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, bevel, 0.5f); },
           flat(rgb(255, 226, 180, 0.55f)));
  rect_type lip{5, 5, w - 5.0f, h - 5.0f};
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, lip, 2); },
           flat(rgb(60, 34, 16)));
  rect_type felt{6, 6, w - 6.0f, h - 6.0f};
  auto felt_paint = [=](float x, float y) {
    float n = value_noise(x * 0.8f, y * 0.8f, 3) * 0.6f + value_noise(x * 0.15f, y * 0.2f, 5) * 0.4f;
    rgba_type c = mix(rgb(30, 70, 52), rgb(44, 92, 68), n);
    // Recessed: the frame casts a shadow onto the felt from the top and the left.
    float shadow = 0.45f * std::exp(-(y - felt.y0) / 3.5f) + 0.3f * std::exp(-(x - felt.x0) / 3.0f);
    return shade(c, 1.0f - std::min(0.6f, shadow));
  };
  fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, felt, 1.5f); },
           felt_paint);
  return save_png(cv, alpha_rule::masked, data + "images/" + file, why);
}

bool make_sprites(const std::string& data, std::string& why) {
  return make_pointer(data, why) && make_arrows(data, why) &&
         make_cross(data, why) && make_swatch(data, why);
}

bool make_app_icons(const std::string& dir, std::string& why) {
  // The desktop's icon: a piece in the game's "go" colour on a square of the sorting
  // trays' green felt, drawn afresh at every size rather than scaled, so the small ones
  // stay crisp.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const float z = size / 64.0f;
    canvas_type cv = canvas_make(size, size, rgb(0, 0, 0, 0));
    rect_type tile{1.0f * z, 1.0f * z, size - 1.0f * z, size - 1.0f * z};
    fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, tile, 10 * z); },
             flat(rgb(24, 56, 42)));
    rect_type felt = grow(tile, -1.5f * z);
    fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_round_rect(x, y, felt, 9 * z); },
             vertical_gradient(felt.y0, felt.y1, rgb(52, 104, 78), rgb(30, 70, 52)));
    const float cx = 29 * z, cy = 36 * z, s = 30 * z;
    fill_sdf(cv, whole(cv),
             [=](float x, float y) { return sd_piece(x - 1.5f * z, y - 2 * z, cx, cy, s); },
             flat(rgb(0, 0, 0, 0.35f)), 1.0f + 1.5f * z);
    fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_piece(x, y, cx, cy, s); },
             flat(shade(g_accent_go, 0.6f)));
    fill_sdf(cv, whole(cv), [=](float x, float y) { return sd_piece(x, y, cx, cy, s) + z; },
             vertical_gradient(cy - s, cy + s / 2, shade(g_accent_go, 1.35f), g_accent_go));
    const std::string sz = std::to_string(size);
    const std::string folder = dir + "hicolor/" + sz + "x" + sz + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Named by the application's id, the name the desktop entry and software centres ask for.
    if (!save_png(cv, alpha_rule::masked, folder + "/io.github.vellmoor.Quarvel.png", why))
      return false;
  }
  return true;
}

bool make_trays(const std::string& data, std::string& why) {
  return make_tray(data, "box.png", 712, why) && make_tray(data, "boxf.png", 936, why);
}
