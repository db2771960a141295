// What the files of the memory rasteriser share among themselves; the rest of the
// platform reaches it only through soft_draw, soft_draw_banded and the test switches
// declared in platform/internal.h.
//
// The rasteriser is the rasterise step of record → compare → damage → rasterise →
// present, for a back buffer in memory: headless, and the desktop on software drawing.
// SDL's software renderer blends every pixel of a texture, the transparent surround of a
// piece included. This path instead takes an upright, unscaled, untinted image row by row
// as spans (see soft_turn_type): the transparent surround skipped, opaque stretches
// copied, only the spans' ends blended, many pixels at a time (spans.cpp), and a frame
// drawn in bands of the buffer that stay in the cache (bands.cpp). The blend must be
// SDL's own to the last bit (a damaged repaint and a full redraw must agree, and the two
// paths meet in one frame), and SDL picks its blender by build and processor, so the
// candidates (blend.h) are tried once against SDL on a private buffer, and only one that
// matches it everywhere is used (probe.cpp).
#pragma once

#include <cstdint>

#include "platform/internal.h"

namespace qv {

namespace soft {

using blend_fn = uint32_t (*)(uint32_t s, uint32_t d);

// What one call of a soft_rows_fn draws: rows [y, y_end) of a turned image whose left
// edge lands at x0, within columns [left, right) of buffer s. `at` is the image's stream
// (see soft_turn_type) at row y's header, and is left at row y_end's. [next, next_end)
// is the stream of the image drawn after this one, asked for a few lines a row while
// this one is drawn: a band takes a few rows of each of many images, too few for the
// processor to see a pattern in.
struct soft_rows_type {
  SDL_Surface* s = nullptr;
  const uint32_t* at = nullptr;
  int x0 = 0, y = 0, y_end = 0, left = 0, right = 0;
  bool whole = false;  // no row is cut by left or right
  const uint8_t* next = nullptr;
  const uint8_t* next_end = nullptr;
};

using soft_rows_fn = void (*)(soft_rows_type&);

// spans.cpp: the candidates. `pixel` is the candidate as SDL is checked against it;
// `rows` draws its spans no wider than `most` bytes at a time (0: pixel by pixel), from
// premultiplied images when `premultiplied`; `name` is how the log calls it.
struct blender_type {
  blend_fn pixel;
  soft_rows_fn (*rows)(int most);
  bool premultiplied;
  const char* name;
};
extern const blender_type g_blenders[3];

// probe.cpp: the span drawing in use (nullptr: SDL draws every image) and the candidate
// it belongs to.
extern soft_rows_fn g_soft_blend;
extern int g_soft_index;  // the candidate that matched
extern bool g_soft_off;  // tests compare the two paths
// The probe, run at the first call: the span drawing of the candidate that blends as
// SDL does here, or nullptr.
soft_rows_fn soft_blend();

}  // namespace soft

}  // namespace qv
