// Start-up: names, folders, preferences, the display, the resources that live for the
// whole run, and the first-run copy of the shared jigsaws.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "help/help.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"

std::string gver;
std::string gtitle;
std::string gmac_home;
std::string gsave_dir;
std::string gdata;
std::string gnew;
std::string gshared_root;
std::string glast_error;
long gfixed_seed = -1;
std::string gdata_override;
image gpointer, gexit_img, gbox_img, gboxf_img, greload_img, gjigsaw_img;
image gquick_pick_img, gfetch_img, gdo_new_img;
image garrow3[5];
image ghelp[5];

namespace {

bool gdisplay_is_open = false;
// Reports made before the display could show them; start-up shows them once it is open.
std::vector<std::string> gearly_errors;

// Where per-user application data lives on this system; the save folder and the
// shared jigsaw tree hang below it.
std::string app_support_dir() { return user_data_home(); }

// The save folder is the player's own. On Linux it lies in the home, where nobody else
// has business writing, so its levels are made private; macOS keeps the mode the game
// gives its folders there.
#ifdef __APPLE__
constexpr unsigned save_dir_mode = 0777;
#else
constexpr unsigned save_dir_mode = 0700;
#endif

// Makes sure `path` exists, creating one level with `mode` when it does not; an existing
// folder keeps its mode. Reports a folder that still can't be opened.
void ensure_dir(const std::string& path, unsigned mode) {
  if (is_dir(path)) return;
  create_dir(path);
  set_mode(path, mode);
  if (!is_dir(path)) error_exit("Unable to access " + path);
}

// Makes sure every folder on the way to the data home `path` exists (a fresh account
// may lack ~/.local/share), so the one-level creation of the game's own folders has a
// parent. Levels made here are private, as the XDG rules ask; existing ones are left
// alone. The home folder and the folders above it are never made: a HOME that is
// missing or mistyped would otherwise have the game build a tree wherever it points.
// Reports the first level it can't or may not make; false then.
bool make_parents(const std::string& path) {
  std::string home = gmac_home;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (is_dir(part)) continue;
    const bool home_or_above = home.empty() || home[0] != '/' || home == part ||
                               home.rfind(part + "/", 0) == 0;
    if (home_or_above || !create_dir(part)) {
      error_exit("Unable to access " + part);
      return false;
    }
    set_mode(part, 0700);
  }
  return true;
}

// The first-run tree is opened up to every user only where it is a machine-wide folder
// (/Users/Shared on macOS). Where it lies in the player's own data folder, beside the
// save folder, opening it would let anyone write into the save folder's parent.
bool shared_tree_is_private() { return gshared_root == app_support_dir(); }

}  // namespace

std::string data_folder() {
  if (!gdata_override.empty()) return gdata_override;
#ifdef __APPLE__
  // Inside the bundle the executable sits in Contents/MacOS; the data in Resources.
  return platform_exe_dir() + "../Resources/data/";
#else
  return platform_data_dir();
#endif
}

void error_exit(const std::string& text) {
  glast_error = text;
  if (!gdisplay_is_open) {
    gearly_errors.push_back(text);
    return;
  }
  const std::string m = text + " - press any key";
  reset_viewport();
  set_cls_color(0, 0, 0);
  cls();
  set_font(gfont2);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  // A long path (a deep HOME) would run off both sides: wrapped and, if need be,
  // shortened in the middle, the message always shows.
  const std::vector<std::string> lines =
      fit_text(m, display_width() - 40, display_height() - 40);
  const int line_h = text_height("Ag");
  int y = display_height() / 2 - line_h * (static_cast<int>(lines.size()) - 1) / 2;
  for (const std::string& l : lines) {
    draw_text(l, (display_width() - text_width(l)) / 2, y);
    y += line_h;
  }
  present();
  wait_key();
}

void make_dir(const std::string& path) { ensure_dir(path, 0777); }

void save_dir() {
  if (!gsave_dir.empty()) return;
  const std::string p1 = app_support_dir() + "/Vellmoor";
  const std::string p2 = p1 + "/Quarvel";
  // One report for a missing level: saving then fails, and says so, where it is tried.
  if (make_parents(app_support_dir())) {
    ensure_dir(p1, save_dir_mode);
    ensure_dir(p2, save_dir_mode);
  }
  gsave_dir = p2 + "/";
}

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
    error_exit("Can't open " + dir);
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
  gver = "6";
  gtitle = "Quarvel v" + gver;
  const char* home = getenv("HOME");
  gmac_home = home ? home : "";
