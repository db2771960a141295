// State the SDL half of the platform layer shares between its files. Nothing outside
// src/platform/ includes this, except the benchmarks, which reach the flush directly,
// and the desktop backend's tests, which resize the window as a player would.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace qv {

// An image drawn into a back buffer in memory is copied there by the game itself, not
// through a texture: its pixels turned and in the buffer's ARGB order, and for each row
// the span from its first to its last pixel that is not fully transparent, with the
// longest opaque stretch inside it. The stretch is copied; the ends either side of it are
// drawn in one pass that copies alpha 255, keeps the buffer under alpha 0 and blends the
// rest, many pixels at a time. Not the row's runs one by one: a piece's row alternates
// rim, body, rim, hole, tab in runs a pixel or two long, and the work per run cost more
// than its pixels. Drawing a frame of pieces waits on memory as much as on arithmetic,
// so the image is kept as one stream read front to back: each row two header words,
// then its span's pixels, nothing of the transparent surround (close to half a piece).
struct soft_turn_type {
  // Per row of [top, bottom): x | len << 16 (len 0: a transparent row), then lead |
  // trail << 16: the span's pixels before and after its opaque stretch; then len pixels.
  // The transparent rows above and below are left out: a piece's image has room for a
  // tab on every side, those rows are empty on the sides without one, and each would
  // cost a row's handling in every frame.
  std::vector<uint32_t> rows;
  int top = 0, bottom = 0;  // the first row with a visible pixel, one past the last
  bool made = false;
  // Each translucent pixel's colour channels already multiplied by its alpha (c * a >>
  // 8), for a blender whose source side is that product: it is then the same for every
  // frame, and not worked out again for every pixel drawn.
  bool premultiplied = false;
};
inline int soft_span_len(uint32_t head) { return static_cast<int>(head >> 16); }

