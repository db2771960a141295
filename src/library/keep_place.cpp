// Keeping the player's place: a changed jigsaw is saved quietly when the player leaves
// it (the way out, another jigsaw started or resumed) and, at rest, once a minute, so
// no way of leaving the game loses more than about a minute of work.
#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

namespace {

// Still for this long (no piece and no picture carried) counts as at rest.
constexpr int rest_ms = 10000;
// At rest a changed jigsaw is saved at most this often: a crash costs no more.
constexpr int rest_save_ms = 60000;
// Finding out whether the table changed costs the text of a save; at rest it is asked
// no more often than this.
constexpr int look_ms = 1000;

std::string gkept_name;                // the jigsaw the kept lines belong to
std::vector<std::string> gkept_lines;  // its lines when last started, resumed or saved

int glast_carry;        // when a piece or the picture was last carried
int glast_look;         // when the table was last compared with the kept lines
int glast_rest_save;    // when the last save at rest was tried
int grest_saves;        // saves tried at rest since start-up
int grest_failed;       // 1 after a save at rest failed and was reported
int glast_rest_failed;  // 1 when the last save at rest is known to have failed

// Screens whose table is in flight or half turned: not a place to keep.
bool moving(game_state s) {
  return s == game_state::title || s == game_state::anim || s == game_state::unrotate;
}
bool table_moving() { return moving(gstate) || (gstate == game_state::help && moving(gstate1)); }

}  // namespace

void place_kept() { place_kept(saved_lines()); }

void place_kept(const std::vector<std::string>& lines) {
  gkept_name = gname;
  gkept_lines = lines;
}

int place_changed() {
  // A name set by hand names another jigsaw than the one whose lines are kept.
  if (gtot < 1 || gname != gkept_name || !plain_name(gname)) return 0;
  if (!is_dir(jigsaw_dir(gname))) return 0;  // killed, or gone: nothing to resume it from
  return saved_lines() != gkept_lines ? 1 : 0;
}

int keep_place() {
  if (!place_changed()) {
    keep_play_time();
    return 1;
  }
  return save_place(1);
}

void keep_place_at_rest() {
  // A save at rest that failed: the table counts as changed again (so the way out
  // tries once more), and a disk that refuses saves is said once, not every minute,
  // until a save gets through again.
  if (const std::string failed = background_failure(); !failed.empty()) {
    gkept_lines.clear();
    if (!grest_failed) error_exit(text_f(_("Unable to save to %s"), failed.c_str()));
    grest_failed = glast_rest_failed = 1;
  }
  const int now = millisecs();
  if (gmov > 0 || gpic_carrying == 1) glast_carry = now;
  if (now - glast_carry < rest_ms || now - glast_look < look_ms) return;
  if ((grest_saves > 0 && now - glast_rest_save < rest_save_ms) || table_moving()) return;
  glast_look = now;
  if (!place_changed()) return;
  glast_rest_save = now;
  ++grest_saves;
  if (!glast_rest_failed) grest_failed = 0;
  glast_rest_failed = 0;
  save_place_later();
}

void keep_place_reset() {
  gkept_name.clear();
  gkept_lines.clear();
  glast_carry = glast_look = glast_rest_save = grest_saves = grest_failed = 0;
  glast_rest_failed = 0;
}

}  // namespace qv
