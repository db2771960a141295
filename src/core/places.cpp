// Places: the game's names, the data folder, the player's save folder with the folders
// on the way to it, and the pictures loaded at start-up that every layer draws.
#include "core/core.h"
#include "core/tr.h"

namespace qv {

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

void ensure_dir(const std::string& path, unsigned mode) {
  if (is_dir(path)) return;
  create_dir(path);
  set_mode(path, mode);
  if (!is_dir(path)) error_exit(text_f(_("Unable to access %s"), path.c_str()));
}

namespace {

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
      error_exit(text_f(_("Unable to access %s"), part.c_str()));
      return false;
    }
    set_mode(part, 0700);
  }
  return true;
}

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

std::string save_folder() { return user_data_home() + "/Vellmoor/Quarvel/"; }

void make_dir(const std::string& path) { ensure_dir(path, 0777); }

void save_dir() {
  if (!gsave_dir.empty()) return;
  const std::string p1 = user_data_home() + "/Vellmoor";
  const std::string p2 = save_folder();
  // One report for a missing level: saving then fails, and says so, where it is tried.
  if (make_parents(user_data_home())) {
    ensure_dir(p1, save_dir_mode);
    ensure_dir(p2, save_dir_mode);
  }
  gsave_dir = p2;
}

void core_reset() {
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
  gfixed_seed = -1;
  gdata_override.clear();
  game_state_reset();
  screen_reset();
  messages_reset();
  sounds_reset();
  prefer_reset();
}

}  // namespace qv
