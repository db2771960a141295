// The desktop backend under SDL's dummy video and audio drivers: mixer slots reused by
// short sounds, the window's letterbox and pointer conversion, a refused full screen,
// and start-up on it for every display preference.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/headless.h"
#include "ui/ui.h"
#include "platform/internal.h"
#include "puzzle/puzzle.h"
#include "app/app.h"

using namespace qv;

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a sine at `hz`.
void write_wav(const std::string& path, int ms, int hz) {
  const int rate = 22050, n = rate * ms / 1000;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + 2 * n);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(2 * n);
  for (int i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(6.2831853 * hz * i / rate))));
}

// Waits (for real: the dummy audio driver plays in real time) until the channel is quiet.
bool wait_until_quiet(channel c) {
  for (int i = 0; i < 300 && channel_playing(c); ++i) SDL_Delay(10);
  return !channel_playing(c);
}

class DesktopTest : public ::testing::Test {
 protected:
  std::string root;

  void SetUp() override {
    // The desktop path without a desktop: SDL's dummy drivers, whatever the machine has.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    char tmpl[] = "/tmp/qv-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    refuse_full_screen(false);
    platform_quit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void start_platform() {
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::desktop, why)) << why;
  }
};

// ---------------------------------------------------------------- sounds

TEST_F(DesktopTest, SlotsReusedByShortSoundsNeverAnswerForTheMusic) {
  start_platform();
  write_wav(root + "/music.wav", 150, 440);
  write_wav(root + "/click.wav", 40, 2000);
  sound music = load_sound(root + "/music.wav");
  sound click = load_sound(root + "/click.wav");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(click, nullptr);

  channel m = play_sound(music);
  ASSERT_TRUE(channel_playing(m)) << "the dummy audio driver did not open";
  EXPECT_EQ(channel_sound(m), music);
  ASSERT_TRUE(wait_until_quiet(m));
  // The music's slot is the first free one: the next click takes it, and so do more
  // clicks than the mixer has slots, overlapping.
  std::vector<channel> clicks;
  for (int i = 0; i < 40; ++i) {
    clicks.push_back(play_sound(click));
    EXPECT_NE(clicks.back(), m);
    EXPECT_FALSE(channel_playing(m)) << "click " << i << " answers for the music";
    EXPECT_EQ(channel_sound(m), nullptr);
  }
  EXPECT_TRUE(channel_playing(clicks.back()));
  EXPECT_EQ(channel_sound(clicks.back()), click);
  // Stopping the ended music stops nothing else, nor does setting its volume.
  stop_channel(m);
  set_channel_volume(m, 0);
  EXPECT_TRUE(channel_playing(clicks.back()));
  ASSERT_TRUE(wait_until_quiet(clicks.back()));

  // A stopped music channel is quiet at once and its slot is taken the same way.
  channel m2 = play_sound(music);
  EXPECT_NE(m2, m);
  stop_channel(m2);
  EXPECT_FALSE(channel_playing(m2));
  channel c = play_sound(click);
  EXPECT_FALSE(channel_playing(m2));
  EXPECT_TRUE(channel_playing(c));
}

TEST_F(DesktopTest, MusicStartsAgainAfterClicksTookTheSlotOfMusicThatEndedOrWasStopped) {
  // The game's own sound operations over the real mixer: the music has ended on its
  // own (or a click on the opening stopped it), clicks have played since, and the
  // finishing drop clicks in the same pass as the celebration starts the music.
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "ended");
    start_platform();
    std::filesystem::create_directories(root + "/data/sounds");
    // The mixer knows a sound by its content, so a short WAV stands in for the music.
    write_wav(root + "/data/sounds/music.ogg", 150, 440);
    write_wav(root + "/data/sounds/click.wav", 40, 2000);
    sounds_reset();
    gdata = root + "/data/";
    music_start();
    const channel first = gmusic_chn;
    ASSERT_EQ(channel_sound(first), gmusic_snd);
    if (stopped)
      music_stop();
    else
      ASSERT_TRUE(wait_until_quiet(first));
    EXPECT_FALSE(channel_playing(first));
    click();
    SDL_Delay(100);
    click();
    click();  // the finishing drop
    music_start();
    EXPECT_NE(gmusic_chn, first);
    EXPECT_EQ(channel_sound(gmusic_chn), gmusic_snd);
    // While it plays, another start leaves it alone.
    const channel playing = gmusic_chn;
    click();
    music_start();
    EXPECT_EQ(gmusic_chn, playing);
    platform_quit();
  }
}

