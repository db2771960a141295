// quarvel-soak SEED EVENTS [SCENARIO.qvs]: plays the game headless with a long random
// run of keys, clicks, right clicks, pointer motion, waits, undos and redos, reaching
// every screen,
// and checks the table's rules (table_check) after every event: the drawing order a
// permutation of the pieces, every turn 0..3, every group rigid, turned alike and of
// two or more, the box lists consistent, every piece shown or hidden, no group above
// the group counter. The run is repeatable from its seed; the optional scenario
// file receives the same events as a quarvel-script, so a failure can be replayed and
// cut down. Runs in a scratch HOME with a scratch copy of the data folder; every loop
// is bounded, and an event that takes more than a minute ends the run as a hang.
// Exit status 0 when every check held, 1 at the first broken rule, 2 when the run
// can't start.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "boxes/boxes.h"
#include "platform/headless.h"
#include "ui/ui.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table_check.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

std::string groot;  // scratch folder: HOME and the data copy
std::mt19937_64 grng;
std::ofstream gscenario;
std::map<std::string, long> gstates_seen;  // events ending in each screen (and pop-up)
long gevent = 0;
long gmoves_back = 0;  // undos and redos that moved the table (not "Nothing to ...")
long gseed = 1;  // the game's own random seed

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(grng); }

// `just` pulls groups apart on purpose: it moves edge pieces one by one, and a group so
// loosened is put back together the next time one of its members is carried or turned.
// These are the groups loosened that way and not yet put back; only an event that can
// run `just` (the J key, a click on the help's J hotspot) may add to them, or one that
// can resume a save (a click on either browser, a key on the fetch pop-up), since a
// save keeps a loosened group as it was.
std::set<int> gloose;
bool gmay_just = false;  // the current event can run `just`

void start_game() {
  game_reset();
  gfixed_seed = gseed;  // after the reset, which forgets it
  std::string why;
  if (!platform_init(backend_kind::headless, why)) {
    fprintf(stderr, "quarvel-soak: can't start the headless platform: %s\n", why.c_str());
    exit(2);
  }
  gdata_override = groot + "/data/";
  if (startup() != 0) {
    fprintf(stderr, "quarvel-soak: the game did not start\n");
    exit(2);
  }
}

// Passes until the loop has taken every queued event, then one more.
void drain() {
  for (int guard = 0; guard < 10000 && !gended && headless_queue_size() > 0; ++guard)
    main_loop_pass();
  if (!gended) main_loop_pass();
}

const int gkeys[] = {key_escape, key_left, key_right, key_up, key_down, key_f1, key_f2,
                     key_equals, key_lcontrol, key_rcontrol};
const char* gkey_names[] = {"Escape", "Left", "Right", "Up", "Down", "F1", "F2",
                            "Equals", "LControl", "RControl"};

// A point on the screen: mostly anywhere, often on a piece (picking one up, dropping it
// by its neighbour), sometimes at the very edges.
void a_point(int& x, int& y) {
  const int w = std::max(1, screen_w()), h = std::max(1, screen_h());
  const int how = pick(1, 10);
  if (how <= 4 && gtot > 0) {
    const piece_type& p = gpiece[pick(1, gtot)];
    x = p.x + pick(-20, 20);
    y = p.y + pick(-20, 20);
  } else if (how == 5) {
    x = pick(0, 1) ? 0 : w - 1;
    y = pick(0, h - 1);
  } else {
    x = pick(0, w - 1);
    y = pick(0, h - 1);
  }
}

void one_event() {
  const int what = pick(1, 100);
  // A click on the library resumes a jigsaw that has a saved game, as the saved
  // browser and the fetch pop-up do.
  const bool resuming = gstate == game_state::load1 || gstate == game_state::new1 || gpop == "=";
  gmay_just = false;
  if (what <= 6) {  // an undo or a redo, Control held over Z, Y or Shift and Z
    const int kind = pick(1, 3);
    // An undone step can bring back a group loosened before it, as a resume can.
    gmay_just = true;
    headless_push({ev_kind::key_down, key_lcontrol, 0});
    if (kind == 3) headless_push({ev_kind::key_down, key_lshift, 0});
    const int code = kind == 2 ? 'Y' : 'Z';
    headless_push({ev_kind::key_down, code, 0});
    headless_push({ev_kind::key_up, code, 0});
    if (kind == 3) headless_push({ev_kind::key_up, key_lshift, 0});
    headless_push({ev_kind::key_up, key_lcontrol, 0});
    gscenario << "press LControl\n" << (kind == 3 ? "press LShift\n" : "") << "key "
              << static_cast<char>(code) << "\n" << (kind == 3 ? "release LShift\n" : "")
              << "release LControl\n";
    const int before = undo_count();
    drain();
    if (undo_count() != before) ++gmoves_back;
  } else if (what <= 30) {  // a key: the table's keys often, letters and digits now and then
    std::string name;
    int code;
    if (pick(1, 3) > 1) {
      const int i = pick(0, 9);
      // Escape ends the game from the title; keep it rarer than the other keys.
      if (i == 0 && pick(1, 4) > 1) return one_event();  // draws again: no event yet
      code = gkeys[i];
      name = gkey_names[i];
    } else {
      code = pick(0, 1) ? 'A' + pick(0, 25) : '0' + pick(0, 9);
      name = std::string(1, static_cast<char>(code));
    }
    gmay_just = code == 'J' || resuming;
    headless_push({ev_kind::key_down, code, 0});
    headless_push({ev_kind::key_up, code, 0});
    gscenario << "key " << name << "\n";
    drain();
  } else if (what <= 80) {  // clicks, right clicks and motion
    int x, y;
    a_point(x, y);
    headless_push_motion(x, y);
    const int kind = pick(1, 10);
    const char* word = kind <= 5 ? "click" : kind <= 7 ? "rclick" : "mouse";
    gmay_just = kind <= 5 && (gstate == game_state::help || resuming);
    if (kind <= 5) headless_push({ev_kind::mouse_down, 0, 1});
    else if (kind <= 7) headless_push({ev_kind::mouse_down, 0, 2});
    gscenario << word << " " << x << " " << y << "\n";
    drain();
  } else {  // time passing: mostly a few frames, now and then seconds
    const int ms = pick(1, 20) == 1 ? pick(500, 6000) : pick(1, 60);
    gscenario << "wait " << ms << "\n";
    const int until = millisecs() + ms;
    for (int guard = 0; guard < 20000 && !gended && millisecs() < until; ++guard) main_loop_pass();
  }
}

