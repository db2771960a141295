// The game's pointer shown as the system cursor, on the desktop.
//
// In record → compare → damage → rasterise → present this runs between record and
// compare, just before a present: it may take the pointer off the end of the recorded
// frame, so the comparison sees a frame without it. Moving the pointer over a still
// table changes one small image at the end of the frame. Drawn, that costs mending two
// rectangles and showing the whole window again, every motion; as the system cursor it
// costs the X server a cursor move. The two look the same only when the pointer is
// drawn untinted, upright, unscaled and unclipped, and the window shows the display's
// pixels one to one (no letterbox, no HiDPI scaling).
#include "platform/internal.h"

namespace qv {

static SDL_Cursor* g_cursor = nullptr;
static uint64_t g_cursor_img = 0;  // image id the cursor was made from

static bool window_is_one_to_one() {
  if (!g_platform.window) return false;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(g_platform.window, &ww, &wh);
  SDL_GetWindowSizeInPixels(g_platform.window, &pw, &ph);
  return ww == g_platform.w && wh == g_platform.h && pw == ww && ph == wh;
}

static bool cursor_can_show(const draw_cmd_type& c) {
  const image_rec* img = c.img;
  if (!c.pointer || c.op != cmd_op::image || !img || c.quarter != 0) return false;
  if (c.w != img->w || c.h != img->h || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255)
    return false;
  if (c.blend == blend_mode::add) return false;
  if (c.clip_x != 0 || c.clip_y != 0 || c.clip_w != g_platform.w || c.clip_h != g_platform.h)
    return false;
  return window_is_one_to_one();
}

static bool cursor_set(image_rec* img) {
  if (g_cursor && g_cursor_img == img->id) return true;
  image_settle(img);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img->rgba.data(), img->w, img->h, 32,
                                                      img->w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_Cursor* cur = SDL_CreateColorCursor(s, img->hx, img->hy);
  SDL_FreeSurface(s);
  if (!cur) return false;
  SDL_SetCursor(cur);
  if (g_cursor) SDL_FreeCursor(g_cursor);
  g_cursor = cur;
  g_cursor_img = img->id;
  return true;
}

static void cursor_show(bool on) {
  const int want = on ? SDL_ENABLE : SDL_DISABLE;
  // Asking costs nothing; changing it talks to the X server, so only on a change.
  if (SDL_ShowCursor(SDL_QUERY) != want) SDL_ShowCursor(want);
}

void draw_pointer_as_cursor() {
  if (g_platform.kind != backend_kind::desktop) return;
  if (!g_list.empty() && g_list_full && cursor_can_show(g_list.back()) &&
      cursor_set(g_list.back().img)) {
    g_list.pop_back();
    cursor_show(true);
  } else {
    cursor_show(false);
  }
}

void draw_cursor_quit() {
  if (g_cursor) SDL_FreeCursor(g_cursor);
  g_cursor = nullptr;
  g_cursor_img = 0;
}

}  // namespace qv