// SDL's sound threads in this process, by the names SDL gives them.
int sound_threads() {
  int n = 0;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream f(t.path() / "comm");
    std::string name;
    std::getline(f, name);
    n += name.rfind("SDLAudio", 0) == 0;
  }
  return n;
}

// Calls the loop's per-wait step until the device is no longer closing.
bool wait_while_closing(bool resting) {
  for (int i = 0; i < 500 && audio_device() == device_state::closing; ++i) {
    SDL_Delay(10);
    audio_pass(resting);
  }
  return audio_device() != device_state::closing;
}

TEST_F(DesktopTest, TheDeviceNapsThroughSilenceAndEverySoundStillPlays) {
  start_platform();
  write_wav(root + "/click.wav", 300, 2000);
  write_wav(root + "/music.ogg", 300, 440);  // known by content: a WAV stands in
  sound click = load_sound(root + "/click.wav");
  sound music = load_sound(root + "/music.ogg");
  ASSERT_EQ(audio_device(), device_state::awake) << "the dummy audio driver did not open";
  audio_nap_after(0);

  // Silence alone is not enough: the loop must rest too.
  const channel c = play_sound(click);
  audio_pass(true);
  EXPECT_EQ(audio_device(), device_state::awake) << "napped while a sound played";
  ASSERT_TRUE(wait_until_quiet(c));
  audio_pass(false);
  EXPECT_EQ(audio_device(), device_state::awake);
  audio_pass(true);
  ASSERT_EQ(audio_device(), device_state::closing);

  // Asked for while it closes: a handle at once, playing, stoppable, started after.
  const channel d = play_sound(click);
  const channel e = play_sound(click);
  const channel m = play_sound(music);
  EXPECT_TRUE(d != 0 && e != 0 && m != 0 && d != e && e != m);
  EXPECT_TRUE(channel_playing(d));
  EXPECT_EQ(channel_sound(m), music);
  stop_channel(e);
  EXPECT_FALSE(channel_playing(e));
  set_channel_volume(m, 0.5f);
  ASSERT_TRUE(wait_while_closing(false));
  EXPECT_EQ(audio_device(), device_state::awake);
  EXPECT_TRUE(channel_playing(d));
  EXPECT_FALSE(channel_playing(e));
  EXPECT_EQ(channel_sound(m), music);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  EXPECT_FALSE(channel_playing(c)) << "a handle from before the nap answers for a new sound";

  // Asleep: no sound thread at all; the next sound opens the device there and then.
  ASSERT_TRUE(wait_until_quiet(d));
  ASSERT_TRUE(wait_until_quiet(m));
  audio_pass(true);
  ASSERT_TRUE(wait_while_closing(true));
  ASSERT_EQ(audio_device(), device_state::asleep);
  EXPECT_EQ(sound_threads(), 0);
  EXPECT_FALSE(channel_playing(d));
  const channel f = play_sound(click);
  EXPECT_EQ(audio_device(), device_state::awake);
  EXPECT_TRUE(channel_playing(f));
  EXPECT_EQ(channel_sound(f), click);
  // A new thread takes its name a moment after it starts.
  for (int i = 0; i < 100 && sound_threads() == 0; ++i) SDL_Delay(10);
  EXPECT_EQ(sound_threads(), 1);

  // A sound first loaded while the device sleeps wakes it to be converted for it.
  ASSERT_TRUE(wait_until_quiet(f));
  audio_pass(true);
  ASSERT_TRUE(wait_while_closing(true));
  write_wav(root + "/magic.wav", 100, 900);
  sound magic = load_sound(root + "/magic.wav");
  ASSERT_NE(magic, nullptr);
  EXPECT_TRUE(channel_playing(play_sound(magic)));
  audio_nap_after(5000);
}

// ---------------------------------------------------------------- the window

// Busy work asks for Escape from SDL's own queue: other keys are no stop, an Escape is
// (and is taken, with the keys pressed while the game could not answer), and a quit
// request stops the work too but stays queued for the main loop.
TEST_F(DesktopTest, BusyWorkSeesEscapeAndKeepsAQuitRequest) {
  start_platform();
  std::string why;
  ASSERT_TRUE(display_open(320, 240, 0, 0, true, "busy", why)) << why;
  auto press = [](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  };
  auto look = [] {
    SDL_Delay(50);  // past the pause between two looks
    return busy_escape();
  };
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  press(SDLK_a);
  EXPECT_FALSE(look());
  press(SDLK_ESCAPE);
  EXPECT_TRUE(look());
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
  EXPECT_FALSE(look());
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_TRUE(look());
  event_type ev;
  bool quit_seen = false;
  while (poll_event(ev)) quit_seen |= ev.kind == ev_kind::quit;
  EXPECT_TRUE(quit_seen);
  EXPECT_TRUE(quit_requested());
}

