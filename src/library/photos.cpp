// The player's own photos: a JPEG, PNG, WebP or HEIC dropped onto the window is cut into
// a jigsaw in the player's library, named after the file, and started.
#include <algorithm>

#include "core/core.h"
#include "cut/cut.h"
#include "library/library.h"
#include "puzzle/puzzle.h"

namespace qv {

namespace {

// The piece counts a photo is cut into, the most first: about 96 suits the small
// screen; a photo too small for pieces of cut_min_piece_px gets the next fewer.
constexpr int photo_counts[] = {96, 70, 48, 35, 24, 12, 6, 2, 1};

// A name with a saved game left over (its jigsaw killed by hand) is taken too: the new
// jigsaw would otherwise resume a save made for another cut.
bool taken(const std::string& name) {
  return is_dir(gnew + "jigsaws/" + name) || is_dir(player_library() + name) ||
         has_saved_game(name);
}

}  // namespace

std::string photo_name(const std::string& path) {
  const std::string base = cut_plain_name(path);
  // A second photo of the same name never replaces the first one's jigsaw.
  std::string name = base;
  for (int k = 2; taken(name); ++k) name = base + "_" + std::to_string(k);
  return name;
}

int photo_pieces(int w, int h) {
  // The cutter crops to the widest centred 4:3 window first.
  int cw = w, ch = w * 3 / 4;
  if (ch > h) {
    ch = h;
    cw = h * 4 / 3;
  }
  for (const int n : photo_counts) {
    int rows = 0, cols = 0;
    if (choose_grid(n, rows, cols) && cw / cols >= cut_min_piece_px &&
        ch / rows >= cut_min_piece_px)
      return n;
  }
  return 0;
}

int make_photo_jigsaw(const std::string& path, std::string& name, std::string& why) {
  // Escape stops the work at the next row or piece; the cut then leaves nothing behind.
  bool stopped = false;
  const cut_cancel cancelled = [&] { return stopped || (stopped = busy_escape()); };
  pixmap_type picture;
  if (!load_picture(path, picture, why, cancelled)) {
    if (stopped) return -1;
    // The reason names the file by its whole path; the player knows it by its name.
    if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
    return 0;
  }
  const int pieces = photo_pieces(picture.w, picture.h);
  if (pieces == 0) {
    why = "the picture is too small (" + std::to_string(picture.w) + " x " +
          std::to_string(picture.h) + ")";
    return 0;
  }
  const std::string library = player_library();
  if (!is_dir(library) && !(create_dir(library) && set_mode(library, 0700))) {
    why = "can't make the folder " + library;
    return 0;
  }
  name = photo_name(path);
  cut_options opt;
  opt.pieces = pieces;
  opt.seed = static_cast<uint32_t>(millisecs());
  // Cut beside the library and renamed into place: a failure (a full disk) leaves no
  // half-made jigsaw behind.
  if (!cut_jigsaw(picture, library + name, opt, why, cancelled)) return stopped ? -1 : 0;
  return 1;
}

void drop_photo(const std::string& path) {
  // Screens that hold an answer of their own, and the animations, finish first.
  if (gstate == game_state::title || gstate == game_state::anim || gstate == game_state::prefer || gstate == game_state::unrotate ||
      (gstate == game_state::help &&
       (gstate1 == game_state::prefer || gstate1 == game_state::unrotate || gstate1 == game_state::anim))) {
    gmessage = "Drop the photo on the table to make a jigsaw of it";
    return;
  }
  const std::string name = add_photo(path);
  if (!name.empty()) start_jigsaw(name, 1);
}

std::string add_photo(const std::string& path) {
  please_wait("please wait");
  std::string name, why;
  const int made = make_photo_jigsaw(path, name, why);
  if (made < 0) {
    // The player stopped it: that needs no report to wait on, only a word that it is off.
    gmessage = "Photo not made";
    return "";
  }
  if (made == 0) {
    // The jigsaw on the table, and the screen the player was on, stay as they were.
    error_exit("Can't make a jigsaw of " + cut_file_stem(path) + ": " + why);
    return "";
  }
  gnew_page = 0;  // the library lists the new jigsaw from now on
  return name;
}

}  // namespace qv
