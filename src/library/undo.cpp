// Undo and redo on the jigsaw on the table.
//
// A step is whatever changed between two moments when the table is at rest: nothing
// carried, no flight or turning under way. So every command, every put-down with its
// joins, and every filing is one step without any of them knowing about undo; what a
// step holds is what a save records (taken by saved_values), with the show-and-hide
// switches beside it, stored as the numbers that changed. Undo lays the numbers before
// the step back as a resume lays a save, so an undone table is one a save could hold
// and a redone one saves byte for byte as it did.
#include <algorithm>

#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

namespace {

struct change_type {
  int at, before, after;  // a place in the snapshot, and its number either side
};
using step_type = std::vector<change_type>;

struct undo_type {
  std::vector<step_type> back, forth;  // undo's steps, the last on top; redo's likewise
  std::vector<int> now;                // the snapshot of the table at its last rest
  std::vector<int> next;               // the one taken at this rest, to compare
  int loads = -1;                      // the jigsaw load `now` belongs to
};
undo_type gundo;

// What a save records, the window size aside (a switch of size is no move on the
// table), then the switches that decide what show and hide do next. Taken into `v` in
// place: a pass at rest with nothing changed allocates nothing.
void snapshot(std::vector<int>& v) {
  saved_values(v);
  v[7 * static_cast<size_t>(gtot) + 3] = 0;
  v.insert(v.end(), {group_vis, gorphan_vis});
  v.insert(v.end(), gbox_vis + 1, gbox_vis + 6);
}

void lay(const std::vector<int>& v) {
  std::vector<int> values(v.begin(), v.begin() + 7 * static_cast<std::ptrdiff_t>(gtot) + 5);
  values[7 * static_cast<size_t>(gtot) + 3] = gfull_screen;
  apply_saved_values(values);
  const int* switches = &v[values.size()];
  group_vis = switches[0];
  gorphan_vis = switches[1];
  std::copy(switches + 2, switches + 7, gbox_vis + 1);
}

// The table is at rest: a step taken now is whole.
bool at_rest() {
  if (gtot == 0 || gstart == 1 || gmov > 0) return false;
  const game_state s = gstate == game_state::help ? gstate1 : gstate;
  return s != game_state::anim && s != game_state::unrotate && s != game_state::title;
}

// One move along: the step on top of `from` undone (before) or redone (after) and
// handed to `to`.
void move_step(std::vector<step_type>& from, std::vector<step_type>& to, bool back,
               const char* nothing) {
  undo_note();
  if (from.empty() || !at_rest()) {
    gmessage = _(nothing);
    return;
  }
  step_type step = std::move(from.back());
  from.pop_back();
  for (const change_type& c : step) gundo.now[static_cast<size_t>(c.at)] = back ? c.before : c.after;
  lay(gundo.now);
  to.push_back(std::move(step));
}

}  // namespace

void undo_note() {
  if (!at_rest()) return;
  if (gundo.loads != gjigsaw_loads) {
    // Another jigsaw, or the same one started again: its history begins here.
    gundo = undo_type{};
    gundo.loads = gjigsaw_loads;
    snapshot(gundo.now);
    return;
  }
  std::vector<int>& next = gundo.next;
  snapshot(next);
  if (next == gundo.now) return;
  step_type step;
  for (size_t i = 0; i < next.size(); ++i)
    if (next[i] != gundo.now[i]) step.push_back({static_cast<int>(i), gundo.now[i], next[i]});
  gundo.back.push_back(std::move(step));
  gundo.forth.clear();
  gundo.now.swap(next);
}

void undo() { move_step(gundo.back, gundo.forth, true, N_("Nothing to undo")); }

void redo() { move_step(gundo.forth, gundo.back, false, N_("Nothing to redo")); }

int undo_count() { return static_cast<int>(gundo.back.size()); }

int redo_count() { return static_cast<int>(gundo.forth.size()); }

void undo_reset() { gundo = undo_type{}; }

}  // namespace qv
