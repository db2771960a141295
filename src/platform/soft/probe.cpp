// Which blender SDL's software blit uses here, found out once by trying.
//
// The rasterise step of record → compare → damage → rasterise → present may draw an
// image by the game's own spans only where they give SDL's pixels to the last bit: a
// damaged repaint and a full redraw must agree, and the game's path and SDL's meet in
// one frame. SDL picks its blender by build and processor, so each candidate (blend.h)
// is checked against SDL on a private buffer, and the first that matches everywhere is
// used; where none does, SDL draws every image. The tests' switches between the two
// paths live here too, as they steer the same choice.
#include <algorithm>
#include <vector>

#include "platform/soft/soft.h"

namespace qv {

namespace soft {

soft_rows_fn g_soft_blend = nullptr;
int g_soft_index = 0;
static bool g_soft_tried = false;
bool g_soft_off = false;

// Blends every alpha 1..254 over a spread of colours through a software renderer and
// keeps the candidate that gives SDL's colours on every pixel; none: SDL draws all.
soft_rows_fn soft_blend() {
  if (g_soft_tried) return g_soft_blend;
  g_soft_tried = true;
  const int w = 256, h = 254;
  std::vector<uint32_t> src(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t r = static_cast<uint32_t>(x), g = (x * 37 + y * 11) & 255,
                     b = (255 - x + y * 5) & 255;
      src[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(y + 1) << 24 | r << 16 | g << 8 | b;
    }
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* ren = dst ? SDL_CreateSoftwareRenderer(dst) : nullptr;
  SDL_Texture* t = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, w, h)
                       : nullptr;
  if (t && dst->pitch == w * 4) {
    std::vector<uint32_t> before(src.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t r = (x * 91 + y * 7) & 255, g = ((x ^ 0x5a) + y) & 255,
                       b = (y * 3 + x / 2) & 255;
        before[static_cast<size_t>(y) * w + x] = 255u << 24 | r << 16 | g << 8 | b;
      }
    std::copy(before.begin(), before.end(), static_cast<uint32_t*>(dst->pixels));
    SDL_UpdateTexture(t, nullptr, src.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderCopy(ren, t, nullptr, &all);
    SDL_RenderFlush(ren);
    const uint32_t* got = static_cast<const uint32_t*>(dst->pixels);
    for (const blender_type& b : g_blenders) {
      g_soft_index = static_cast<int>(&b - g_blenders);
      bool same = true;
      for (size_t i = 0; same && i < src.size(); ++i)
        same = ((b.pixel(src[i], before[i]) ^ got[i]) & 0xffffff) == 0;
      if (same) {
        g_soft_blend = b.rows(64);
        break;
      }
    }
  }
  // Said once a run: the tests probe again after forcing a blender, and the answer
  // cannot change under them. A figure of the drawing's speed means little without it.
  static bool told = false;
  if (!told) {
    told = true;
    if (g_soft_blend)
      SDL_Log("Memory drawing: SDL blends as the %s blender; images go by the game's spans",
              g_blenders[g_soft_index].name);
    else if (t && dst->pitch == w * 4)
      SDL_Log("Memory drawing: no blender matches SDL's; SDL draws every image");
    else
      SDL_Log("Memory drawing: SDL's blender could not be probed; SDL draws every image");
  }
  if (t) SDL_DestroyTexture(t);
  if (ren) SDL_DestroyRenderer(ren);
  if (dst) SDL_FreeSurface(dst);
  return g_soft_blend;
}

}  // namespace soft

void draw_soft_force(int blender, int most_bytes) {
  using namespace soft;
  g_soft_tried = false;
  g_soft_blend = nullptr;
  if (blender == 0) {
    if (soft_blend()) g_soft_blend = g_blenders[g_soft_index].rows(most_bytes);
  } else {
    g_soft_tried = true;
    g_soft_index = (blender - 1) % 3;
    g_soft_blend = g_blenders[g_soft_index].rows(most_bytes);
  }
}

bool draw_soft_path(bool on) {
  soft::g_soft_off = !on;
  return soft::soft_blend() != nullptr;
}

}  // namespace qv
