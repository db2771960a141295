// Events: SDL's queue on the desktop, a scripted queue in headless runs.
//
// The desktop keeps two things from piling up in the queue. Ticks are not queued at all:
// the loop waits for input only until the next tick is due and then answers a tick, one
// however late it is. A timer thread posting ticks would wake the X connection 50
// times a second (SDL wakes a waiting loop by a round trip through the X server), which
// at rest was most of what the game cost. Pointer motion: an event filter, which runs in whatever
// thread posts the event, records the newest position and lets a motion event through
// only when none is queued; the main loop takes that one event and reads the newest
// position. However fast the pointer moves, the queue holds at most one motion, so a
// click never waits behind a backlog of stale movement.
//
// And the desktop wakes only as often as the screen can show something new. Every
// wake-up has a price of its own (the kernel's, the X connection's) whatever the pass
// then does, and a pass that shows nothing new changed nothing a player can see. So
// after every pass the loop chooses how to wait (next_pace):
//  - live: any input wakes the loop at once. Frames are following something: a carried
//    piece, an animation, a key's effect.
//  - hover: the pointer moves over a frame that stays the same (the system cursor shows
//    the pointer). Input waits for the next tick, which takes the newest position with
//    it: 50 wake-ups a second instead of one per motion on top.
//  - rest: half a second of ticks with no input and nothing new shown. Ticks come every
//    250 ms (after two seconds of rest, every second: tick_step_ms), and input still
//    wakes the loop at once. One late tick stands for the missed
//    ones, as always. Whatever the game times goes by the clock and shows from its first
//    step (a flight, the zoom), and the waits that show nothing (the celebration's) run
//    inside one pass, so a resting loop delays nothing a player could see.
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <deque>

#include "platform/internal.h"

namespace qv {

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
static int g_busy_escape_in = 0;  // headless: busy_escape() calls until Escape, 0: none
static Uint32 g_busy_looked = 0;  // desktop: when busy_escape last looked at the queue

static Uint32 g_next_tick = 0;  // SDL ticks at which the next tick is due
static std::atomic<bool> g_motion_queued{false};
static std::atomic<uint64_t> g_motion_newest{0};  // window points, x high, y low

// The X connection, for the quiet waits below.
struct x_link_type {
  bool tried = false;
  void* display = nullptr;
  int fd = -1;
  int (*events_queued)(void*, int) = nullptr;  // Xlib's XEventsQueued
};
static x_link_type g_x;
static int g_quiet_waits = 0;
static const int pump_every = 25;

static pace_kind g_pace = pace_kind::live;
static int g_still_ticks = 0;
static woke_by g_woke = woke_by::input;  // what started the pass now ending
static bool g_tick_moved = false;        // that tick took pointer motion with it
static const int rest_after_ticks = 25;
static const int rest_tick_ms = 250;
static const int deep_rest_after_ticks = rest_after_ticks + 8;  // two seconds of rest
static const int deep_rest_tick_ms = 1000;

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
  g_next_tick = 0;
  g_motion_queued = false;
  g_motion_newest = 0;
  g_x = x_link_type{};
  g_quiet_waits = 0;
  g_pace = pace_kind::live;
  g_still_ticks = 0;
  g_woke = woke_by::input;
  g_tick_moved = false;
  g_busy_escape_in = 0;
  g_busy_looked = 0;
  (void)why;
  if (g_platform.kind == backend_kind::headless) return true;
  SDL_SetEventFilter(motion_filter, nullptr);
  // The game reads keys, not typed text; text events would only cost extra passes.
  SDL_StopTextInput();
  return true;
}

void events_quit() {
  g_timer_started = false;
  g_x = x_link_type{};
  if (g_platform.kind == backend_kind::desktop) SDL_SetEventFilter(nullptr, nullptr);
  g_queue.clear();
}

void start_timer(int hz) {
  g_tick_ms = hz > 0 ? std::max(1, 1000 / hz) : 20;
  g_timer_started = true;
  if (g_platform.kind == backend_kind::headless) return;
  g_next_tick = SDL_GetTicks() + static_cast<Uint32>(g_tick_ms);
}

