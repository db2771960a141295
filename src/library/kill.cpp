// Killing jigsaws: the library on red, marks by click or by page, and K to delete the
// marked jigsaws with their saved games.
#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

namespace {

int gkilled;  // library folders delete0 removed since delete_k began

// Whether the save folder holds `file`, as a listing shows it: a link counts as
// itself, whatever it points at (or whether it points anywhere).
bool in_save_dir(const std::string& file) {
  bool ok = false;
  for (const std::string& f : list_dir(gsave_dir, ok))
    if (f == file) return true;
  return false;
}

// Deletes one file of the save folder if it is there; 0 after reporting a failure.
int delete_saved(const std::string& file) {
  if (!in_save_dir(file)) return 1;
  // Unlinking never follows a link, and it refuses a folder that has the name.
  if (delete_file(gsave_dir + file)) return 1;
  error_exit(text_f(_("Unable to delete %s"), (gsave_dir + file).c_str()));
  return 0;
}

}  // namespace

void delete1() {
  if (!gcross) gcross = load_image(gdata + "images/cross.png", IMG_MASKED | IMG_FILTERED);
  new_display(game_state::delete1);
  if (!gleft_click) return;
  if (!new_which().empty() || try_arrow()) gleft_click = 0;
}

void delete_k() {
  background_wait();  // a save still being written would bring a killed jigsaw's back
  const int k = marked_count();
  // Nothing to kill: back to the table, with the jigsaw there and its unsaved work
  // left alone.
  if (k == 0) {
    gstate = game_state::jigsaw;
    return;
  }
  message(text_f(tr_n("Killing %d jigsaw - please wait", "Killing %d jigsaws - please wait",
                      static_cast<unsigned long>(k)),
                 k),
          0, 0.5f);
  present();
  gkilled = 0;
  for (size_t i = 1; i < gnew_list.size(); ++i)
    if (gnew_list[i].marked) delete0(gnew_list[i].qv);
  gstate = game_state::jigsaw;
  // When every deletion failed (a library that can't be written) nothing is gone: the
  // jigsaw on the table and the marks stay.
  if (gkilled == 0) return;
  // Killed jigsaws vanish from both browsers: their saved games went with them.
  gnew_page = 0;
  gload_page = 0;
  gmov = 0;  // a piece carried from the table belongs to the jigsaw that goes
  // Started as every start is, reset included: a celebrated jigsaw before the kill must
  // not leave the finale spent, its music playing or its swatch shown. Afresh even
  // when it has a saved game, as the kill has always started it.
  start_afresh("0000kelpo", 0);
}

void delete0(const std::string& name) {
  const std::string folder = jigsaw_dir(name);
  // Only a plain name stays inside the library; the built-in jigsaw is never killed,
  // whatever marks it.
  if (!plain_name(name) || name == "0000kelpo") {
    error_exit(text_f(_("Unable to delete %s"), folder.c_str()));
    return;
  }
  // The jigsaw goes from whichever library holds it, the player's or the game's, out of
  // sight in one rename before a file of it is deleted: a kill cut short leaves it whole
  // or gone, never a folder the library lists with half its pieces. A library the
  // player can't write to refuses the rename, and nothing of the jigsaw is lost. A
  // library entry that is a link is removed as a link; what it points at stays.
  if (!delete_tree_whole(folder)) {
    error_exit(text_f(_("Unable to delete %s"), folder.c_str()));
    return;
  }
  ++gkilled;
  if (delete_saved(name + ".png")) delete_saved(name + ".txt");
  forget_play_time(name);
}

}  // namespace qv
