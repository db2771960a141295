// A started game on the headless backend, with a scratch library of small jigsaw
// folders made on the spot, for tests of the game's rules.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "library/library.h"
#include "platform/headless.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "ui/ui.h"

using namespace qv;

// The screen called `name`, for test tables written with the screens' own names.
inline game_state named(const std::string& name) {
  game_state s = game_state::none;
  EXPECT_TRUE(state_from_name(name, s)) << "no screen is called " << name;
  return s;
}
// Screens print by their names in a failing check (found by lookup in the enum's namespace).
namespace qv {
inline std::ostream& operator<<(std::ostream& o, game_state s) { return o << '"' << state_name(s) << '"'; }
}  // namespace qv

class GameTest : public ::testing::Test {
 protected:
  std::string root;  // scratch folder: HOME and the jigsaw library live below it

  void SetUp() override {
    char tmpl[] = "/tmp/qv-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    std::filesystem::create_directories(root + "/home");
    setenv("HOME", (root + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");  // the save folder goes below the scratch home
    start_game();
    std::filesystem::create_directories(gnew + "jigsaws");
  }

  // Starts the game on the headless backend, as a player's start does (again, when it
  // ran before: what start-up does to the folders is seen that way).
  void start_game() {
    core_reset();
    main_loop_reset();
    library_reset();
    puzzle_reset();
    prefer_reset();
    help_reset();
    std::string why;
    ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
    gfixed_seed = 1;
    gdata_override = std::string(QV_DATA_DIR) + "/";
    ASSERT_EQ(startup(), 0);
    // The library the tests cut their own jigsaws into.
    gnew = root + "/lib/";
  }

  void TearDown() override {
    platform_quit();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::string folder(const std::string& name) { return gnew + "jigsaws/" + name; }

  // Writes an image of w x h pixels, every pixel of colour (r, g, b, a).
  static void write_png(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                        uint8_t a = 255) {
    pixmap_type pm;
    pm.w = w;
    pm.h = h;
    for (int i = 0; i < w * h; ++i) pm.rgba.insert(pm.rgba.end(), {r, g, b, a});
    ASSERT_TRUE(png_save(pm, path, 1));
  }

  // A rows x cols jigsaw of square opaque pieces of `size` pixels whose solved centres
  // lie on a grid of that pitch, a thumbnail, and optional extra pieces.txt lines.
  void make_jigsaw(const std::string& name, int rows, int cols, int size = 40,
                   const std::vector<std::string>& extra = {}) {
    // Scratch files: syncing each one would only slow the tests down.
    file_sync(false);
    const std::string dir = folder(name);
    std::filesystem::create_directories(dir);
    std::vector<std::string> lines = {std::to_string(rows), std::to_string(cols), "x", "y"};
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        const int k = (r - 1) * cols + c;
        lines.push_back(std::to_string(100 + size * c));
        lines.push_back(std::to_string(100 + size * r));
        write_png(dir + "/" + std::to_string(k) + ".png", size, size, static_cast<uint8_t>(20 * k),
                  100, 200);
      }
    lines.insert(lines.end(), extra.begin(), extra.end());
    ASSERT_TRUE(write_lines(dir + "/pieces.txt", lines));
    write_png(dir + "/tn.png", 264, 198, 10, 20, 30);
    file_sync(true);
  }

  // Loads a jigsaw and lays every piece on its solved place, upright and alone.
  void load_solved(const std::string& name) {
    ASSERT_EQ(load_fixed(name), 1);
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].x = gpiece[k].x0;
      gpiece[k].y = gpiece[k].y0;
      gpiece[k].a = 0;
    }
  }

  // Runs `work` in a child process and ends the child with SIGKILL, as a crash or a
  // power cut would, `after` it first writes a byte to the descriptor `work` is given.
  // False when it never wrote one.
  static bool kill_child_after(const std::function<void(int ready_fd)>& work,
                               std::chrono::steady_clock::duration after) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      ::close(ready[0]);
      work(ready[1]);
      _exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(after);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return reached;
  }

  // The pointer as the loop reads it at the start of a pass.
  static void point_at(int x, int y) {
    headless_push_motion(x, y);
    event_type ev;
    while (poll_event(ev)) {
    }
    mouse_position(g_mx, g_my);
  }
};
