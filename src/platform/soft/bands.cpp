// Commands drawn into the memory back buffer: each alone, or a run of them in bands.
//
// The rasterise step of record → compare → damage → rasterise → present, for a back
// buffer in memory: damage.cpp offers every command here first, and what this path
// cannot draw exactly as SDL would goes to SDL's renderer. A command becomes a job (a
// cls's fill or an image's spans within its clip), and a run of jobs is drawn band by
// band, so that a frame of pieces scattered over a buffer larger than the cache goes to
// memory once rather than once a piece.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/soft/soft.h"

namespace qv {

using namespace soft;

namespace {

// The memory back buffer when this path may draw into it, else nullptr.
SDL_Surface* soft_buffer() {
  SDL_Surface* s = g_platform.surface;
  if (g_soft_off || !s || !(g_platform.kind == backend_kind::headless || g_platform.soft_present))
    return nullptr;
  return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

// One command as the memory path draws it: a cls's fill (no image) or an image's spans,
// within `box` (its clip, inside the buffer), touching rows [top, bottom). An image's
// job reads its stream front to back: `at` is the header of row `row` of the image.
struct soft_job_type {
  const uint32_t* at = nullptr;
  const uint32_t* end = nullptr;  // the stream's end
  int row = 0;
  uint32_t colour = 0;  // a cls
  int x0 = 0, y0 = 0, tw = 0;
  SDL_Rect box{0, 0, 0, 0};
  int top = 0, bottom = 0;
};

// v as an int, when it is a whole number well inside an int's range.
bool whole_int(float v, int& out) {
  if (!(v > -1e9f && v < 1e9f)) return false;
  out = static_cast<int>(v);
  return out == v;
}

// The job for command c clipped to clip in buffer s; false when this path does not draw
// c exactly as SDL would (then SDL draws it). A cls fills as SDL's fill does, but with
// ordinary stores: SDL's fill streams past the cache, and the edge blends of every image
// drawn next would then each wait for memory.
bool soft_job(SDL_Surface* s, const draw_cmd_type& c, const SDL_Rect& clip, soft_job_type& j) {
  j = soft_job_type{};
  int rows_top = 0, rows_bottom = 0;  // of an image's rows, those its stream holds
  if (c.circle_r > 0) return false;  // circle.cpp's
  if (c.op == cmd_op::cls) {
    j.colour = 0xff000000u | static_cast<uint32_t>(c.r) << 16 |
               static_cast<uint32_t>(c.g) << 8 | c.b;
  } else {
    if (c.op != cmd_op::image || !c.img || c.quarter < 0 || c.blend == blend_mode::add)
      return false;
    if (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) return false;
    const int tw = (c.quarter & 1) ? c.img->h : c.img->w;
    j.tw = tw;
    const int th = (c.quarter & 1) ? c.img->w : c.img->h;
    if (!whole_int(c.x, j.x0) || !whole_int(c.y, j.y0) || c.w != tw || c.h != th) return false;
    if (!soft_blend()) return false;
    const soft_turn_type& t =
        image_soft_turn(c.img, c.quarter, g_blenders[g_soft_index].premultiplied);
    if (t.top >= t.bottom) return true;  // transparent: nothing to draw
    j.at = t.rows.data(), j.end = t.rows.data() + t.rows.size();
    j.row = t.top;
    rows_top = t.top, rows_bottom = t.bottom;
  }
  const SDL_Rect screen{0, 0, s->w, s->h};
  if (!rect_and(clip, screen, j.box)) return true;
  j.top = j.box.y, j.bottom = j.box.y + j.box.h;
  if (j.at)
    j.top = std::max(j.top, j.y0 + rows_top), j.bottom = std::min(j.bottom, j.y0 + rows_bottom);
  return true;
}

// Draws job j's rows [from, to) into buffer s; a job's rows are asked for top to bottom.
// `next`, when given, is the job drawn after it, whose image is asked for meanwhile.
void soft_run(SDL_Surface* s, soft_job_type& j, int from, int to, const soft_job_type* next) {
  from = std::max(from, j.top), to = std::min(to, j.bottom);
  if (from >= to) return;
  if (j.at) {
    for (; j.row < from - j.y0; ++j.row) j.at += 2 + soft_span_len(*j.at);
    soft_rows_type r;
    r.s = s, r.at = j.at, r.x0 = j.x0, r.y = from, r.y_end = to;
    r.left = j.box.x, r.right = j.box.x + j.box.w;
    r.whole = r.left <= j.x0 && j.x0 + j.tw <= r.right;
    if (next && next->at) {
      r.next = reinterpret_cast<const uint8_t*>(next->at);
      r.next_end = reinterpret_cast<const uint8_t*>(next->end);
    }
    g_soft_blend(r);
    j.at = r.at;
    j.row = to - j.y0;
    return;
  }
  for (int y = from; y < to; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<size_t>(y) * s->pitch);
    std::fill(row + j.box.x, row + j.box.x + j.box.w, j.colour);
  }
}

}  // namespace

// Draws one command straight into the memory back buffer; false when it is not one this
// path draws (then SDL draws it).
bool soft_draw(const draw_cmd_type& c, const SDL_Rect& clip) {
  SDL_Surface* s = soft_buffer();
  soft_job_type j;
  if (!s || !soft_job(s, c, clip, j)) return false;
  // Whatever SDL still holds queued lands first, as it would have.
  SDL_RenderFlush(g_platform.renderer);
  soft_run(s, j, j.top, j.bottom, nullptr);
  return true;
}

// ---- bands
//
// A frame of pieces drawn command after command sends every piece's rows to memory and
// back: the buffer is larger than the cache, and the pieces land all over it. Drawn in
// bands of rows instead, each band cleared and then given every piece's rows that fall
// in it, the buffer's lines stay in the cache from the cls to the last piece and go to
// memory once. Each pixel still sees the same commands in the same order, so the
// picture is the same to the bit.
namespace {

std::vector<soft_job_type> g_jobs;
std::vector<uint32_t> g_band_start;  // per band, the jobs whose first row falls in it
std::vector<uint32_t> g_starting, g_active, g_merged;

}  // namespace

// Draws as many of the n commands from `cmds` on as this path draws, each clipped to its
// own clip and, when `within` is given, to that too. Returns how many it drew; 0 when
// fewer than two lead the list (then drawing them one by one costs no more).
size_t soft_draw_banded(const draw_cmd_type* cmds, size_t n, const SDL_Rect* within) {
  SDL_Surface* s = soft_buffer();
  if (!s || n < 2) return 0;
  g_jobs.clear();
  size_t taken = 0;
  for (; taken < n; ++taken) {
    const draw_cmd_type& c = cmds[taken];
    SDL_Rect clip{c.clip_x, c.clip_y, c.clip_w, c.clip_h};
    if (within) rect_and(clip, *within, clip);
    soft_job_type& j = g_jobs.emplace_back();  // in place, as commands are (record_new)
    const bool drawn = soft_job(s, c, clip, j);
    if (!drawn || j.top >= j.bottom) g_jobs.pop_back();
    if (!drawn) break;
  }
  if (taken < 2) return 0;
  SDL_RenderFlush(g_platform.renderer);
  if (g_jobs.empty()) return taken;
  int top = s->h, bottom = 0, left = s->w, right = 0;
  for (const soft_job_type& j : g_jobs) {
    top = std::min(top, j.top), bottom = std::max(bottom, j.bottom);
    left = std::min(left, j.box.x), right = std::max(right, j.box.x + j.box.w);
  }
  // Bands of about 96 KB of the buffer: well inside the second level cache of today's
  // processors, with room beside them for the images' rows (smaller bands measured
  // slower: each image's rows are then read in more, shorter pieces).
  const int band = std::clamp(96 * 1024 / (4 * std::max(1, right - left)), 4, 256);
  const int bands = (bottom - top + band - 1) / band;
  // Jobs sorted by the band they start in, in drawing order within it (a counting sort).
  g_band_start.assign(static_cast<size_t>(bands) + 1, 0);
  for (const soft_job_type& j : g_jobs) ++g_band_start[(j.top - top) / band + 1];
  for (int b = 0; b < bands; ++b) g_band_start[b + 1] += g_band_start[b];
  g_starting.resize(g_jobs.size());
  {
    std::vector<uint32_t>& fill = g_merged;
    fill.assign(g_band_start.begin(), g_band_start.end() - 1);
    for (uint32_t i = 0; i < g_jobs.size(); ++i)
      g_starting[fill[(g_jobs[i].top - top) / band]++] = i;
  }
  g_active.clear();
  for (int b = 0; b < bands; ++b) {
    const int from = top + b * band, to = std::min(bottom, from + band);
    // The jobs still running, and those starting here, in drawing order.
    g_merged.clear();
    const uint32_t* start = g_starting.data() + g_band_start[b];
    const uint32_t* start_end = g_starting.data() + g_band_start[b + 1];
    for (uint32_t i : g_active) {
      while (start != start_end && *start < i) g_merged.push_back(*start++);
      if (g_jobs[i].bottom > from) g_merged.push_back(i);
    }
    g_merged.insert(g_merged.end(), start, start_end);
    std::swap(g_active, g_merged);
    for (size_t k = 0; k < g_active.size(); ++k)
      soft_run(s, g_jobs[g_active[k]], from, to,
               k + 1 < g_active.size() ? &g_jobs[g_active[k + 1]] : nullptr);
  }
  return taken;
}

}  // namespace qv
