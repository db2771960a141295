// The drawing state: colour, opacity, blend, rotation, scale and viewport.
//
// This sits before the flow record → compare → damage → rasterise → present: nothing
// here draws. A draw call reads the state as it records its command (record.cpp) and
// keeps a copy, so whatever the game sets afterwards cannot reach back into a command
// already recorded. Kept apart so that the state is only ever set, not acted on.
#include <cmath>

#include "platform/internal.h"

namespace qv {

draw_state_type g_draw;

void draw_state_reset() {
  g_draw = draw_state_type{};
  draw_reset();
}

void set_color(int r, int g, int b) {
  g_draw.r = r, g_draw.g = g, g_draw.b = b;
}
void get_color(int& r, int& g, int& b) { r = g_draw.r, g = g_draw.g, b = g_draw.b; }
void set_alpha(float a) {
  g_draw.alpha = a < 0 ? 0 : a > 1 ? 1 : a;
  g_draw.alpha_byte = g_draw.alpha >= 0 ? static_cast<uint8_t>(std::lround(g_draw.alpha * 255)) : 0;
}
float get_alpha() { return g_draw.alpha; }
void set_blend(blend_mode m) { g_draw.blend = m; }
blend_mode get_blend() { return g_draw.blend; }
void set_rotation(float degrees) { g_draw.rotation = degrees; }
float get_rotation() { return g_draw.rotation; }
void set_scale(float sx, float sy) { g_draw.sx = sx, g_draw.sy = sy; }
void set_viewport(int x, int y, int w, int h) {
  g_draw.viewport = SDL_Rect{x, y, w < 0 ? 0 : w, h < 0 ? 0 : h};
  g_draw.viewport_set = true;
}
void reset_viewport() { g_draw.viewport_set = false; }
void set_clip_circle(int x, int y, int r) {
  g_draw.circle_x = x, g_draw.circle_y = y, g_draw.circle_r = r > 0 ? r : 0;
}
void clear_clip_circle() { g_draw.circle_r = 0; }
void set_cls_color(int r, int g, int b) { g_draw.cls_r = r, g_draw.cls_g = g, g_draw.cls_b = b; }

}  // namespace qv