// An image keeps its pixels on the CPU for collision and for remaking textures; the
// textures (one per quarter turn actually drawn) are made on first use.
struct alignas(64) image_rec {  // the fields a frame reads in one cache line
  uint64_t id = 0;  // unique for the run: recorded frames compare images by it
  int w = 0;
  int h = 0;
  int hx = 0;  // handle
  int hy = 0;
  int flags = IMG_PLAIN;
  bool opaque = false;  // every pixel alpha 255: solid draws may copy without blending
  bool text = false;  // owned by the text cache, which may drop it
  // IMG_LATER: the file's bytes are kept until rgba is made from them. The flag sits
  // with the fields every recorded frame reads: a still frame of 300 pieces, drawn
  // after the caches have gone cold, waits for one line of memory per piece, not two.
  bool later_pending = false;
  std::string later;
  std::vector<uint8_t> rgba;     // straight (not premultiplied) RGBA, row by row
  std::vector<uint8_t> mask[4];  // 1 where opaque, per quarter turn, made when first asked
  SDL_Texture* tex[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t tex_generation[4] = {0, 0, 0, 0};  // renderer the texture belongs to
  soft_turn_type soft[4];  // per quarter turn, for a back buffer in memory
};

// One recorded drawing call, with everything resolved at record time so that a later
// change of drawing state, handle or viewport cannot alter it.
// magnify: the clip circle's pixels drawn from the buffer under it, enlarged `angle`
// times; ring: a rect's colour over the pixels of the clip circle (its outer edge) not
// within radius `angle`. Both keep x, y, w, h at the circle's square, so bounds and
// compares treat them as any rectangle.
enum class cmd_op : uint8_t { image, rect, cls, magnify, ring };
struct draw_cmd_type {
  cmd_op op = cmd_op::rect;
  blend_mode blend = blend_mode::solid;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  int8_t quarter = -1;  // 0..3: a pre-turned texture; -1: free rotation by angle
  image_rec* img = nullptr;
  uint64_t img_id = 0;
  float x = 0, y = 0, w = 0, h = 0;  // destination
  float cx = 0, cy = 0, angle = 0;   // free rotation only
  int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;  // the viewport in force
  int circle_x = 0, circle_y = 0, circle_r = 0;  // the clip circle in force; r 0: none
  bool pointer = false;  // the game's pointer, which the desktop may show as the cursor
  bool operator==(const draw_cmd_type&) const = default;
};

struct platform_state_type {
  backend_kind kind = backend_kind::headless;
  bool up = false;
  uint32_t generation = 0;  // bumped whenever the renderer is replaced
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;  // desktop over OpenGL: the logical-size back buffer
  // Headless, and the desktop on software drawing: the back buffer itself, in memory.
  SDL_Surface* surface = nullptr;
  bool soft_present = false;  // desktop: shown through the window surface, by rectangle
  int w = 0, h = 0, depth = 0, hz = 0;
  bool windowed = true;
  bool force_present = false;  // the window needs showing again (exposed, resized)
  uint32_t start_ticks = 0;
  int64_t virtual_ms = 0;  // headless clock
  int gl_probe_pid = 0;
  bool shown_since_wait = false;  // a present put something new on the screen  // desktop: the child finding out what OpenGL draws with
  std::string title;        // the window's title, "" before the first display_open
  int title_changes = 0;    // set_window_title calls that changed it
};
extern platform_state_type g_platform;

// events.cpp: how the desktop loop waits, chosen after every pass from what woke it and
// whether the pass showed anything new (see the comment there).
enum class pace_kind { live, hover, rest };
enum class woke_by { tick, motion, input };
// `still_ticks` counts tick passes in a row with no input and nothing new shown.
pace_kind next_pace(pace_kind pace, woke_by woke, bool tick_moved, bool shown, int& still_ticks);
// Milliseconds from one tick to the next at that pace, with `tick_ms` the timer's own.
int tick_step_ms(pace_kind pace, int still_ticks, int tick_ms);

// gl_probe.cpp
// Starts finding out, in a child process, whether OpenGL here draws in software. Called
// before SDL starts, while the game is still one thread.
void gl_probe_start();
// The answer, waiting for the child if need be: 1 when the window should be shown
// through its surface, 0 through OpenGL, -1 when no probe ran (then the renderer made
// in the game's own process is asked, with renderer_draws_in_software).
int gl_probe_answer();
// The renderer the game draws with where the machine draws for it: OpenGL first, else
// whatever accelerated renderer SDL has; `flags` adds to those. nullptr: none.
SDL_Renderer* accelerated_renderer(SDL_Window* win, Uint32 flags);
// SDL's software renderer, or OpenGL that rasterises on the CPU.
bool renderer_draws_in_software(SDL_Renderer* ren);
// A probe still running when the platform stops is not left behind.
void gl_probe_abandon();

// The intersection of a and b, false (and all zeros) when it is empty, as
// SDL_IntersectRect answers but without a call into the library for each of a frame's
// hundreds of commands.
inline bool rect_and(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0 || x1 <= x0 || y1 <= y0) {
    out = SDL_Rect{0, 0, 0, 0};
    return false;
  }
  out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

inline void set_clip(draw_cmd_type& c, const SDL_Rect& r) {
  c.clip_x = r.x, c.clip_y = r.y, c.clip_w = r.w, c.clip_h = r.h;
}

// draw_state.cpp: what the next draw call records.
struct draw_state_type {
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  uint8_t alpha_byte = 255;  // alpha as recorded, worked out once per set_alpha
  blend_mode blend = blend_mode::solid;
  float rotation = 0;
  float sx = 1, sy = 1;
  SDL_Rect viewport{0, 0, 0, 0};
  bool viewport_set = false;  // false: the whole display, whatever its size
  int cls_r = 0, cls_g = 0, cls_b = 0;
  int circle_x = 0, circle_y = 0, circle_r = 0;  // set_clip_circle; r 0: none
};
extern draw_state_type g_draw;
// Back to white, opaque, solid and upright, and draw_reset besides.
void draw_state_reset();

// record.cpp
extern std::vector<draw_cmd_type> g_list;  // recorded since the last full-screen cls
extern bool g_list_full;                   // g_list starts with a full-screen cls
void draw_record_image(image_rec* img, int x, int y, bool text);

// cursor.cpp
// Desktop, before a present: when the frame ends with the game's pointer and the system
// cursor can show it exactly, takes it out of the frame and shows it as the cursor;
// otherwise hides the cursor and leaves the pointer to be drawn.
void draw_pointer_as_cursor();
void draw_cursor_quit();

// damage.cpp
extern std::vector<draw_cmd_type> g_shown;  // what the back buffer holds, when known
extern bool g_shown_known;
void draw_reset();  // forget every recorded command and what the back buffer holds
// Rasterises what is recorded and not yet in the back buffer. True when it drew.
bool platform_flush();
// The part of the back buffer rasterised since the last call (empty: none), so that a
// present can show only that.
SDL_Rect draw_take_damage();
// Headless normally redraws a changed frame in full; tests of the damaged-rectangle
// repaint, which the desktop always uses, switch it on.
void draw_damage_in_headless(bool on);
// Rasterises the whole recorded frame again, as if the back buffer held nothing known:
// the full redraw that a damaged repaint must match, pixel for pixel.
void draw_redraw_all();
// Before an image is deleted: rasterises what still draws it, then makes the recorded
// lists forget it (text: every text image), so no list is left pointing at freed memory.
void draw_forget(const image_rec* img, bool all_text);
void draw_forget_all(const std::vector<image_rec*>& sorted);  // in one pass over the lists

// circle.cpp: commands clipped to a circle as well as to their rectangle.
// Draws a magnifier or a ring within clip and its circle straight into the memory back
// buffer; false for any other command, or when there is no buffer in memory (then SDL
// draws it, band by band).
bool circle_draw(const draw_cmd_type& c, const SDL_Rect& clip);
// Rectangles, top to bottom, that together cover exactly the pixels of clip inside c's
// circle: rows of equal extent merged.
void circle_bands(const draw_cmd_type& c, const SDL_Rect& clip, std::vector<SDL_Rect>& out);
// The circle's bounding square, a pixel of margin round it.
SDL_Rect circle_box(const draw_cmd_type& c);

// soft/: the rasteriser for a back buffer in memory (see soft/soft.h).
// Draws one command straight into the memory back buffer; false when it is not one this
// path draws (then SDL draws it).
bool soft_draw(const draw_cmd_type& c, const SDL_Rect& clip);
// Draws as many of the n commands from `cmds` on as this path draws, each clipped to its
// own clip and, when `within` is given, to that too. Returns how many it drew; 0 when
// fewer than two lead the list (then drawing them one by one costs no more).
size_t soft_draw_banded(const draw_cmd_type* cmds, size_t n, const SDL_Rect* within);
// Images drawn into a memory back buffer go by the game's own copy where it matches
// SDL's pixels (on); off: SDL draws them all, for tests that compare the two. True
// when the game's copy can match SDL here at all.
bool draw_soft_path(bool on);
// Tests: the memory path's blender (1..3: packed, split, generic, whether or not it
// matches SDL here; 0: the one that does) and the widest vectors it may use (64, 32, 16
// bytes; 0: none, pixel by pixel).
void draw_soft_force(int blender, int most_bytes);

// images.cpp
SDL_Texture* image_texture(image_rec* img, int quarter);
// The image turned by `quarter`, as ARGB8888 pixels row by row.
void image_turned_argb(const image_rec* img, int quarter, std::vector<uint32_t>& out);
// The image's turn as the memory back buffer draws it, made when first asked for.
const soft_turn_type& image_soft_turn(image_rec* img, int quarter, bool premultiplied);
image_rec* image_new(int w, int h, std::vector<uint8_t>&& rgba, int flags);
// Destroys an image's textures and frees it, the draw lists having forgotten it.
void image_release(image_rec* img);
// Frees every image still alive, while their textures' renderer still is (platform_quit).
void images_quit();
// An IMG_LATER image's pixels, decoded at the first call; every reader of rgba asks.
void image_decode_later(image_rec* img);
inline void image_settle(image_rec* img) {
  if (img->later_pending) image_decode_later(img);
}
const std::vector<uint8_t>& image_mask(image_rec* img, int quarter);
void image_rect_turned(const image_rec* img, int x, int y, int quarter, int& left, int& top,
                       int& w, int& h);

// text.cpp
void text_quit();
void text_flush_cache_if_full();

// events.cpp
bool events_init(std::string& why);
void events_quit();
void events_pointer_at(int wx, int wy);  // the newest pointer position, window points

// audio.cpp
void audio_init();
void audio_quit();
// Desktop, at every wait of the loop: starts what waited for the device, and lets the
// device nap once it has been silent long enough and the loop rests.
void audio_pass(bool resting);
enum class device_state { awake, closing, asleep };
device_state audio_device();
void audio_nap_after(uint32_t ms);  // the silence before a nap; tests shorten it

// display.cpp
void display_quit();
// Pointer positions between window points and the logical display (letterbox, HiDPI).
void display_window_to_logical(int wx, int wy, int& lx, int& ly);
void display_logical_to_window(int lx, int ly, int& wx, int& wy);

}  // namespace qv
