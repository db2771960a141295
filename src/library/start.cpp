// Starting a jigsaw: from the library browser, at random, as the first one not saved
// yet, or the current one afresh.
#include <algorithm>

#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

void reset() {
  music_stop();
  gpop = "";
  gpic_visible = 0;
  gswatch_visible = 0;
  gmov = 0;
  gfinale = 0;  // the next completion celebrates again
  gbox = 1;
  // Joins spread the border flag over groups; a fresh start goes back to the grid's.
  for (int r = 1; r <= gnr; ++r)
    for (int c = 1; c <= gnc; ++c)
      gpiece[(r - 1) * gnc + c].edge = (r == 1 || r == gnr || c == 1 || c == gnc) ? 1 : 0;
  group_vis = 1;
  gorphan_vis = 1;
  play_time_start(0);  // a resume then sets the time it kept
}

void reload() {
  please_wait(_("please wait"));
  reset();  // which stops the music first
  shuffle();
  for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
}

// The start sequence. The folder is read before anything on the table changes: a
// folder that vanished since the list was made has been reported by load_fixed, and
// the jigsaw on the table stays exactly as it was, unsaved work included. The library
// list is then rebuilt at its next use, so the vanished jigsaw is not offered again.
int start_afresh(const std::string& name, int kept_colour) {
  if (!plain_name(name)) {
    error_exit(text_f(_("can't find %s"), jigsaw_dir(name).c_str()));
    gnew_page = 0;
    return 0;
  }
  if (!load_fixed(name)) {
    gnew_page = 0;
    return 0;
  }
  gname = name;
  reset();  // after the load, so a failed load leaves the play state alone too
  shuffle();
  for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
  if (kept_colour && gbgd_save == 1) {
    gred = gredk;
    green = greenk;
    gblue = gbluek;
  }
  gstate = game_state::jigsaw;
  place_kept();
  return 1;
}

int has_saved_game(const std::string& name) {
  const std::string path = gsave_dir + name + ".txt";
  return plain_name(name) && file_exists(path) && !is_dir(path) ? 1 : 0;
}

int start_jigsaw(const std::string& name, int kept_colour) {
  // The jigsaw on the table chosen again carries on where it is: its place is kept
  // first, so the save resumed is the table as the player left it.
  if (name == gname) keep_place();
  if (!has_saved_game(name)) return start_afresh(name, kept_colour);
  // Picking a jigsaw again carries on where the player left it, as L would; R is
  // the way to begin it again.
  switch (resume(name)) {
    case resume_result::resumed: gstate = game_state::jigsaw; return 1;
    case resume_result::no_jigsaw: gnew_page = 0; return 0;
    // Reported already; the player asked for this jigsaw, so it starts afresh. The
    // save stays on the disk until this jigsaw is saved again.
    case resume_result::bad_save: break;
  }
  return start_afresh(name, kept_colour);
}

void new1() {
  new_display(game_state::new1);
  if (!gleft_click) return;
  const std::string name = new_which();
  if (!name.empty()) {
    gleft_click = 0;
    please_wait(_("please wait"));
    start_jigsaw(name, 1);  // on failure the browser stays, its list rebuilt
  } else if (try_arrow()) {
    gleft_click = 0;
  }
  // A click on neither stays pending for the main loop.
}

void quick_pick() {
  // A list that a kill (or a failed start) marked unbuilt is built again: a killed
  // jigsaw must never be drawn.
  if (gnew_last == 0 || gnew_page == 0 || gnew_list.size() < 2) {
    please_wait(_("please wait"));
    new_init();
  }
  const std::string current = gname;
  const int last = std::min(gnew_last, static_cast<int>(gnew_list.size()) - 1);
  bool other = false;
  for (int i = 1; i <= last; ++i) other = other || gnew_list[i].qv != current;
  // With the current jigsaw alone in the library there is nothing else to draw: it
  // starts afresh, as R would start it.
  if (!other) {
    start_afresh(gnew_list[1].qv, 0);
    return;
  }
  std::string name;
  do name = gnew_list[rand_int(1, last)].qv;
  while (name == current);
  start_jigsaw(name, 0);
}

void dont_look_first() {
  please_wait(_("please wait"));
  gstate = game_state::jigsaw;
  if (gload_page == 0) load_init();
  if (gnew_page == 0) new_init();
  std::string name;
  if (gload_last == 0) {
    name = gnew_list[1].qv;
  } else if (gnew_last == gload_last) {
    quick_pick();
    return;
  } else {
    // Both lists are sorted alike with the built-in jigsaw last: the first place where
    // they differ is a library jigsaw with no saved game.
    int i = 1;
    while (i <= gload_last && i <= gnew_last && gnew_list[i].qv == gload_list[i].qv) ++i;
    if (i > gnew_last) {  // only a hand-made list can get here
      quick_pick();
      return;
    }
    name = gnew_list[i].qv;
  }
  start_jigsaw(name, 1);
}

}  // namespace qv