#ifdef __APPLE__
  if (gshared_root.empty()) gshared_root = "/Users/Shared";
#else
  // A per-user place on systems without a machine-wide shared folder for programs.
  if (gshared_root.empty()) gshared_root = app_support_dir();
#endif
  save_dir();
  if (save_dir_mode == 0700) {
    // Only the player writes saves and jigsaws here: a folder left open to others (by
    // hand, or by an older game that made it) would let them swap what the game reads.
    make_private(gsave_dir);
    if (is_dir(player_library())) make_private(player_library());
  }
  fetch_prefer();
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
    fprintf(stderr, "Quarvel: can't open the display: %s\n", gdisplay_why.c_str());
    return 1;
  }
  gdisplay_is_open = true;

  hide_pointer();
  move_pointer(379, 279);
  if (gfull_screen == 1) move_pointer(494, 368);

  // Folder errors happened before there was a screen to show them on.
  const std::vector<std::string> early = std::move(gearly_errors);
  gearly_errors.clear();
  for (const std::string& e : early) error_exit(e);

  set_font(nullptr);  // the game's fonts come later; the title uses the default one
  please_wait(gtitle);

  gdata = data_folder();
  gnew = gdata;
  // Without its data the game has nothing to show: a black screen waiting for nothing.
  // It says where it looked and ends.
  if (!is_dir(gdata + "images") || !is_dir(gdata + "jigsaws")) {
    const std::string m = "The data folder is missing: it was looked for at " + gdata;
    fprintf(stderr, "Quarvel: %s\n", m.c_str());
    error_exit(m);
    return 1;
  }
  sweep_leftovers();
  mac_init();
  seed_rnd(gfixed_seed >= 0 ? static_cast<uint32_t>(gfixed_seed) : run_seed());

  gpointer = load_image(gdata + "images/pointer.bmp", IMG_MASKED | IMG_FILTERED);
  gwhite = load_image(gdata + "images/white.bmp", IMG_PLAIN);
  gexit_img = load_image(gdata + "images/exit.png", IMG_PLAIN);
  gbox_img = load_image(gdata + "images/box.png", IMG_MASKED | IMG_FILTERED);
  gboxf_img = load_image(gdata + "images/boxf.png", IMG_MASKED | IMG_FILTERED);
  greload_img = load_image(gdata + "images/reload.png", IMG_PLAIN);
  gjigsaw_img = load_image(gdata + "images/jigsaw.png", IMG_PLAIN);
  gquick_pick_img = load_image(gdata + "images/quick_pick.png", IMG_PLAIN);
  gfetch_img = load_image(gdata + "images/fetch.png", IMG_PLAIN);
  gdo_new_img = load_image(gdata + "images/do_new.png", IMG_PLAIN);

  start_timer(50);
  gfont1 = load_font(gdata + "fonts/Tahoma.ttf", 22);
  gfont2 = load_font(gdata + "fonts/Tahoma.ttf", 14);
  for (int n = 1; n <= 4; ++n)
    garrow3[n] = load_image(gdata + "images/arrow" + std::to_string(n) + ".png",
                            IMG_MASKED | IMG_FILTERED);
  music_start();
  init();
  gleaving_jigsaw = leave_jigsaw;
  gstate = "title";
  return 0;
}

void shell_reset() {
  gver.clear();
  gtitle.clear();
  gmac_home.clear();
  gsave_dir.clear();
  gdata.clear();
  gnew.clear();
  gshared_root.clear();
  glast_error.clear();
  gpointer = gexit_img = gbox_img = gboxf_img = greload_img = gjigsaw_img = nullptr;
  gquick_pick_img = gfetch_img = gdo_new_img = nullptr;
  for (auto& a : garrow3) a = nullptr;
  for (auto& h : ghelp) h = nullptr;
  gfixed_seed = -1;
  gdata_override.clear();
  gdisplay_is_open = false;
  gearly_errors.clear();
  main_loop_reset();
  screen_reset();
  messages_reset();
  sounds_reset();
}
