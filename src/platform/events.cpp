// Events: SDL's queue on the desktop, a scripted queue in headless runs.
//
// The desktop keeps two things from piling up in the queue. Ticks: the timer posts one
// only when none is waiting. Pointer motion: an event filter, which runs in whatever
// thread posts the event, records the newest position and lets a motion event through
// only when none is queued; the main loop takes that one event and reads the newest
// position. However fast the pointer moves, the queue holds at most one motion, so a
// click never waits behind a backlog of stale movement.
#include <algorithm>
#include <atomic>
#include <deque>

#include "platform/internal.h"

struct queued_type {
  event_type ev;
  bool motion = false;
  int x = 0, y = 0;
  std::string path;  // drop
};

static std::string g_dropped;  // the file of the last drop event taken

static std::deque<queued_type> g_queue;  // headless
static int g_mouse_x = 0, g_mouse_y = 0;  // headless pointer, logical
static bool g_quit = false;
static bool g_timer_started = false;
static int g_tick_ms = 20;

static Uint32 g_tick_type = static_cast<Uint32>(-1);
static SDL_TimerID g_timer = 0;
static std::atomic<bool> g_tick_queued{false};
static std::atomic<bool> g_motion_queued{false};
static std::atomic<uint64_t> g_motion_newest{0};  // window points, x high, y low

static uint64_t pack_point(int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

static void unpack_point(uint64_t p, int& x, int& y) {
  x = static_cast<int32_t>(static_cast<uint32_t>(p >> 32));
  y = static_cast<int32_t>(static_cast<uint32_t>(p));
}

static int SDLCALL motion_filter(void*, SDL_Event* e) {
  if (e->type != SDL_MOUSEMOTION) return 1;
  // Store first, then claim the queue slot: the loop clears the claim before it reads
  // the position, so a position stored after that read always gets an event of its own.
  g_motion_newest.store(pack_point(e->motion.x, e->motion.y));
  return g_motion_queued.exchange(true) ? 0 : 1;
}

bool events_init(std::string& why) {
  g_queue.clear();
  g_mouse_x = g_mouse_y = 0;
  g_quit = false;
  g_timer_started = false;
  g_tick_ms = 20;
  g_tick_queued = false;
  g_motion_queued = false;
  g_motion_newest = 0;
  if (g_platform.kind == backend_kind::headless) return true;
  g_tick_type = SDL_RegisterEvents(1);
  if (g_tick_type == static_cast<Uint32>(-1)) {
    why = "no event type left for the timer";
    return false;
  }
  SDL_SetEventFilter(motion_filter, nullptr);
  // The game reads keys, not typed text; text events would only cost extra passes.
  SDL_StopTextInput();
  return true;
}

void events_quit() {
  if (g_timer) SDL_RemoveTimer(g_timer);
  g_timer = 0;
  if (g_platform.kind == backend_kind::desktop) SDL_SetEventFilter(nullptr, nullptr);
  g_queue.clear();
}

static Uint32 SDLCALL tick_callback(Uint32 interval, void*) {
  if (!g_tick_queued.exchange(true)) {
    SDL_Event e;
    SDL_zero(e);
    e.type = g_tick_type;
    if (SDL_PushEvent(&e) != 1) g_tick_queued = false;
  }
  return interval;
}

void start_timer(int hz) {
  g_tick_ms = hz > 0 ? std::max(1, 1000 / hz) : 20;
  g_timer_started = true;
  if (g_platform.kind == backend_kind::headless) return;
  if (g_timer) SDL_RemoveTimer(g_timer);
  g_timer = SDL_AddTimer(static_cast<Uint32>(g_tick_ms), tick_callback, nullptr);
}

static int sdl_key_code(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 65 + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return 48 + (k - SDLK_0);
  switch (k) {
    case SDLK_ESCAPE: return 27;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_F1: return 112;
    case SDLK_F2: return 113;
    case SDLK_EQUALS:
    case SDLK_KP_EQUALS: return 187;
    case SDLK_LCTRL: return 162;
    case SDLK_RCTRL: return 163;
    default: return 0;
  }
}

static int button_code(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;  // SDL counts right as 3; the game counts it as 2
    case SDL_BUTTON_MIDDLE: return 3;
    default: return b;
  }
}

