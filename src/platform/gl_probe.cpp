// Whether OpenGL here draws in software, found out in a child process.
//
// Where OpenGL rasterises on the CPU (Mesa's llvmpipe, softpipe, swrast) it draws no
// faster than SDL's own software renderer, and every swap copies the whole window to the
// X server; there the game shows its window through the window surface, one damaged
// rectangle at a time. Finding that out means making an OpenGL context, and a context
// loads the driver for good: llvmpipe alone kept about 50 MB resident (LLVM and
// swrast_dri) in a game that then never drew with it. So a child forked before SDL
// starts makes the context and answers with its exit status; the game loads OpenGL only
// where it will use it. A driver that crashes or hangs in the child costs the game
// nothing but the surface path.
#include <cstring>

#include "platform/internal.h"

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

constexpr int answer_gl = 0;
constexpr int answer_surface = 1;
// A driver that takes longer than this to make a context is not one to draw with.
constexpr Uint32 probe_patience_ms = 5000;

int g_answer = -1;  // kept for the next window of the same run

// QUARVEL_PRESENT=gl or =surface overrides the choice, to measure one against the other.
int forced_answer() {
  const char* force = SDL_getenv("QUARVEL_PRESENT");
  if (force && std::strcmp(force, "gl") == 0) return answer_gl;
  if (force && std::strcmp(force, "surface") == 0) return answer_surface;
  return -1;
}

#ifdef __linux__
// The child: the same window and renderer the game would make, asked what it draws with.
[[noreturn]] void probe_in_child() {
  // A driver's complaints belong to the probe, not to the game's output.
  const int quiet = ::open("/dev/null", O_WRONLY);
  if (quiet >= 0) ::dup2(quiet, STDERR_FILENO), ::dup2(quiet, STDOUT_FILENO);
  int answer = answer_surface;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* win = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (win) {
      SDL_Renderer* ren = accelerated_renderer(win, 0);
      if (ren && !renderer_draws_in_software(ren)) answer = answer_gl;
    }
  }
  // No clean-up: the process ends here, and a driver's teardown is only more time.
  ::_exit(answer);
}
#endif

}  // namespace

SDL_Renderer* accelerated_renderer(SDL_Window* win, Uint32 flags) {
  flags |= SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  const int n = SDL_GetNumRenderDrivers();
  for (int i = 0; i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) {
      if (SDL_Renderer* ren = SDL_CreateRenderer(win, i, flags)) return ren;
      break;
    }
  }
  return SDL_CreateRenderer(win, -1, flags);
}

bool renderer_draws_in_software(SDL_Renderer* ren) {
  SDL_RendererInfo info;
  if (!ren || SDL_GetRendererInfo(ren, &info) != 0) return true;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using get_string_fn = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned gl_renderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(get_string(gl_renderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

void gl_probe_start() {
  g_platform.gl_probe_pid = 0;
  if (g_answer >= 0 || forced_answer() >= 0) return;
#ifdef __linux__
  // Forked, not spawned: the probe needs no program of its own, and the game is still
  // one thread with no connection to the display, so the child owns everything it uses.
  const pid_t pid = ::fork();
  if (pid == 0) probe_in_child();
  if (pid > 0) g_platform.gl_probe_pid = pid;
  // No child (fork failed): no answer, and the renderer is asked in-process.
#endif
}

int gl_probe_answer() {
  if (forced_answer() >= 0) return forced_answer();
  if (g_answer >= 0) return g_answer;
#ifdef __linux__
  const pid_t pid = g_platform.gl_probe_pid;
  if (pid <= 0) return -1;
  g_platform.gl_probe_pid = 0;
  const Uint32 start = SDL_GetTicks();
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         SDL_GetTicks() - start < probe_patience_ms)
    SDL_Delay(2);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    g_answer = answer_surface;
  } else {
    g_answer = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == answer_gl
                   ? answer_gl
                   : answer_surface;
  }
  return g_answer;
#else
  return -1;
#endif
}

void gl_probe_abandon() {
#ifdef __linux__
  const pid_t pid = g_platform.gl_probe_pid;
  g_platform.gl_probe_pid = 0;
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
#endif
}

}  // namespace qv