void on_alarm(int) {
  static const char m[] = "quarvel-soak: an event took more than a minute: a hang\n";
  if (write(2, m, sizeof m - 1) < 0) {
  }
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: quarvel-soak SEED EVENTS [SCENARIO.qvs]\n");
    return 2;
  }
  const unsigned long long seed = strtoull(argv[1], nullptr, 10);
  const long events = strtol(argv[2], nullptr, 10);
  grng.seed(seed);
  if (argc > 3) gscenario.open(argv[3]);
  gscenario << "# quarvel-soak " << seed << " " << events << "\nseed " << (seed % 1000000 + 1)
            << "\nstart\n";

  char tmpl[] = "/tmp/qv-soak-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  groot = tmpl;
  fs::create_directories(groot + "/home");
  setenv("HOME", (groot + "/home").c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  // The game adds and deletes jigsaws in its library: a copy of hard links keeps the
  // build's data as it is (the game replaces files by renaming, never writes in place).
  std::error_code ec;
  fs::copy(std::string(QV_DATA_DIR), groot + "/data",
           fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
  if (ec) {
    fs::remove_all(groot + "/data", ec);
    fs::copy(std::string(QV_DATA_DIR), groot + "/data", fs::copy_options::recursive, ec);
  }
  if (ec) {
    fprintf(stderr, "quarvel-soak: can't copy the data folder: %s\n", ec.message().c_str());
    return 2;
  }
  gseed = static_cast<long>(seed % 1000000 + 1);
  signal(SIGALRM, on_alarm);
  start_game();
  const auto t0 = std::chrono::steady_clock::now();
  long restarts = 0, most_pieces = 0;
  int status = 0;
  for (gevent = 1; gevent <= events; ++gevent) {
    alarm(60);
    one_event();
    if (!gended) {
      // In flight (a celebration, also paused under the help) each piece takes its own
      // path home, turned upright at once: a group is out of shape until the landing
      // makes the whole jigsaw one group. What a flight shows is not kept as loosened.
      const bool flying = ganim_state >= 1 && ganim_state <= 3 &&
                          (gstate == game_state::anim || (gstate == game_state::help && gstate1 == game_state::anim));
      loosened_groups loose{gmay_just || flying, gloose, {}};
      const std::string fault = table_check(&loose);
      if (!flying) gloose = loose.found;
      if (!fault.empty()) {
        fprintf(stderr, "quarvel-soak: seed %llu, event %ld (state %s): %s\n", seed, gevent,
                state_name(gstate), fault.c_str());
        status = 1;
        break;
      }
      most_pieces = std::max<long>(most_pieces, gtot);
      ++gstates_seen[state_name(gstate) + (gpop.empty() ? "" : "/" + gpop)];
    } else {  // the game ended (Escape from the title): start it again
      platform_quit();
      ++restarts;
      gscenario << "# the game ended here and was started again\n";
      start_game();
    }
    if (gevent % 100000 == 0)
      fprintf(stderr, "quarvel-soak: %ld events, %ld restarts\n", gevent, restarts);
  }
  alarm(0);
  for (const auto& [state, n] : gstates_seen) printf("  %-24s %ld\n", state.c_str(), n);
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("quarvel-soak: seed %llu: %ld events in %.1f s, %ld restarts, up to %ld pieces, "
         "%ld undos and redos, %s\n",
         seed, std::min(gevent, events), s, restarts, most_pieces, gmoves_back,
         status ? "FAILED" : "every check held");
  platform_quit();
  fs::remove_all(groot, ec);
  return status;
}