static event_type translate(const SDL_Event& e) {
  event_type ev;
  ev.kind = ev_kind::other;
  switch (e.type) {
    case SDL_QUIT:
      g_quit = true;
      ev.kind = ev_kind::quit;
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is not a new press: holding a key must not repeat a command.
      if (!e.key.repeat) ev.kind = ev_kind::key_down, ev.key = sdl_key_code(e.key.keysym.sym);
      break;
    case SDL_KEYUP:
      ev.kind = ev_kind::key_up, ev.key = sdl_key_code(e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      ev.kind = ev_kind::mouse_down, ev.button = button_code(e.button.button);
      break;
    case SDL_MOUSEMOTION: {
      g_motion_queued.store(false);
      // Motions queued before the filter could coalesce them say nothing newer.
      SDL_Event rest[64];
      while (SDL_PeepEvents(rest, 64, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0) {
      }
      break;
    }
    case SDL_WINDOWEVENT:
      g_platform.force_present = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        ev.kind = ev_kind::drop, g_dropped = e.drop.file;
        SDL_free(e.drop.file);  // SDL hands the name over to whoever takes the event
      }
      break;
    default:
      if (e.type == g_tick_type) {
        g_tick_queued.store(false);
        ev.kind = ev_kind::tick;
      }
      break;
  }
  return ev;
}

// Headless: takes the front of the scripted queue.
static event_type take_scripted() {
  queued_type q = g_queue.front();
  g_queue.pop_front();
  if (q.motion) {
    g_mouse_x = q.x, g_mouse_y = q.y;
    event_type ev;
    ev.kind = ev_kind::other;
    return ev;
  }
  if (q.ev.kind == ev_kind::quit) g_quit = true;
  if (q.ev.kind == ev_kind::drop) g_dropped = q.path;
  return q.ev;
}

event_type wait_event() {
  if (g_platform.kind == backend_kind::headless) {
    if (!g_queue.empty()) return take_scripted();
    // Nothing scripted: time runs on to the next tick. Before the timer starts this
    // still answers a tick, so a loop waiting for input can never hang a scenario.
    g_platform.virtual_ms = (g_platform.virtual_ms / g_tick_ms + 1) * g_tick_ms;
    event_type ev;
    ev.kind = ev_kind::tick;
    return ev;
  }
  SDL_Event e;
  if (!SDL_WaitEvent(&e)) {
    event_type ev;
    ev.kind = ev_kind::other;
    return ev;
  }
  return translate(e);
}

bool poll_event(event_type& ev) {
  if (g_platform.kind == backend_kind::headless) {
    if (g_queue.empty()) {
      ++g_platform.virtual_ms;
      return false;
    }
    ev = take_scripted();
    return true;
  }
  SDL_Event e;
  if (!SDL_PollEvent(&e)) return false;
  ev = translate(e);
  return true;
}

void mouse_position(int& x, int& y) {
  if (g_platform.kind == backend_kind::headless) {
    x = g_mouse_x, y = g_mouse_y;
    return;
  }
  int wx, wy;
  unpack_point(g_motion_newest.load(), wx, wy);
  display_window_to_logical(wx, wy, x, y);
}

void events_pointer_at(int wx, int wy) { g_motion_newest.store(pack_point(wx, wy)); }

void hide_pointer() {
  if (g_platform.kind == backend_kind::desktop) SDL_ShowCursor(SDL_DISABLE);
}

void move_pointer(int x, int y) {
  if (g_platform.kind == backend_kind::headless) {
    g_mouse_x = x, g_mouse_y = y;
    return;
  }
  int wx, wy;
  display_logical_to_window(x, y, wx, wy);
  g_motion_newest.store(pack_point(wx, wy));
  if (g_platform.window) SDL_WarpMouseInWindow(g_platform.window, wx, wy);
}

void wait_key() {
  if (g_platform.kind == backend_kind::headless) {
    // An empty script answers at once, as if a key had been pressed.
    while (!g_queue.empty()) {
      event_type ev = take_scripted();
      if (ev.kind == ev_kind::key_down || ev.kind == ev_kind::quit) return;
    }
    return;
  }
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) return;
    event_type ev = translate(e);
    if (ev.kind == ev_kind::key_down || ev.kind == ev_kind::quit) return;
  }
}

bool quit_requested() { return g_quit; }

void headless_push(const event_type& ev) {
  queued_type q;
  q.ev = ev;
  g_queue.push_back(q);
}

void headless_push_drop(const std::string& path) {
  queued_type q;
  q.ev.kind = ev_kind::drop;
  q.path = path;
  g_queue.push_back(q);
}

std::string dropped_file() { return g_dropped; }

void headless_push_motion(int x, int y) {
  queued_type q;
  q.motion = true;
  q.x = x, q.y = y;
  g_queue.push_back(q);
}

int headless_queue_size() { return static_cast<int>(g_queue.size()); }