TEST_F(DesktopTest, ResizedWindowLetterboxesAndThePointerFollows) {
  start_platform();
  std::string why;
  ASSERT_TRUE(display_open(800, 600, 0, 60, true, "test", why)) << why;
  SDL_Window* win = g_platform.window;
  ASSERT_NE(win, nullptr);
  struct {
    int ww, wh;         // the window, as the player resized it
    int wx, wy;         // a pointer position in it
    int lx, ly;         // where that is on the table
  } cases[] = {
      {800, 600, 0, 0, 0, 0},
      {800, 600, 799, 599, 799, 599},
      {1600, 1200, 800, 600, 400, 300},      // twice the size
      {1600, 1200, 1599, 1, 799, 0},
      {1000, 600, 100, 0, 0, 0},             // wider: bars left and right
      {1000, 600, 899, 599, 799, 599},
      {1000, 600, 50, 300, -50, 300},        // on the bar: off the table
      {800, 900, 400, 150, 400, 0},          // taller: bars above and below
      {800, 900, 400, 749, 400, 599},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ww) + "x" + std::to_string(c.wh));
    SDL_SetWindowSize(win, c.ww, c.wh);
    // Everything queued so far, the motion the last warp made included, goes through
    // the game's queue, which frees the one place a motion may take in it.
    event_type ev;
    for (int pump = 0; pump < 3; ++pump) {
      SDL_PumpEvents();
      while (poll_event(ev)) {
      }
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = c.wx;
    e.motion.y = c.wy;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    wait_event();
    int x = -1, y = -1;
    mouse_position(x, y);
    EXPECT_EQ(x, c.lx);
    EXPECT_EQ(y, c.ly);
    // Moving the pointer to a table point and reading it back gives the same point.
    move_pointer(123, 456);
    mouse_position(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
  }
  // A resize is seen as a window event: the next frame is shown even if nothing changed.
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SDL_PushEvent(&e);
  EXPECT_EQ(wait_event().kind, ev_kind::other);
  EXPECT_TRUE(g_platform.force_present);
  present();
  EXPECT_FALSE(g_platform.force_present);
}

TEST_F(DesktopTest, RefusedFullScreenLeavesAWindowThatStillOpens) {
  start_platform();
  refuse_full_screen(true);
  std::string why;
  // The first open makes the window; the refusal leaves it hidden and unused.
  EXPECT_FALSE(display_open(1024, 768, 32, 60, false, "test", why));
  EXPECT_FALSE(why.empty());
  ASSERT_TRUE(display_open(1024, 768, 0, 60, true, "test", why)) << why;
  EXPECT_EQ(display_width(), 1024);
  EXPECT_EQ(display_depth(), 0);
  EXPECT_TRUE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_FULLSCREEN);
  // Refused again from an open window: the window stays as it was, still drawable.
  EXPECT_FALSE(display_open(800, 600, 32, 60, false, "test", why));
  EXPECT_EQ(display_width(), 1024);
  set_cls_color(0, 200, 0);
  cls();
  present();
  EXPECT_EQ(grab_pixmap(1000, 700, 1, 1).rgba[1], 200);
  // Allowed, the same window goes full screen.
  refuse_full_screen(false);
  ASSERT_TRUE(display_open(800, 600, 32, 60, false, "test", why)) << why;
  EXPECT_TRUE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(display_depth(), 32);
}

// ---------------------------------------------------------------- start-up

// Start-up of the real game on a backend, with the display preferences given and a
// screen that may refuse full screen.
class DisplayStartTest : public DesktopTest {
 protected:
  int start_game(backend_kind kind, int large, int windowed, int rate, bool refuse) {
    const std::string home = root + "/home";
    std::filesystem::create_directories(home + "/.local/share/Vellmoor/Quarvel");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    const std::string save = home + "/.local/share/Vellmoor/Quarvel/";
    // Sound off: these runs look at the display only.
    EXPECT_TRUE(write_lines(save + "prefer.txt", {"0", std::to_string(large), "0",
                                                 std::to_string(windowed)}));
    if (rate > 0)
      EXPECT_TRUE(write_lines(save + "refresh.txt", {std::to_string(rate)}));
    else
      std::filesystem::remove(save + "refresh.txt");
    core_reset();
    main_loop_reset();
    puzzle_reset();
    prefer_reset();
    std::string why;
    EXPECT_TRUE(platform_init(kind, why)) << why;
    refuse_full_screen(refuse);
    gdata_override = std::string(QV_DATA_DIR) + "/";
    return startup();
  }
};

