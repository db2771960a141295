// Start-up: names, folders, preferences, the display, the resources that live for the
// whole run, and the first-run copy of the shared jigsaws.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "ui/ui.h"
#include "core/tr.h"

namespace qv {

namespace {

// The first-run tree is opened up to every user only where it is a machine-wide folder
// (/Users/Shared on macOS). Where it lies in the player's own data folder, beside the
// save folder, opening it would let anyone write into the save folder's parent.
bool shared_tree_is_private() { return gshared_root == user_data_home(); }

}  // namespace


void sweep_leftovers() {
  // A write or a kill cut short (a crash, a power cut) leaves its hidden temporary or
  // the folder it set aside; the game's library is swept too, where it may write.
  for (const std::string& dir : {gsave_dir, player_library(), gnew + "jigsaws/"})
    remove_leftovers(dir);
}

void mac_files_666(const std::string& dir) {
  bool ok = false;
  const std::vector<std::string> names = list_dir(dir, ok);
  if (!ok) {
    error_exit(text_f(_("Can't open %s"), dir.c_str()));
    return;
  }
  for (const std::string& name : names)
    if (!name.empty() && name[0] != '.') set_mode(dir + "/" + name, 0666);
}

void mac_init() {
  if (file_exists(gnew + "jigsaws/0000kelpo/pieces.txt")) return;
  const bool private_tree = shared_tree_is_private();
  // A shared tree is opened up to every user of the machine, existing folders too.
  auto shared_dir = [private_tree](const std::string& path) {
    if (private_tree) {
      ensure_dir(path, 0700);
      return;
    }
    make_dir(path);
    set_mode(path, 0777);
  };
  auto open_files = [private_tree](const std::string& dir) {
    if (!private_tree) mac_files_666(dir);
  };
  const std::string v = gshared_root + "/Vellmoor";
  const std::string b = v + "/Brimsel";
  const std::string j = b + "/jigsaws";
  const std::string kelpo = j + "/0000kelpo";
  shared_dir(v);
  shared_dir(b);
  shared_dir(j);
  shared_dir(kelpo);
  copy_tree(gdata + "jigsaws/0000kelpo", kelpo);
  open_files(kelpo);
  const std::string market = j + "/9995market1";
  shared_dir(market);
  copy_tree(gdata + "jigsaws/9995market1", market);
  open_files(market);
}

void init() {
  for (int k = 1; k <= max_pieces; ++k) {
    gpiece[k] = piece_type{};
    gord_pce[k] = pce_type{};
    for (int b = 1; b <= 5; ++b) gbox_pce[b][k] = pce_type{};
  }
  gswatch_img = load_image(gdata + "images/swatch.bmp", IMG_PLAIN);
  pixmap_load(gdata + "images/swatch.bmp", gswatch_px);
  gswatch_x = 10;
  gswatch_y = 463;
  gswatch_visible = 0;
  gpop = "";
}

int startup() {
  // Every word from here on, the early reports on the folders included, is the player's
  // language's.
  language_start(data_folder());
  gver = game_version;
  gtitle = "Quarvel v" + gver;
  const char* home = getenv("HOME");
  gmac_home = home ? home : "";
#ifdef __APPLE__
  if (gshared_root.empty()) gshared_root = "/Users/Shared";
#else
  // A per-user place on systems without a machine-wide shared folder for programs.
  if (gshared_root.empty()) gshared_root = user_data_home();
#endif
  save_dir();
  if (save_dir_mode == 0700) {
    // Only the player writes saves and jigsaws here: a folder left open to others (by
    // hand, or by an older game that made it) would let them swap what the game reads.
    make_private(gsave_dir);
    if (is_dir(player_library())) make_private(player_library());
  }
  fetch_prefer();
  fetch_play_times();
  gwindow = gwindow0;

  if (gfull_screen0 != 0) {
    gfull_screen = 1;
    graphics_set(1024, 768);
  } else {
    gfull_screen = 0;
    if (graphics_set(800, 600) == 0) {
      // The refresh rate from refresh.txt served a full screen; the small size opens
      // as a window instead.
      gwindow = 1;
      graphics_set(800, 600);
    }
  }
  // Whatever the preferred mode, a machine that can't show it still gets the game, in
  // the small window; the preference can then be changed from inside.
  if (!gdisplay_why.empty() && (gfull_screen == 1 || gwindow == 0)) {
    gfull_screen = 0;
    gwindow = 1;
    graphics_set(800, 600);
  }
  if (!gdisplay_why.empty()) {
    fprintf(stderr, _("Quarvel: can't open the display: %s\n"), gdisplay_why.c_str());
    return 1;
  }
  hide_pointer();
  move_pointer(379, 279);
  if (gfull_screen == 1) move_pointer(494, 368);

  // Folder errors happened before there was a screen to show them on.
  show_early_errors();

  set_font(nullptr);  // the game's fonts come later; the title uses the default one
  please_wait(gtitle);

  gdata = data_folder();
  gnew = gdata;
  // Without its data the game has nothing to show: a black screen waiting for nothing.
  // It says where it looked and ends.
  if (!is_dir(gdata + "images") || !is_dir(gdata + "jigsaws")) {
    const std::string m = text_f(_("The data folder is missing: it was looked for at %s"), gdata.c_str());
    fprintf(stderr, "Quarvel: %s\n", m.c_str());
    error_exit(m);
    return 1;
  }
  sweep_leftovers();
  mac_init();
  seed_rnd(gfixed_seed >= 0 ? static_cast<uint32_t>(gfixed_seed) : run_seed());

  gpointer = load_image(gdata + "images/pointer.bmp", IMG_MASKED | IMG_FILTERED);
  gwhite = load_image(gdata + "images/white.bmp", IMG_PLAIN);
  gexit_img = load_image(language_file("images/exit.png"), IMG_PLAIN);
  gbox_img = load_image(gdata + "images/box.png", IMG_MASKED | IMG_FILTERED);
  gboxf_img = load_image(gdata + "images/boxf.png", IMG_MASKED | IMG_FILTERED);
  greload_img = load_image(language_file("images/reload.png"), IMG_PLAIN);
  gjigsaw_img = load_image(language_file("images/jigsaw.png"), IMG_PLAIN);
  gquick_pick_img = load_image(language_file("images/quick_pick.png"), IMG_PLAIN);
  gfetch_img = load_image(language_file("images/fetch.png"), IMG_PLAIN);
  gdo_new_img = load_image(language_file("images/do_new.png"), IMG_PLAIN);

  start_timer(50);
  gfont1 = load_font(gdata + "fonts/Tahoma.ttf", 22);
  gfont2 = load_font(gdata + "fonts/Tahoma.ttf", 14);
  for (int n = 1; n <= 4; ++n)
    garrow3[n] = load_image(gdata + "images/arrow" + std::to_string(n) + ".png",
                            IMG_MASKED | IMG_FILTERED);
  music_start();
  init();
  wire_layers();
  gstate = game_state::title;
  return 0;
}


void wire_layers() {
  gleaving_jigsaw = leave_jigsaw;
  gsize_changed = restart_pages;
}

}  // namespace qv
