// The jigsaw library and saved jigsaws: the paged thumbnail browsers, starting a
// jigsaw, saving and resuming, and killing jigsaws.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"

namespace qv {

struct tn3_type {  // one entry of a thumbnail browser
  std::string qv;        // jigsaw folder name, or saved jigsaw name
  image img = nullptr;   // thumbnail, loaded when first drawn, held with the list
  int page = 0;          // never read
  int x = 0, y = 0;      // where the thumbnail was last drawn (top-left)
  int n = 0;             // position in the list, from 1
  int marked = 0;        // 1 = marked for killing (library only)
  int saved = 0;         // 1 = the jigsaw has a saved game (library only; its badge)
};

// Both lists are indexed from 1: entry 0 exists and is never used.
extern std::vector<tn3_type> gnew_list;  // the library, "0000kelpo" last
extern int gnew_last, gnew_last_page;    // entries; pages for the current size
extern std::vector<tn3_type> gload_list;  // the saved jigsaws
extern int gload_last, gload_last_page;
extern image gcross;  // the kill mark, loaded on first entry to the delete screen

// The size the game makes every thumbnail (a jigsaw's tn.png, a save's picture).
constexpr int thumb_w = 264, thumb_h = 198;
// A thumbnail as the browsers hold it: a picture larger than thumb_w x thumb_h is
// scaled down to fit inside it, keeping its shape, right after it is decoded; nullptr
// when it can't be read.
image load_thumbnail(const std::string& path);

// 1 when name can only ever mean one entry of the library or the save folder: not
// empty, not "." or "..", no "/" and no NUL. Names read from files and folders are
// checked with it before they become part of a path.
int plain_name(const std::string& name);

// ---- browser pages
extern int gnew_page, gload_page;  // the browsers' pages, from 1; 0 = list not built yet
// A change of size: a built list starts again at its first page, since pages hold a
// different number of entries in each size.
void restart_pages();
void new_init();
void load_init();
void new_display(game_state state);
void load_display();
std::string new_which();
std::string load_which();
void draw_arrows();
int try_arrow();
void page_heading(game_state state);
// The text page_heading shows for the browser of `state`.
std::string heading_text(game_state state);
void left1();
void right1();
int marked_count();
void mark_all(int v);

// ---- starting a jigsaw
void new1();
void quick_pick();
void dont_look_first();
// Restarts the current jigsaw: every piece scattered again, the boxes emptied.
void reload();
// Clears the play state that precedes every start, restart and load of a jigsaw.
void reset();

// ---- saving and resuming
void save1();
int save();  // 1 when the saved file and its thumbnail were written
void load1();
void load_it();
void fetch_working_on();
// The lines of the saved file for the jigsaw on the table, as save writes them.
std::vector<std::string> saved_lines();
// Saves the jigsaw on the table as S does: the thumbnail's frame drawn, both files and
// working_on.txt written, no message and no sound (S adds those). quiet 0 reports each
// failure as S does, 1 at most one. 1 when all three were written.
int save_place(int quiet);
// The same save made where no frame waits for it: the frame drawn and grabbed and the
// lines taken now, the thumbnail shrunk and encoded and the files written and synced
// off the game's thread. Counted as kept at once; a failure comes back through
// background_failure.
void save_place_later();
enum class resume_result { resumed, no_jigsaw, bad_save };
// Resumes saved jigsaw `name` onto the table. The save and the size of its jigsaw are
// read and checked first, and load_fixed changes nothing when it fails, so a refused
// resume leaves the jigsaw on the table exactly as it was (no_jigsaw: the jigsaw can't
// be found or read; bad_save: its save can't be used; both reported).
resume_result resume(const std::string& name);
// 1 when `name` has a saved game in the save folder.
int has_saved_game(const std::string& name);

// ---- keeping the player's place
// The jigsaw on the table is changed when the lines save would write for it now
// differ from the ones it had when it was last started, resumed or saved.
// Records the table as it stands (or as `lines` give it) as unchanged.
void place_kept();
void place_kept(const std::vector<std::string>& lines);
// 1 when the jigsaw on the table is changed and still has its folder to be resumed
// from (a killed jigsaw, or none, has nothing to keep).
int place_changed();
// Saves the jigsaw on the table quietly when it is changed: the way out, and every
// start or resume of another jigsaw, come through here. 1 unless a save failed.
int keep_place();
// Once a pass: saves quietly (save_place_later) a changed jigsaw that has lain still
// (no piece carried) for 10 s, at most once a minute, so a crash or a power cut costs
// a minute at most. A save at rest that failed is reported once, until one succeeds.
void keep_place_at_rest();
// The badge of library entry `name`: it has a saved game from now on.
void mark_saved_game(const std::string& name);

// Starts jigsaw `name` as a library click, quick pick and do new do: a jigsaw with a
// saved game is resumed (a save that can't be used is reported and the jigsaw starts
// afresh); otherwise the start sequence, the kept table colour applied when
// kept_colour is 1. On a folder that can't be read the table stays as it was. 1 when
// started.
int start_jigsaw(const std::string& name, int kept_colour);
// The start sequence alone, whatever is saved (the kill's built-in jigsaw).
int start_afresh(const std::string& name, int kept_colour);

// ---- the player's own photos
// A JPEG or PNG dropped onto the window: cut into about 96 pieces in the player's
// library and started; a file that can't be made a jigsaw is reported, and the table and
// the library stay as they were. Escape while it works stops it the same way, with the
// notice "Photo not made".
void drop_photo(const std::string& path);
// Cuts the photo at `path` into the player's library; its new name in `name`. 0, with
// the reason in `why`, when it can't; -1 when Escape stopped it (nothing written).
int make_photo_jigsaw(const std::string& path, std::string& name, std::string& why);
// The library name for a photo file: its own name made plain (letters, digits, "-",
// "_") and unique among the jigsaws of both libraries.
std::string photo_name(const std::string& path);
// The piece count for a photo of w x h pixels: about 96, fewer for a small photo; 0
// when even one piece would be too small.
int photo_pieces(int w, int h);

// ---- killing
void delete1();
void delete_k();
void delete0(const std::string& name);

// Back to the start values of the library's globals (tests).
void library_reset();
void keep_place_reset();

}  // namespace qv
