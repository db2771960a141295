// The display: a window with a logical-size back buffer on the desktop, a surface in
// memory in headless runs. Both draw through one SDL_Renderer, so every drawing call
// behaves the same in both.
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/internal.h"

namespace qv {

static std::vector<display_mode> g_headless_modes = {
    {800, 600, 32, 60}, {1024, 768, 32, 60}, {800, 600, 16, 60}, {1024, 768, 16, 60}};
static bool g_headless_fail = false;
static bool g_refuse_full = false;

void headless_set_modes(const std::vector<display_mode>& modes) { g_headless_modes = modes; }
void headless_fail_display(bool fail) { g_headless_fail = fail; }
void refuse_full_screen(bool refuse) { g_refuse_full = refuse; }

static const char* const k_full_refused = "the screen refused full screen";

std::vector<display_mode> display_modes() {
  if (g_platform.kind == backend_kind::headless) return g_headless_modes;
  std::vector<display_mode> modes;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    int depth = static_cast<int>(SDL_BITSPERPIXEL(m.format));
    // 24-bit colour stored in 32-bit pixels is what everyone calls 32-bit.
    if (depth == 24 && SDL_BYTESPERPIXEL(m.format) == 4) depth = 32;
    modes.push_back(display_mode{m.w, m.h, depth, m.refresh_rate});
  }
  return modes;
}

int display_width() { return g_platform.w; }
int display_height() { return g_platform.h; }
int display_depth() { return g_platform.depth; }
int display_hz() { return g_platform.hz; }

static void remember_mode(int w, int h, int depth, int hz, bool windowed) {
  g_platform.w = w;
  g_platform.h = h;
  g_platform.windowed = windowed;
  // A window reports what the game asked for it, not the desktop's depth.
  g_platform.depth = windowed ? 0 : depth;
  g_platform.hz = windowed ? 60 : hz;
}

static void clear_back_buffer() {
  SDL_SetRenderDrawBlendMode(g_platform.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_platform.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_platform.renderer);
  draw_reset();
}

// A back buffer in memory with SDL's software renderer drawing into it: the headless
// display, and the desktop's where OpenGL itself would draw in software.
static bool memory_back_buffer(int w, int h, std::string& why) {
  if (g_platform.surface && g_platform.surface->w == w && g_platform.surface->h == h) {
    clear_back_buffer();
    return true;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    why = std::string("no memory for the display: ") + SDL_GetError();
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    why = std::string("no renderer for the display: ") + SDL_GetError();
    SDL_FreeSurface(s);
    return false;
  }
  if (g_platform.renderer) SDL_DestroyRenderer(g_platform.renderer);
  if (g_platform.surface) SDL_FreeSurface(g_platform.surface);
  // Shown by copying it to the window: its alpha means nothing there.
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  g_platform.surface = s;
  g_platform.renderer = r;
  ++g_platform.generation;
  clear_back_buffer();
  return true;
}

static bool headless_open(int w, int h, bool windowed, std::string& why) {
  if (g_headless_fail) {
    g_headless_fail = false;
    why = "the display could not be opened";
    return false;
  }
  if (!windowed && g_refuse_full) {
    why = k_full_refused;
    return false;
  }
  return memory_back_buffer(w, h, why);
}

