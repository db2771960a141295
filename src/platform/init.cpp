// Starting and stopping the backends.
#include <SDL_ttf.h>
#include <unistd.h>

#include <csignal>

#include "platform/internal.h"

namespace qv {

platform_state_type g_platform;

bool platform_init(backend_kind kind, std::string& why) {
  if (g_platform.up) platform_quit();
  const uint32_t generation = g_platform.generation;
  g_platform = platform_state_type{};
  g_platform.generation = generation + 1;
  g_platform.kind = kind;
  // A write past the file-size limit (ulimit -f) would end the game with SIGXFSZ and
  // lose the table; ignored, the write fails with EFBIG and the save says it failed.
  std::signal(SIGXFSZ, SIG_IGN);
  if (kind == backend_kind::desktop) gl_probe_start();
  // Headless runs need no display server, no sound card and no timer thread: they
  // draw into a surface in memory and their clock is virtual.
  Uint32 subsystems = kind == backend_kind::desktop ? SDL_INIT_VIDEO | SDL_INIT_TIMER : 0;
  if (SDL_Init(subsystems) != 0) {
    why = std::string("SDL could not start: ") + SDL_GetError();
    gl_probe_abandon();
    return false;
  }
  // With no X11 or Wayland session SDL falls back to its offscreen driver, and the game
  // would run in a window nobody can see. Only a driver asked for by name may be one
  // that shows nothing (the tests ask for "dummy").
  if (kind == backend_kind::desktop && !SDL_getenv("SDL_VIDEODRIVER")) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      why = "no display to open a window on (no X11 or Wayland session found)";
      gl_probe_abandon();
      SDL_Quit();
      return false;
    }
  }
  if (TTF_Init() != 0) {
    why = std::string("the font library could not start: ") + TTF_GetError();
    gl_probe_abandon();
    SDL_Quit();
    return false;
  }
  if (!events_init(why)) {
    gl_probe_abandon();
    TTF_Quit();
    SDL_Quit();
    return false;
  }
  audio_init();
  draw_state_reset();
  background_threaded(kind == backend_kind::desktop);
  g_platform.start_ticks = SDL_GetTicks();
  g_platform.up = true;
  return true;
}

void platform_quit() {
  if (!g_platform.up) return;
  background_quit();  // a save under way is finished first
  gl_probe_abandon();  // a game that ended before its window was made
  audio_quit();
  events_quit();
  images_quit();
  display_quit();
  text_quit();
  TTF_Quit();
  SDL_Quit();
  const uint32_t generation = g_platform.generation;
  g_platform = platform_state_type{};
  // Textures made before now died with their renderer; the generation tells images so.
  g_platform.generation = generation + 1;
}

backend_kind platform_backend() { return g_platform.kind; }

std::string platform_exe_dir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
  }
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string platform_data_dir() {
  const std::string exe = platform_exe_dir();
  // The build tree and a copied folder keep data/ beside the game; an install puts the
  // game in bin/ and the data in share/quarvel/ next to it.
  if (is_dir(exe + "data")) return exe + "data/";
  if (is_dir(exe + "../share/quarvel")) return exe + "../share/quarvel/";
  return exe + "data/";
}

}  // namespace qv
