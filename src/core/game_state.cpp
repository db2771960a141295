// The screen the game is on, and the names scenarios, saves and the help sheets know
// each screen by.
#include "core/core.h"

namespace qv {

game_state gstate = game_state::title;
game_state gstate1 = game_state::none;
int gcontrol;
int gshift;
int gmx = -1, gmy;
std::string gpop;
int gstart = 1, gstart_message, gmouse_visible, g777;
int gended;

namespace {

// Index as game_state.
const char* const gstate_names[] = {"",        "title",   "anim",  "jigsaw", "unrotate", "box",
                                    "new1",    "delete1", "load1", "help",   "prefer"};

}  // namespace

const char* state_name(game_state s) { return gstate_names[static_cast<int>(s)]; }

bool state_from_name(const std::string& name, game_state& s) {
  for (int i = 0; i < static_cast<int>(std::size(gstate_names)); ++i)
    if (name == gstate_names[i]) {
      s = static_cast<game_state>(i);
      return true;
    }
  return false;
}

void game_state_reset() {
  gstate = game_state::title;
  gstate1 = game_state::none;
  gcontrol = gshift = 0;
  gmx = -1;
  gmy = 0;
  gpop.clear();
  gstart = 1;
  gstart_message = gmouse_visible = g777 = 0;
  gended = 0;
}

}  // namespace qv