static bool desktop_make_window(int w, int h, const std::string& title, std::string& why) {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  // A window made for OpenGL loads the driver, so it is made only where the probe did
  // not rule OpenGL out.
  const int answer = gl_probe_answer();
  if (answer != 1) {
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h, flags | SDL_WINDOW_OPENGL);
    SDL_Renderer* ren = win ? accelerated_renderer(win, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    // Where no probe ran, the renderer just made is the only answer there is.
    if (ren && (answer == 0 || !renderer_draws_in_software(ren))) {
      g_platform.window = win;
      g_platform.renderer = ren;
      ++g_platform.generation;
      return true;
    }
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
  }
  // SDL would otherwise back the window surface with an OpenGL texture, swapped whole at
  // every update: the very cost this path is here to avoid. X11 then shows the surface
  // through shared memory, one rectangle at a time, drawn by the software renderer into
  // a back buffer in memory (made by desktop_open).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win) {
    why = std::string("no window could be made: ") + SDL_GetError();
    return false;
  }
  if (SDL_GetWindowSurface(win)) {
    g_platform.window = win;
    g_platform.soft_present = true;
    return true;
  }
  // No window surface after all: a software renderer of the window's own.
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_SOFTWARE);
  if (!ren) {
    why = std::string("no renderer for the window: ") + SDL_GetError();
    SDL_DestroyWindow(win);
    return false;
  }
  g_platform.window = win;
  g_platform.renderer = ren;
  ++g_platform.generation;
  return true;
}

static bool desktop_open(int w, int h, int hz, bool windowed, std::string& why) {
  const bool fresh = g_platform.window == nullptr;
  if (fresh && !desktop_make_window(w, h, g_platform.title, why)) return false;
  SDL_Window* win = g_platform.window;
  SDL_SetWindowTitle(win, g_platform.title.c_str());
  if (windowed) {
    SDL_SetWindowFullscreen(win, 0);
    SDL_SetWindowSize(win, w, h);
    if (!fresh) SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    SDL_DisplayMode want{0, w, h, hz, nullptr};
    SDL_DisplayMode got;
    // The closest mode the screen has; when it has none near, the desktop's own mode
    // still shows the letterboxed picture.
    if (SDL_GetClosestDisplayMode(0, &want, &got)) SDL_SetWindowDisplayMode(win, &got);
    if (g_refuse_full) {
      why = k_full_refused;
      return false;
    }
    if (SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN) != 0 &&
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      why = std::string("full screen failed: ") + SDL_GetError();
      return false;
    }
  }
  // A window made for a full screen the screen then refused was never shown.
  const bool first_show = (SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN) == 0;
  SDL_ShowWindow(win);
  if (first_show) {
    // Until the pointer moves, the only position known is where it was at start.
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    events_pointer_at(mx, my);
  }
  if (g_platform.soft_present) {
    if (!memory_back_buffer(w, h, why)) return false;
  } else if (!g_platform.target || g_platform.w != w || g_platform.h != h) {
    SDL_Texture* t = SDL_CreateTexture(g_platform.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
      why = std::string("no back buffer: ") + SDL_GetError();
      return false;
    }
    if (g_platform.target) SDL_DestroyTexture(g_platform.target);
    g_platform.target = t;
  }
  if (!g_platform.soft_present) SDL_SetRenderTarget(g_platform.renderer, g_platform.target);
  g_platform.force_present = true;
  return true;
}

bool display_open(int w, int h, int depth, int hz, bool windowed, const std::string& title,
                  std::string& why) {
  if (!g_platform.up) {
    why = "the platform is not started";
    return false;
  }
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    why = "display size out of range";
    return false;
  }
  // Only the first opening names the window: the game may have retitled it since (the
  // jigsaw and the time), and a change of size must not take that back.
  if (g_platform.title.empty()) g_platform.title = title;
  const bool ok = g_platform.kind == backend_kind::headless
                      ? headless_open(w, h, windowed, why)
                      : desktop_open(w, h, hz, windowed, why);
  if (!ok) return false;
  remember_mode(w, h, depth, hz, windowed);
  if (g_platform.kind == backend_kind::desktop) clear_back_buffer();
  return true;
}