TEST_F(DisplayStartTest, EveryPreferenceStartsOnAScreenThatCanOrCannotGoFullScreen) {
  struct {
    int large, windowed, rate;
    bool refuse;
    int w, depth, gwindow_after, gfull_after;
  } cases[] = {
      {0, 1, 0, false, 800, 0, 1, 0},
      {0, 0, 0, false, 800, 32, 0, 0},
      {0, 0, 72, false, 800, 0, 1, 0},  // the rate served full screen; small falls to a window
      {1, 1, 0, false, 1024, 0, 1, 1},
      {1, 0, 0, false, 1024, 32, 0, 1},
      {1, 0, 72, false, 1024, 32, 0, 1},
      {0, 1, 0, true, 800, 0, 1, 0},
      {0, 0, 0, true, 800, 0, 1, 0},
      {0, 0, 72, true, 800, 0, 1, 0},
      {1, 1, 0, true, 1024, 0, 1, 1},
      {1, 0, 0, true, 1024, 0, 1, 1},  // a window of the preferred size
      {1, 0, 72, true, 1024, 0, 1, 1},
  };
  for (backend_kind kind : {backend_kind::desktop, backend_kind::headless}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == backend_kind::desktop ? "desktop" : "headless") +
                   " large " + std::to_string(c.large) + " window " +
                   std::to_string(c.windowed) + " rate " + std::to_string(c.rate) +
                   (c.refuse ? " refused" : ""));
      EXPECT_EQ(start_game(kind, c.large, c.windowed, c.rate, c.refuse), 0) << gdisplay_why;
      EXPECT_EQ(gdisplay_why, "");
      EXPECT_EQ(display_width(), c.w);
      EXPECT_EQ(display_depth(), c.depth);
      EXPECT_EQ(gwindow, c.gwindow_after);
      EXPECT_EQ(gfull_screen, c.gfull_after);
      EXPECT_EQ(gstate, game_state::title);
      if (kind == backend_kind::desktop) {
        const Uint32 flags = SDL_GetWindowFlags(g_platform.window);
        EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
        EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN) != 0, c.depth != 0);
      }
      // The preference itself is untouched: it can be changed from inside.
      EXPECT_EQ(gwindow0, c.windowed);
      EXPECT_EQ(gfull_screen0, c.large);
      refuse_full_screen(false);
      platform_quit();
    }
  }
}

TEST_F(DisplayStartTest, ALargeWindowThatFailsFallsToTheSmallOneAndNoWindowEndsTheGame) {
  // Headless can fail one open outright: the preferred large window, then the small one.
  headless_fail_display(true);
  EXPECT_EQ(start_game(backend_kind::headless, 1, 1, 0, false), 0);
  EXPECT_EQ(display_width(), 800);
  EXPECT_EQ(gfull_screen, 0);
  platform_quit();
  headless_fail_display(true);
  EXPECT_NE(start_game(backend_kind::headless, 0, 1, 0, false), 0);
  EXPECT_FALSE(gdisplay_why.empty());
  headless_fail_display(false);
}

TEST_F(DisplayStartTest, SwitchesRefusedAtRunTimeFallBackToAWindow) {
  ASSERT_EQ(start_game(backend_kind::desktop, 0, 1, 0, true), 0);
  window();  // W: full screen asked for, refused
  EXPECT_EQ(gwindow, 1);
  EXPECT_EQ(gdisplay_why, "");
  EXPECT_EQ(display_depth(), 0);
  full_screen();  // F: the large size, still windowed
  EXPECT_EQ(display_width(), 1024);
  EXPECT_EQ(gfull_screen, 1);
  refuse_full_screen(false);
  window();
  EXPECT_EQ(gwindow, 0);
  EXPECT_EQ(display_depth(), 32);
  EXPECT_TRUE(SDL_GetWindowFlags(g_platform.window) & SDL_WINDOW_FULLSCREEN);
}

}  // namespace