// True when a tick is due, and then the next one is set. Ticks missed while a pass took
// long are not made up: one late tick stands for them all.
static bool tick_due() {
  if (!g_timer_started) return false;
  const Uint32 now = SDL_GetTicks();
  if (static_cast<int32_t>(now - g_next_tick) < 0) return false;
  const Uint32 step = static_cast<Uint32>(tick_step_ms(g_pace, g_still_ticks, g_tick_ms));
  g_next_tick += step;
  if (static_cast<int32_t>(now - g_next_tick) >= 0) g_next_tick = now + step;
  return true;
}

// A still table's tick costs little, but its wake-up costs the same every time: on a
// virtual machine a fifth of a millisecond, cache misses and the kernel's share. Nothing
// the game shows changes by the clock alone while nothing moves (notices stay until a
// key or click; what is timed animates, and so never rests), so after two seconds of
// rest one tick a second is enough to be sure of it.
int tick_step_ms(pace_kind pace, int still_ticks, int tick_ms) {
  if (pace != pace_kind::rest) return tick_ms;
  return still_ticks >= deep_rest_after_ticks ? deep_rest_tick_ms : rest_tick_ms;
}

pace_kind next_pace(pace_kind pace, woke_by woke, bool tick_moved, bool shown, int& still_ticks) {
  if (shown) {
    still_ticks = 0;
    return pace_kind::live;
  }
  if (woke == woke_by::motion || (woke == woke_by::tick && tick_moved)) {
    still_ticks = 0;
    return pace_kind::hover;
  }
  if (woke == woke_by::input) {
    still_ticks = 0;
    return pace_kind::live;
  }
  // A tick that showed nothing and took no motion: the pace stands until the rest.
  return ++still_ticks >= rest_after_ticks ? pace_kind::rest : pace;
}

static void choose_pace() {
  const bool was_resting = g_pace == pace_kind::rest;
  g_pace = next_pace(g_pace, g_woke, g_tick_moved, g_platform.shown_since_wait, g_still_ticks);
  g_platform.shown_since_wait = false;
  // Out of the rest, the next tick is a normal tick away, not a resting one.
  const Uint32 soon = SDL_GetTicks() + static_cast<Uint32>(g_tick_ms);
  if (was_resting && g_pace != pace_kind::rest && static_cast<int32_t>(g_next_tick - soon) > 0)
    g_next_tick = soon;
}