// SDL hands X the title through the C library's locale, which the game leaves at "C":
// there a title beyond ASCII (its dashes) never reaches _NET_WM_NAME, the property
// window managers show, and WM_NAME gets it garbled. Both are set here as the UTF-8
// they are, through Xlib, which SDL has loaded already and is asked for by name.
static void x11_utf8_title(const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(g_platform.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  static void* lib = SDL_LoadObject("libX11.so.6");
  if (!lib) return;
  using intern_fn = Atom (*)(Display*, const char*, Bool);
  using change_fn = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  using flush_fn = int (*)(Display*);
  static const auto intern = reinterpret_cast<intern_fn>(SDL_LoadFunction(lib, "XInternAtom"));
  static const auto change = reinterpret_cast<change_fn>(SDL_LoadFunction(lib, "XChangeProperty"));
  static const auto flush = reinterpret_cast<flush_fn>(SDL_LoadFunction(lib, "XFlush"));
  if (!intern || !change || !flush) return;
  Display* d = info.info.x11.display;
  const Atom utf8 = intern(d, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  const int n = static_cast<int>(title.size());
  change(d, info.info.x11.window, intern(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes, n);
  change(d, info.info.x11.window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, n);
  flush(d);
}

void set_window_title(std::string_view title) {
  if (title == g_platform.title) return;
  // Room for any title the game makes, once: retitling every second allocates nothing.
  if (g_platform.title.capacity() < 256) g_platform.title.reserve(256);
  g_platform.title.assign(title);
  ++g_platform.title_changes;
  if (g_platform.kind == backend_kind::desktop && g_platform.window) {
    SDL_SetWindowTitle(g_platform.window, g_platform.title.c_str());
    x11_utf8_title(g_platform.title);
  }
}

const std::string& headless_window_title() { return g_platform.title; }
int headless_title_changes() { return g_platform.title_changes; }

// Where the logical picture lands in the window's pixels: as large as fits, centred.
static SDL_Rect letterbox(int out_w, int out_h) {
  SDL_Rect r{0, 0, out_w, out_h};
  if (g_platform.w <= 0 || g_platform.h <= 0) return r;
  if (static_cast<int64_t>(out_w) * g_platform.h <= static_cast<int64_t>(out_h) * g_platform.w) {
    r.h = static_cast<int>(static_cast<int64_t>(out_w) * g_platform.h / g_platform.w);
  } else {
    r.w = static_cast<int>(static_cast<int64_t>(out_h) * g_platform.w / g_platform.h);
  }
  r.x = (out_w - r.w) / 2;
  r.y = (out_h - r.h) / 2;
  return r;
}

// The window in points (what pointer events count in) and in pixels (what is drawn).
// Asked of the window, not the renderer: the renderer answers with the size of the back
// buffer while that is its target.
static void window_sizes(int& ww, int& wh, int& ow, int& oh) {
  SDL_GetWindowSize(g_platform.window, &ww, &wh);
  SDL_GetWindowSizeInPixels(g_platform.window, &ow, &oh);
}

void display_window_to_logical(int wx, int wy, int& lx, int& ly) {
  lx = wx, ly = wy;
  if (!g_platform.window || !g_platform.renderer) return;
  int ww, wh, ow, oh;
  window_sizes(ww, wh, ow, oh);
  if (ww <= 0 || wh <= 0) return;
  const SDL_Rect box = letterbox(ow, oh);
  if (box.w <= 0 || box.h <= 0) return;
  // Window points to output pixels (HiDPI), then undo the letterbox.
  const double px = static_cast<double>(wx) * ow / ww, py = static_cast<double>(wy) * oh / wh;
  lx = static_cast<int>(std::floor((px - box.x) * g_platform.w / box.w));
  ly = static_cast<int>(std::floor((py - box.y) * g_platform.h / box.h));
}

void display_logical_to_window(int lx, int ly, int& wx, int& wy) {
  wx = lx, wy = ly;
  if (!g_platform.window || !g_platform.renderer) return;
  int ww, wh, ow, oh;
  window_sizes(ww, wh, ow, oh);
  if (ow <= 0 || oh <= 0) return;
  const SDL_Rect box = letterbox(ow, oh);
  if (g_platform.w <= 0 || g_platform.h <= 0) return;
  const double px = box.x + (lx + 0.5) * box.w / g_platform.w;
  const double py = box.y + (ly + 0.5) * box.h / g_platform.h;
  wx = static_cast<int>(px * ww / ow);
  wy = static_cast<int>(py * wh / oh);
}

// The window surface path: copies to the window only what was rasterised since the last
// present, and tells the X server only about that rectangle.
static void present_surface() {
  const bool drew = platform_flush();
  SDL_Rect damage = draw_take_damage();
  if (!drew && !g_platform.force_present) return;
  g_platform.shown_since_wait = true;
  SDL_Surface* out = SDL_GetWindowSurface(g_platform.window);
  if (!out) return;
  SDL_Surface* back = g_platform.surface;
  const SDL_Rect box = letterbox(out->w, out->h);
  const bool one_to_one = box.w == g_platform.w && box.h == g_platform.h;
  if (g_platform.force_present || !one_to_one) {
    // The whole window: bars, and a picture scaled as a whole so that its seams never
    // depend on which part changed.
    g_platform.force_present = false;
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    SDL_Rect dst = box;
    const bool exact = box.w % g_platform.w == 0 && box.h % g_platform.h == 0;
    if (one_to_one)
      SDL_BlitSurface(back, nullptr, out, &dst);
    else if (!exact && back->format->format == out->format->format)
      SDL_SoftStretchLinear(back, nullptr, out, &dst);
    else
      SDL_BlitScaled(back, nullptr, out, &dst);
    SDL_UpdateWindowSurface(g_platform.window);
    return;
  }
  if (damage.w <= 0 || damage.h <= 0) return;
  SDL_Rect dst{box.x + damage.x, box.y + damage.y, damage.w, damage.h};
  SDL_BlitSurface(back, &damage, out, &dst);
  SDL_UpdateWindowSurfaceRects(g_platform.window, &dst, 1);
}

void present() {
  if (g_platform.kind == backend_kind::headless) {
    // Nobody looks at a headless frame until something grabs it; rasterising waits
    // until then (grabs flush first).
    g_platform.virtual_ms += 16;
    return;
  }
  if (!g_platform.renderer) return;
  draw_pointer_as_cursor();
  if (g_platform.soft_present) {
    present_surface();
    return;
  }
  if (!g_platform.target) return;
  const bool drew = platform_flush();
  draw_take_damage();
  // An unchanged frame is already on the screen: no copy, no swap, no vsync wait.
  if (!drew && !g_platform.force_present) return;
  g_platform.force_present = false;
  g_platform.shown_since_wait = true;
  SDL_Renderer* ren = g_platform.renderer;
  SDL_SetRenderTarget(ren, nullptr);
  SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
  SDL_RenderClear(ren);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(ren, &ow, &oh);
  const SDL_Rect box = letterbox(ow, oh);
  // Whole-number enlargements stay sharp; other sizes are smoothed.
  const bool exact = box.w % g_platform.w == 0 && box.h % g_platform.h == 0;
  SDL_SetTextureScaleMode(g_platform.target, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(g_platform.target, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(ren, g_platform.target, nullptr, &box);
  SDL_RenderPresent(ren);
  SDL_SetRenderTarget(ren, g_platform.target);
}

void display_quit() {
  draw_reset();
  draw_cursor_quit();
  if (g_platform.target) SDL_DestroyTexture(g_platform.target);
  if (g_platform.renderer) SDL_DestroyRenderer(g_platform.renderer);
  if (g_platform.window) SDL_DestroyWindow(g_platform.window);
  if (g_platform.surface) SDL_FreeSurface(g_platform.surface);
  g_platform.target = nullptr;
  g_platform.renderer = nullptr;
  g_platform.window = nullptr;
  g_platform.surface = nullptr;
  g_platform.soft_present = false;
}

}  // namespace qv
