// The player's own photos: a JPEG, PNG, WebP or HEIC dropped onto the window, or named
// on the command line, is decoded and offered in the size pop-up, then cut into a
// jigsaw of the chosen count in the player's library, named after the file.
#include <algorithm>
#include <cstdlib>

#include "core/core.h"
#include "cut/cut.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

photo_offer_type gphoto;
int gphoto_size = 0;

namespace {

// Only a count line; anything longer is not ours.
constexpr size_t photo_size_file_bytes = 64;

// Not ".txt": every NAME.txt in the save folder is the save of jigsaw NAME, and a photo
// called "photo_size" would make one.
std::string photo_size_file() { return gsave_dir + "photo_size.list"; }

int last_photo_size() {
  if (gphoto_size == 0) {
    std::vector<std::string> lines;
    if (read_lines(photo_size_file(), lines, photo_size_file_bytes) && !lines.empty()) {
      const int n = std::atoi(lines[0].c_str());
      if (std::find(std::begin(photo_sizes), std::end(photo_sizes), n) != std::end(photo_sizes))
        gphoto_size = n;
    }
  }
  return gphoto_size != 0 ? gphoto_size : photo_size_default;
}

// The offered count nearest the last choice (the fewer of two as near): a photo too
// small for it still opens on a sensible one.
int nearest(const std::vector<int>& counts, int want) {
  int best = counts.front();
  for (const int n : counts)
    if (std::abs(n - want) < std::abs(best - want)) best = n;
  return best;
}

// A name with a saved game left over (its jigsaw killed by hand) is taken too: the new
// jigsaw would otherwise resume a save made for another cut.
bool taken(const std::string& name) {
  return is_dir(gnew + "jigsaws/" + name) || is_dir(player_library() + name) ||
         has_saved_game(name);
}

bool fits(int pieces, int crop_w, int crop_h, const cut_frame& frame) {
  int rows = 0, cols = 0;
  return choose_grid(pieces, rows, cols, frame) && crop_w / cols >= cut_min_piece_px &&
         crop_h / rows >= cut_min_piece_px;
}

// Decodes the photo, upright, cropped to its frame and no larger than twice the frame:
// what the pop-up shows and the cut takes, kept small while the player chooses. 1 done,
// 0 failed (reason in why), -1 stopped by Escape.
int decode_photo(const std::string& path, photo_offer_type& offer, std::string& why) {
  bool stopped = false;
  const cut_cancel cancelled = [&] { return stopped || (stopped = busy_escape()); };
  pixmap_type picture;
  if (!load_picture(path, picture, why, cancelled)) {
    if (stopped) return -1;
    // The reason names the file by its whole path; the player knows it by its name.
    if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
    return 0;
  }
  offer.counts = photo_counts(picture.w, picture.h);
  if (offer.counts.empty()) {
    why = text_f(_("the picture is too small (%d x %d)"), picture.w, picture.h);
    return 0;
  }
  const cut_frame& frame = cut_frame_for(picture.w, picture.h);
  pixmap_type cropped = cut_crop(picture, frame);
  picture = pixmap_type{};
  if (cancelled()) return -1;
  if (cropped.w > 2 * frame.w) cropped = pixmap_resize(cropped, 2 * frame.w, 2 * frame.h);
  if (cancelled()) return -1;
  offer.picture = std::move(cropped);
  return 1;
}

}  // namespace

std::string photo_name(const std::string& path) {
  const std::string base = cut_plain_name(path);
  // A second photo of the same name never replaces the first one's jigsaw.
  std::string name = base;
  for (int k = 2; taken(name); ++k) name = base + "_" + std::to_string(k);
  return name;
}

std::vector<int> photo_counts(int w, int h) {
  const cut_frame& frame = cut_frame_for(w, h);
  int cw = 0, ch = 0;
  cut_crop_size(w, h, frame, cw, ch);
  std::vector<int> counts;
  for (const int n : photo_sizes)
    if (fits(n, cw, ch, frame)) counts.push_back(n);
  return counts;
}

bool photo_welcome() {
  const auto busy = [](game_state s) {
    return s == game_state::title || s == game_state::anim || s == game_state::prefer ||
           s == game_state::unrotate;
  };
  return !busy(gstate) && !(gstate == game_state::help && busy(gstate1));
}

void drop_photo(const std::string& path) {
  if (!photo_welcome()) {
    gmessage = _("Drop the photo on the table to make a jigsaw of it");
    return;
  }
  offer_photo(path, true);
}

bool offer_photo(const std::string& path, bool start) {
  cancel_photo();
  please_wait(_("please wait"));
  photo_offer_type offer;
  std::string why;
  const int decoded = decode_photo(path, offer, why);
  if (decoded < 0) {
    // The player stopped it: that needs no report to wait on, only a word that it is off.
    gmessage = _("Photo not made");
    return false;
  }
  if (decoded == 0) {
    // The jigsaw on the table, and the screen the player was on, stay as they were.
    error_exit(text_f(_("Can't make a jigsaw of %s: %s"), cut_file_stem(path).c_str(), why.c_str()));
    return false;
  }
  static int offers = 0;
  offer.path = path;
  offer.id = ++offers;
  offer.start = start;
  offer.marked = nearest(offer.counts, last_photo_size());
  gphoto = std::move(offer);
  gpop = "S";
  return true;
}

std::string choose_photo_size(int pieces) {
  if (gphoto.path.empty() ||
      std::find(gphoto.counts.begin(), gphoto.counts.end(), pieces) == gphoto.counts.end())
    return "";
  const photo_offer_type offer = std::move(gphoto);
  cancel_photo();
  // Remembered as soon as it is chosen: a cut that fails or is stopped was still the
  // player's choice of size. Only a count the pop-up offers everywhere is kept.
  if (std::find(std::begin(photo_sizes), std::end(photo_sizes), pieces) != std::end(photo_sizes) &&
      pieces != gphoto_size) {
    gphoto_size = pieces;
    write_lines(photo_size_file(), {std::to_string(pieces)});
  }
  please_wait(_("please wait"));
  bool stopped = false;
  const cut_cancel cancelled = [&] { return stopped || (stopped = busy_escape()); };
  std::string why;
  const std::string library = player_library();
  const std::string name = photo_name(offer.path);
  cut_options opt;
  opt.pieces = pieces;
  opt.seed = static_cast<uint32_t>(millisecs());
  if (!is_dir(library) && !(create_dir(library) && set_mode(library, 0700))) {
    why = text_f(_("can't make the folder %s"), library.c_str());
    // Cut beside the library and renamed into place: a failure (a full disk) leaves no
    // half-made jigsaw behind.
  } else if (cut_jigsaw(offer.picture, library + name, opt, why, cancelled)) {
    gnew_page = 0;  // the library lists the new jigsaw from now on
    if (offer.start) start_jigsaw(name, 1);
    return name;
  }
  if (stopped)
    gmessage = _("Photo not made");
  else
    error_exit(text_f(_("Can't make a jigsaw of %s: %s"), cut_file_stem(offer.path).c_str(), why.c_str()));
  return "";
}

void cancel_photo() {
  gphoto = photo_offer_type{};
  if (gpop == "S") gpop = "";
}

std::string add_photo(const std::string& path) {
  if (!offer_photo(path, false)) return "";
  return choose_photo_size(gphoto.marked);
}

void photos_reset() {
  gphoto = photo_offer_type{};
  gphoto_size = 0;
}

}  // namespace qv
