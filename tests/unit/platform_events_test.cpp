// Events, the clock and audio: the scripted headless backend, and the desktop event path
// under SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/headless.h"
#include "platform/internal.h"
#include "platform/platform.h"

using namespace qv;

namespace {

class PlatformHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    ASSERT_TRUE(display_open(800, 600, 0, 60, true, "test", why)) << why;
  }
  void TearDown() override { platform_quit(); }
};

event_type key(ev_kind kind, int code) {
  event_type ev;
  ev.kind = kind;
  ev.key = code;
  return ev;
}

TEST_F(PlatformHeadless, ScriptedQueueInOrderAndPointerMovesWhenTaken) {
  headless_push(key(ev_kind::key_down, 'A'));
  headless_push_motion(120, 80);
  event_type click;
  click.kind = ev_kind::mouse_down;
  click.button = 2;
  headless_push(click);
  EXPECT_EQ(headless_queue_size(), 3);

  event_type ev = wait_event();
  EXPECT_EQ(ev.kind, ev_kind::key_down);
  EXPECT_EQ(ev.key, 'A');
  int x = -1, y = -1;
  mouse_position(x, y);
  EXPECT_EQ(x, 0);  // the motion is still queued
  EXPECT_EQ(wait_event().kind, ev_kind::other);
  mouse_position(x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 80);
  ASSERT_TRUE(poll_event(ev));
  EXPECT_EQ(ev.kind, ev_kind::mouse_down);
  EXPECT_EQ(ev.button, 2);
  EXPECT_EQ(headless_queue_size(), 0);
  EXPECT_EQ(millisecs(), 0);  // taking queued events costs no time

  move_pointer(5, 6);
  mouse_position(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_FALSE(quit_requested());
  headless_push(key(ev_kind::quit, 0));
  EXPECT_EQ(wait_event().kind, ev_kind::quit);
  EXPECT_TRUE(quit_requested());
}

TEST_F(PlatformHeadless, VirtualClockAdvancesByTicksPresentsPollsAndDelays) {
  // Before the timer starts an empty queue still answers, so nothing can hang.
  EXPECT_EQ(wait_event().kind, ev_kind::tick);
  EXPECT_EQ(millisecs(), 20);
  start_timer(50);
  delay(7);
  EXPECT_EQ(millisecs(), 27);
  EXPECT_EQ(wait_event().kind, ev_kind::tick);
  EXPECT_EQ(millisecs(), 40);  // the next tick on the 20 ms grid
  present();
  EXPECT_EQ(millisecs(), 56);
  event_type ev;
  EXPECT_FALSE(poll_event(ev));
  EXPECT_EQ(millisecs(), 57);
  // A blocking loop polling for 11 ms ends after 11 polls.
  const int start = millisecs();
  int polls = 0;
  while (millisecs() - start < 11) polls += !poll_event(ev);
  EXPECT_EQ(polls, 11);
  delay(-5);
  EXPECT_EQ(millisecs(), 68);
}

TEST_F(PlatformHeadless, WaitKeyTakesEventsUpToAKeyAndNeverHangs) {
  headless_push_motion(1, 1);
  headless_push(key(ev_kind::key_up, 'B'));
  headless_push(key(ev_kind::key_down, 'C'));
  headless_push(key(ev_kind::key_down, 'D'));
  wait_key();
  EXPECT_EQ(headless_queue_size(), 1);  // D is left for the game
  wait_key();
  EXPECT_EQ(headless_queue_size(), 0);
  wait_key();  // empty: answered at once by a synthetic key
  EXPECT_FALSE(quit_requested());
  headless_push(key(ev_kind::quit, 0));
  headless_push(key(ev_kind::key_down, 'E'));
  wait_key();
  EXPECT_TRUE(quit_requested());
  EXPECT_EQ(headless_queue_size(), 1);
}

TEST_F(PlatformHeadless, SoundsAreCountedAndChannelsPlayUntilStopped) {
  const std::string dir = ::testing::TempDir();
  std::ofstream(dir + "click.wav") << "RIFF";
  std::ofstream(dir + "music.ogg") << "OggS";
  sound click = load_sound(dir + "click.wav");
  sound music = load_sound(dir + "music.ogg");
  ASSERT_NE(click, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(load_sound(dir + "missing.wav"), nullptr);
  EXPECT_EQ(headless_sound_loads("click.wav"), 1);
  EXPECT_EQ(headless_sound_loads("missing.wav"), 0);

  channel c1 = play_sound(click);
  channel c2 = play_sound(click);
  channel m = play_sound(music);
  EXPECT_NE(c1, 0);
  EXPECT_NE(c1, c2);  // overlapping clicks each get their own channel
  EXPECT_EQ(play_sound(nullptr), 0);
  EXPECT_EQ(headless_sound_plays("click.wav"), 2);
  EXPECT_EQ(headless_sound_plays("music.ogg"), 1);
  EXPECT_TRUE(channel_playing(c1));
  stop_channel(c1);
  EXPECT_FALSE(channel_playing(c1));
  EXPECT_TRUE(channel_playing(c2));
  set_channel_volume(m, 0.5f);
  EXPECT_TRUE(channel_playing(m));
  headless_end_sounds();
  EXPECT_FALSE(channel_playing(m));
  EXPECT_FALSE(channel_playing(0));
  EXPECT_FALSE(channel_playing(99));
}

// How the desktop loop waits after a pass: at once for input while frames follow
// something, at the ticks while the pointer moves over a frame that stays the same, and
// at a resting pace after half a second of nothing.
TEST(PaceRule, FollowsWhatWokeThePassAndWhetherItShowedAnything) {
  using P = pace_kind;
  using W = woke_by;
  struct case_type {
    const char* what;
    P pace;
    W woke;
    bool tick_moved, shown;
    int still_before;
    P want;
    int still_after;
  };
  const std::vector<case_type> cases = {
      {"carrying: a motion moved a piece", P::live, W::motion, false, true, 0, P::live, 0},
      {"a motion over an unchanged frame", P::live, W::motion, false, false, 0, P::hover, 0},
      {"hovering, a tick took motion", P::hover, W::tick, true, false, 3, P::hover, 0},
      {"hovering onto a frame that changes", P::hover, W::tick, true, true, 0, P::live, 0},
      {"hovering, the pointer stopped", P::hover, W::tick, false, false, 3, P::hover, 4},
      {"hovering, still for half a second", P::hover, W::tick, false, false, 24, P::rest, 25},
      {"live, still for half a second", P::live, W::tick, false, false, 24, P::rest, 25},
      {"an animation runs on ticks", P::live, W::tick, false, true, 24, P::live, 0},
      {"resting, a tick shows nothing", P::rest, W::tick, false, false, 40, P::rest, 41},
      {"resting, a key", P::rest, W::input, false, false, 40, P::live, 0},
      {"resting, the pointer moves", P::rest, W::motion, false, false, 40, P::hover, 0},
      {"a key that changes nothing", P::hover, W::input, false, false, 7, P::live, 0},
      {"a window exposed and shown again", P::rest, W::input, false, true, 40, P::live, 0},
  };
  for (const case_type& c : cases) {
    int still = c.still_before;
    EXPECT_EQ(next_pace(c.pace, c.woke, c.tick_moved, c.shown, still), c.want) << c.what;
    EXPECT_EQ(still, c.still_after) << c.what;
  }
  // The tick's step: the timer's own until the rest, a quarter second at first, then a
  // second; every other pace keeps the timer's step however long it has been still.
  struct step_case {
    P pace;
    int still, want_ms;
  };
  for (const step_case& c : {step_case{P::live, 0, 20}, step_case{P::hover, 30, 20},
                             step_case{P::live, 100, 20}, step_case{P::rest, 25, 250},
                             step_case{P::rest, 32, 250}, step_case{P::rest, 33, 1000},
                             step_case{P::rest, 5000, 1000}})
    EXPECT_EQ(tick_step_ms(c.pace, c.still, 20), c.want_ms) << int(c.pace) << " " << c.still;
}

// ---------------------------------------------------------------- desktop event path

class PlatformDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop path without a desktop: SDL's dummy drivers, whatever the machine has.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::desktop, why)) << why;
    ASSERT_TRUE(display_open(800, 600, 0, 60, true, "test", why)) << why;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { platform_quit(); }
};

SDL_Event sdl_key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

TEST_F(PlatformDesktop, SdlEventsBecomeTheGameCodes) {
  struct case_type {
    SDL_Event in;
    ev_kind kind;
    int code;
  };
  auto button = [](Uint8 b) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = b;
    return e;
  };
  auto window = [](Uint8 what) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  const std::vector<case_type> cases = {
      {sdl_key(SDL_KEYDOWN, SDLK_a), ev_kind::key_down, 65},
      {sdl_key(SDL_KEYDOWN, SDLK_z), ev_kind::key_down, 90},
      {sdl_key(SDL_KEYDOWN, SDLK_0), ev_kind::key_down, 48},
      {sdl_key(SDL_KEYDOWN, SDLK_7), ev_kind::key_down, 55},
      {sdl_key(SDL_KEYDOWN, SDLK_ESCAPE), ev_kind::key_down, key_escape},
      {sdl_key(SDL_KEYDOWN, SDLK_LEFT), ev_kind::key_down, key_left},
      {sdl_key(SDL_KEYDOWN, SDLK_UP), ev_kind::key_down, key_up},
      {sdl_key(SDL_KEYDOWN, SDLK_RIGHT), ev_kind::key_down, key_right},
      {sdl_key(SDL_KEYDOWN, SDLK_DOWN), ev_kind::key_down, key_down},
      {sdl_key(SDL_KEYDOWN, SDLK_F1), ev_kind::key_down, key_f1},
      {sdl_key(SDL_KEYDOWN, SDLK_F2), ev_kind::key_down, key_f2},
      {sdl_key(SDL_KEYDOWN, SDLK_EQUALS), ev_kind::key_down, key_equals},
      {sdl_key(SDL_KEYDOWN, SDLK_KP_EQUALS), ev_kind::key_down, key_equals},
      {sdl_key(SDL_KEYDOWN, SDLK_F5), ev_kind::key_down, 0},
      {sdl_key(SDL_KEYUP, SDLK_LCTRL), ev_kind::key_up, key_lcontrol},
      {sdl_key(SDL_KEYUP, SDLK_RCTRL), ev_kind::key_up, key_rcontrol},
      {sdl_key(SDL_KEYDOWN, SDLK_a, true), ev_kind::other, 0},  // auto-repeat
      {button(SDL_BUTTON_LEFT), ev_kind::mouse_down, 1},
      {button(SDL_BUTTON_RIGHT), ev_kind::mouse_down, 2},
      {button(SDL_BUTTON_MIDDLE), ev_kind::mouse_down, 3},
      {window(SDL_WINDOWEVENT_FOCUS_LOST), ev_kind::focus_lost, 0},
      {window(SDL_WINDOWEVENT_FOCUS_GAINED), ev_kind::focus_gained, 0},
      {window(SDL_WINDOWEVENT_EXPOSED), ev_kind::other, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SDL_Event e = cases[i].in;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    event_type ev = wait_event();
    EXPECT_EQ(ev.kind, cases[i].kind) << "case " << i;
    EXPECT_EQ(ev.kind == ev_kind::mouse_down ? ev.button : ev.key, cases[i].code) << "case " << i;
  }
  SDL_Event q;
  SDL_zero(q);
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_FALSE(quit_requested());
  EXPECT_EQ(wait_event().kind, ev_kind::quit);
  EXPECT_TRUE(quit_requested());
}

TEST_F(PlatformDesktop, TheWindowKeepsTheTitleItWasGivenThroughAChangeOfSize) {
  ASSERT_NE(g_platform.window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(g_platform.window), "test");
  const std::string title = "Quarvel \u2014 0150chameleon \u2014 37% \u2014 12:34";
  set_window_title(title);
  EXPECT_EQ(SDL_GetWindowTitle(g_platform.window), title);
  std::string why;
  ASSERT_TRUE(display_open(1024, 768, 0, 60, true, "test", why)) << why;
  EXPECT_EQ(SDL_GetWindowTitle(g_platform.window), title);
  // The same title again is no change.
  const int changes = headless_title_changes();
  set_window_title(title);
  EXPECT_EQ(headless_title_changes(), changes);
}

TEST_F(PlatformDesktop, TicksNeverQueueBehindEachOther) {
  start_timer(50);
  SDL_Delay(200);  // ten ticks' worth with nobody taking them
  SDL_PumpEvents();
  SDL_Event buf[32];
  // Ticks are answered when due, never queued: nothing waits in SDL's queue.
  EXPECT_EQ(SDL_PeepEvents(buf, 32, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 0);
  const Uint32 late = SDL_GetTicks();
  EXPECT_EQ(wait_event().kind, ev_kind::tick);  // the late one, at once
  EXPECT_EQ(wait_event().kind, ev_kind::tick);  // the next one comes on time, not at once
  EXPECT_GE(SDL_GetTicks() - late, 10u) << "a missed tick was made up";
}

// Position i of the flood is (i % 800, i / 800), so a position names its sequence number.
void flood_position(int i, int& x, int& y) {
  x = i % 800;
  y = i / 800;
}

void push_motion(int i) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  flood_position(i, e.motion.x, e.motion.y);
  SDL_PushEvent(&e);
}

int queued_events() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int pointer_sequence() {
  int x, y;
  mouse_position(x, y);
  return y * 800 + x;
}

// However many motions arrive between two passes, the queue holds at most a few events
// and the pass sees the newest position. Checked at every pass, not against the clock:
// first in bursts between passes, then with a thread pushing while the loop runs.
TEST_F(PlatformDesktop, PointerFloodNeverPilesUpAndTheNewestPositionWins) {
  constexpr int bound = 3;
  int i = 0;
  for (const int burst : {1, 2, 7, 50, 400}) {
    for (int n = 0; n < burst; ++n) push_motion(i++);
    EXPECT_LE(queued_events(), bound) << "after a burst of " << burst;
    wait_event();
    EXPECT_EQ(pointer_sequence(), i - 1) << "after a burst of " << burst;
  }

  start_timer(50);  // so the last wait ends even when the flood ended just before it
  constexpr int flood = 20000;
  std::atomic<int> pushed{i};  // the newest motion pushed is pushed - 1
  std::thread pusher([&] {
    for (int k = i; k < i + flood; ++k) {
      push_motion(k);
      pushed = k + 1;
      if (k % 16 == 0) std::this_thread::yield();
    }
  });
  int max_queue = 0, stale = 0, first_stale = -1;
  while (pushed < i + flood) {
    max_queue = std::max(max_queue, queued_events());
    const int before = pushed;
    wait_event();
    const int seq = pointer_sequence();
    const int after = pushed;
    // Every motion pushed before the wait has been seen: the position is that new or
    // newer. A motion is stored before its push returns and is counted, so the one in
    // flight may be ahead of `pushed` by one.
    if (seq < before - 1 || seq > after) {
      if (!stale++) first_stale = seq;
    }
  }
  pusher.join();
  EXPECT_LE(max_queue, bound);
  EXPECT_EQ(stale, 0) << "the first stale position was motion " << first_stale;
  // Once the flood is over the pointer rests at the last position pushed.
  event_type ev;
  while (poll_event(ev)) {
  }
  EXPECT_EQ(pointer_sequence(), i + flood - 1);
}

TEST_F(PlatformDesktop, DisplayReopensInPlaceAndDrawsIntoTheBackBuffer) {
  EXPECT_EQ(display_depth(), 0);
  EXPECT_EQ(display_hz(), 60);
  pixmap_type pm;
  pm.w = pm.h = 2;
  pm.rgba = {200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255};
  image img = image_from_pixmap(pm, IMG_PLAIN);
  std::string why;
  ASSERT_TRUE(display_open(1024, 768, 0, 60, true, "test", why)) << why;
  EXPECT_EQ(display_width(), 1024);
  draw_image(img, 1020, 760);
  present();
  pixmap_type shot = grab_pixmap(1020, 760, 1, 1);
  EXPECT_EQ(shot.rgba[0], 200);
  // An unchanged frame is presented again for free; the buffer keeps its contents.
  draw_image(img, 1020, 760);
  present();
  shot = grab_pixmap(1021, 761, 1, 1);
  EXPECT_EQ(shot.rgba[1], 200);
  for (const display_mode& m : display_modes()) {
    EXPECT_GT(m.w, 0);
    EXPECT_NE(m.depth, 24);
  }
}

}  // namespace