// Hovering, the tick takes whatever motion came since the last one: the pass reads the
// newest position, so the queued motion event itself would only be a second pass.
static void take_motion_with_tick() {
  g_tick_moved = false;
  if (g_pace != pace_kind::hover) return;
  SDL_PumpEvents();
  SDL_Event rest[64];
  while (SDL_PeepEvents(rest, 64, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0)
    g_tick_moved = true;
  g_motion_queued.store(false);
}

// Milliseconds to wait for the next tick, at least 1. One more than what is left: the
// kernel's timeout and SDL's millisecond clock round differently, and a wait that ends
// a fraction early only wakes the loop to wait 1 ms again.
static int until_tick() {
  const int32_t left = static_cast<int32_t>(g_next_tick - SDL_GetTicks());
  return left < 0 ? 1 : left + 1;
}

// ---------------------------------------------------------------- quiet waits
//
// Asked for input, SDL reads the X connection over a dozen times even when nothing came;
// at 50 passes a second that was most of what the game cost at rest. When nothing can be
// waiting (SDL's queue and Xlib's both empty, nothing to read on the connection) the
// loop sleeps on the connection itself until the tick or the first byte from the
// server. SDL still looks every half second, for whatever it watches besides input.

static void x_link_find() {
  if (!g_platform.window) return;  // asked again once the window is there
  g_x.tried = true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!g_platform.window || !SDL_GetWindowWMInfo(g_platform.window, &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  // Xlib is loaded already, by SDL; asked for by name so the game does not link it.
  void* lib = SDL_LoadObject("libX11.so.6");
  if (!lib) return;
  auto number = reinterpret_cast<int (*)(void*)>(SDL_LoadFunction(lib, "XConnectionNumber"));
  auto queued = reinterpret_cast<int (*)(void*, int)>(SDL_LoadFunction(lib, "XEventsQueued"));
  if (!number || !queued) return;
  g_x.display = info.info.x11.display;
  g_x.fd = number(g_x.display);
  g_x.events_queued = queued;
}

static bool x_quiet() {
  if (!g_x.tried) x_link_find();
  if (!g_x.display || g_x.fd < 0) return false;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  const int queued_already = 0;
  if (g_x.events_queued(g_x.display, queued_already) > 0) return false;
  pollfd p{g_x.fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

// Sleeps until the tick unless the X server sends something first; true: the tick.
static bool quiet_wait_for_tick() {
  if (++g_quiet_waits % pump_every == 0 || !x_quiet()) return false;
  pollfd p{g_x.fd, POLLIN, 0};
  return poll(&p, 1, until_tick()) == 0;
}

static event_type tick_event() {
  event_type ev;
  ev.kind = ev_kind::tick;
  return ev;
}

static int sdl_key_code(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 65 + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return 48 + (k - SDLK_0);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_F1: return 112;
    case SDLK_F2: return 113;
    case SDLK_EQUALS:
    case SDLK_KP_EQUALS: return 187;
    case SDLK_LSHIFT: return 160;
    case SDLK_RSHIFT: return 161;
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
    case SDL_MOUSEBUTTONUP:
      ev.kind = ev_kind::mouse_up, ev.button = button_code(e.button.button);
      break;
    case SDL_MOUSEWHEEL: {
      // Natural scrolling turns the wheel's sense; the player's hand means the other.
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches != 0) ev.kind = ev_kind::wheel, ev.wheel = notches;
      break;
    }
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
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ev.kind = ev_kind::focus_lost;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ev.kind = ev_kind::focus_gained;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        ev.kind = ev_kind::drop, g_dropped = e.drop.file;
        SDL_free(e.drop.file);  // SDL hands the name over to whoever takes the event
      }
      break;
    default:
      break;
  }
  return ev;
}

// An event that woke the loop, remembered for choosing the next pace.
static event_type translate_woken(const SDL_Event& e) {
  g_woke = e.type == SDL_MOUSEMOTION ? woke_by::motion : woke_by::input;
  return translate(e);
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
  if (g_timer_started) choose_pace();
  audio_pass(g_pace == pace_kind::rest);
  for (;;) {
    if (tick_due()) {
      take_motion_with_tick();
      g_woke = woke_by::tick;
      return tick_event();
    }
    SDL_Event e;
    if (g_timer_started) {
      if (g_pace == pace_kind::hover) {
        // Input already queued is taken at once; what comes later waits for the tick.
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
          return translate_woken(e);
        SDL_Delay(static_cast<Uint32>(until_tick()));
        continue;
      }
      if (quiet_wait_for_tick()) continue;
      if (SDL_WaitEventTimeout(&e, until_tick())) return translate_woken(e);
      continue;  // the tick is due
    }
    if (!SDL_WaitEvent(&e)) {
      event_type ev;
      ev.kind = ev_kind::other;
      return ev;
    }
    return translate(e);
  }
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
  if (tick_due()) {
    ev = tick_event();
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
  // The game is asked to end (a closed window, a signal, a logout): nobody is there to
  // answer, and waiting would hold the way out for ever.
  if (g_quit) return;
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

bool busy_escape() {
  if (g_platform.kind == backend_kind::headless) {
    if (g_quit) return true;
    return g_busy_escape_in > 0 && --g_busy_escape_in == 0;
  }
  // Pumping reads the X connection: every row of a big picture would cost more in
  // looking than in decoding. A stop 40 ms late is still at once to the player.
  const Uint32 now = SDL_GetTicks();
  if (g_busy_looked != 0 && now - g_busy_looked < 40) return false;
  g_busy_looked = now;
  SDL_PumpEvents();
  // Left in the queue: the main loop takes it and ends the game as it always does.
  if (g_quit || SDL_HasEvent(SDL_QUIT)) return true;
  SDL_Event keys[32];
  const int n = SDL_PeepEvents(keys, 32, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i)
    if (keys[i].key.keysym.sym == SDLK_ESCAPE) {
      // Keys pressed while the game could not answer are dropped with it: the Escape
      // has done its work, and must not go on to leave the table as well.
      SDL_FlushEvent(SDL_KEYDOWN);
      return true;
    }
  return false;
}

void headless_busy_escape(int n) { g_busy_escape_in = n > 0 ? n : 0; }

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

void headless_push_focus(bool gained) {
  queued_type q;
  q.ev.kind = gained ? ev_kind::focus_gained : ev_kind::focus_lost;
  g_queue.push_back(q);
}

void headless_push_wheel(int n) {
  queued_type q;
  q.ev.kind = ev_kind::wheel;
  q.ev.wheel = n;
  g_queue.push_back(q);
}

int headless_queue_size() { return static_cast<int>(g_queue.size()); }

}  // namespace qv
