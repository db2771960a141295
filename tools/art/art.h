// quarvel-art: draws every image of the data folder and synthesises its sounds and
// music. Everything here is made from code at build time, so the data folder can be
// rebuilt byte for byte from the sources (fixed seeds, no clock, no outside samples).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

using namespace qv;

// ---------------------------------------------------------------- colour and canvas
// Straight (not premultiplied) colour, each channel 0..1.
struct rgba_type {
  float r = 0, g = 0, b = 0, a = 1;
};

rgba_type rgb(int r, int g, int b, float a = 1.0f);
rgba_type mix(const rgba_type& p, const rgba_type& q, float t);
rgba_type shade(const rgba_type& c, float f);  // f < 1 darkens, f > 1 lightens toward white

// Premultiplied RGBA floats, row by row. Compositing in premultiplied form keeps
// anti-aliased edges free of dark fringes when shapes are stacked.
struct canvas_type {
  int w = 0;
  int h = 0;
  std::vector<float> px;
};

struct rect_type {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive: the rect covers x0 <= x < x1
};

canvas_type canvas_make(int w, int h, rgba_type fill);
// Source-over of colour c with extra coverage 0..1.
void blend_pixel(canvas_type& cv, int x, int y, const rgba_type& c, float cover);
// Additive: adds c's channels scaled by cover (for light).
void add_pixel(canvas_type& cv, int x, int y, const rgba_type& c, float cover);
rgba_type canvas_at(const canvas_type& cv, int x, int y);  // straight colour

// Signed distance in pixels (negative inside) and a paint per point.
using sdf_fn = std::function<float(float x, float y)>;
using paint_fn = std::function<rgba_type(float x, float y)>;

// Fills the shape with the paint over the pixels of area (clipped to the canvas);
// soft is the width of the edge ramp in pixels (1 = a crisp anti-aliased edge,
// larger for blurred shadows and glows).
void fill_sdf(canvas_type& cv, const rect_type& area, const sdf_fn& sdf,
              const paint_fn& paint, float soft = 1.0f);
paint_fn flat(const rgba_type& c);
paint_fn vertical_gradient(float y0, float y1, const rgba_type& top, const rgba_type& bottom);

float sd_round_rect(float x, float y, const rect_type& r, float radius);
float sd_circle(float x, float y, float cx, float cy, float radius);
float sd_segment(float x, float y, float ax, float ay, float bx, float by, float radius);
struct point_type {
  float x = 0, y = 0;
};
float sd_polygon(float x, float y, const std::vector<point_type>& poly);

rect_type grow(const rect_type& r, float d);
rect_type whole(const canvas_type& cv);

// Converts to 8-bit RGBA. Masked images (the game keys out pure black): every pixel
// with no coverage becomes (0, 0, 0, 0) and no visible pixel is left pure black.
// Plain images are made fully opaque. Light (frames drawn additively): the colour is
// the light itself, opaque, and black is left black so the mask drops it.
enum class alpha_rule { plain, masked, light };
pixmap_type canvas_pixels(const canvas_type& cv, alpha_rule rule);

// ---------------------------------------------------------------- text
// The two fonts of the data folder: the sans face for every label, the mono
// bold italic only where a typewriter look is wanted.
enum class face_kind { sans, mono };
struct text_style_type {
  face_kind face = face_kind::sans;
  int px = 16;         // pixel size
  float bold = 0.0f;   // synthetic emboldening in pixels (0: regular)
  rgba_type colour;
};

bool fonts_open(const std::string& dir, std::string& why);
void fonts_close();
int label_width(const text_style_type& st, const std::string& text);
int cap_height(const text_style_type& st);  // height of a capital H
// Draws text with its baseline at y and its left edge at x.
void draw_label(canvas_type& cv, const text_style_type& st, const std::string& text, float x,
                float y);
// Centres a line of capitals-and-lowercase on (cx, cy) by the capital height.
void draw_label_centred(canvas_type& cv, const text_style_type& st, const std::string& text,
                        float cx, float cy);

// ---------------------------------------------------------------- house style
extern const rgba_type g_ink;         // dark text
extern const rgba_type g_ink_soft;    // secondary text
extern const rgba_type g_panel_top;   // panel gradient
extern const rgba_type g_panel_bottom;
extern const rgba_type g_accent_go;     // buttons that start or fetch a jigsaw
extern const rgba_type g_accent_stop;   // exit, "No"
extern const rgba_type g_accent_yes;    // accept, "Yes"
extern const rgba_type g_accent_quiet;  // cancel

// A whole-image panel: gradient, dark outer line, light inner rim.
void draw_panel(canvas_type& cv);
// A raised button filling r exactly (its rounded body covers the rect's pixels), with a
// soft shadow below it and a centred white label.
void draw_button(canvas_type& cv, const rect_type& r, const rgba_type& accent,
                 const std::string& label, int px);

// The desktop icon at the hicolor theme's sizes, under dir + "hicolor/NxN/apps/".
bool make_app_icons(const std::string& dir, std::string& why);

// ---------------------------------------------------------------- output
// Each writer goes through a temporary file and a rename, so a failed run never leaves
// a half-written file under the final name. False, with the reason in why, on failure.
bool save_png(const canvas_type& cv, alpha_rule rule, const std::string& path, std::string& why);
bool save_bmp(const canvas_type& cv, const std::string& path, std::string& why);
bool save_wav(const std::vector<float>& mono, int rate, const std::string& path, std::string& why);
bool save_ogg(const std::vector<float>& left, const std::vector<float>& right, int rate,
              float quality, const std::string& path, std::string& why);
bool commit_file(const std::string& tmp, const std::string& path, std::string& why);

// ---------------------------------------------------------------- the pieces of work
// Each writes its files under the data folder (ending with "/") and returns false with
// the reason on the first failure.
bool make_popups(const std::string& data, std::string& why);
bool make_preferences(const std::string& data, std::string& why);
bool make_help(const std::string& data, std::string& why);
bool make_jigsaw_icon(const std::string& data, std::string& why);
bool make_sprites(const std::string& data, std::string& why);
bool make_trays(const std::string& data, std::string& why);
bool make_flash(const std::string& data, std::string& why);
bool make_sounds(const std::string& data, std::string& why);
bool make_music(const std::string& data, std::string& why);

// ---------------------------------------------------------------- other languages
// Loads a compiled catalogue (.mo): from then on _() and tr_n() in the drawing code give
// its words. False, with the reason, when the file is missing or not a catalogue.
bool catalogue_load(const std::string& path, std::string& why);
// Back to English.
void catalogue_clear();

// ---------------------------------------------------------------- sound helpers
// A small deterministic generator (xorshift32), so every run synthesises the same noise.
struct noise_type {
  uint32_t state = 0x9e3779b9u;
};
float noise_next(noise_type& n);  // uniform in -1..1

// Stereo reverb (parallel combs into series all-passes, tuned apart per channel).
void reverb_stereo(std::vector<float>& left, std::vector<float>& right, int rate, float room,
                   float damp, float wet);
