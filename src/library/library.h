// The jigsaw library and saved jigsaws: the paged thumbnail browsers, starting a
// jigsaw, saving and resuming, and killing jigsaws.
//
// Every jigsaw name that becomes part of a path has passed plain_name. Every start,
// resume and kill reads what it needs before it changes the table, so one that fails
// leaves the jigsaw on the table as it was. A list is rebuilt, not patched: setting
// its page (gnew_page, gload_page) to 0 makes its next display build it afresh.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"

namespace qv {

struct tn3_type {  // one entry of a thumbnail browser
  std::string qv;        // jigsaw folder name, or saved jigsaw name
  image img = nullptr;   // thumbnail, loaded when first drawn, held with the list
  int page = 0;          // never read
  int x = 0, y = 0;      // where the thumbnail was last drawn (top-left), pixels,
                         // screen coordinates; 0, 0 until it is first drawn
  int n = 0;             // position in the list, 1..its list's last
  int marked = 0;        // 1 = marked for killing (library only)
  int saved = 0;         // 1 = the jigsaw has a saved game (library only; its badge)
  // What the browser's caption tells of the entry: read from its files the first time
  // the pointer rests on it, and kept while the list lives.
  int told = 0;             // 1 once read
  int pieces = 0;           // library: the jigsaw's piece count, 0 when unreadable
  long long saved_at = -1;  // saved: when the save was written, seconds since 1970
                            // (UTC); -1 when it can't be read
  int done = -1;            // saved: its share_joined, -1 when that can't be read
};

// Both lists are indexed from 1: entry 0 exists and is never used. A list lives from
// one build (new_init, load_init) to the next and holds the thumbnails it loaded.
// The library: the game's jigsaws and the player's own, in byte order, "0000kelpo" last.
extern std::vector<tn3_type> gnew_list;
// gnew_last: entries in gnew_list, 1.. once built (the built-in jigsaw is always there),
// 0 before. gnew_last_page: pages those entries fill in the size of the last display,
// 0 before the first; it follows a change of size at the next display.
extern int gnew_last, gnew_last_page;
// The saved jigsaws: the names of the save folder's .png files, in byte order,
// "0000kelpo" last when it has one.
extern std::vector<tn3_type> gload_list;
// As gnew_last and gnew_last_page, for gload_list; gload_last may be 0 (nothing saved),
// and then gload_last_page is 0 as well.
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
// A page is laid out in cells from its first entry on; an entry whose thumbnail can't
// be read takes no cell, so it is neither drawn nor hit. Page numbers run 1..last page.

// Builds the library list from both libraries' folders, badges and all, shown from
// page 1; marks are forgotten and the old thumbnails freed.
void new_init();
// Builds the saved list from the save folder, shown from page 1; the old thumbnails
// are freed.
void load_init();
// Clears the screen (red for delete1, the kill screen with its marks; pale cyan
// otherwise) and draws the library's current page, its arrows and its heading,
// building the list first when its page is 0. Loads the page's thumbnails not tried
// yet and records where each was drawn.
void new_display(game_state state);
// The same for the saved list, on pale cyan.
void load_display();
// The library entry under the pointer on the page last drawn, "" when none; on the
// kill screen the click also turns its mark over (never on the game's own "0000"
// jigsaws).
std::string new_which();
// The saved entry under the pointer on the page last drawn, "" when none.
std::string load_which();
// The caption of the library or saved browser on show (new1, load1; never beneath
// the help): what the entry under the pointer is, "" when the pointer is on none. The
// library tells the jigsaw's name and piece count ("0150chameleon — 96 pieces"), the
// saved browser the name, when it was saved and how far along it is ("0150chameleon —
// saved 14 Dec 2026 09:05 — 37% done"); what can't be read is left out. The files are
// read the first time the pointer rests on an entry, then kept with it.
std::string browse_label();
// A moment as the caption shows it, in local time: "14 Dec 2026 09:05"; "" when the
// system can't convert it.
std::string date_text(long long seconds);
// Reads what the saved browser's caption tells of save `name` from its file, capped
// and without a report: when the file was written (-1 when it can't be read) and the
// share_joined of its group numbers (-1 when they can't be read).
void saved_facts(const std::string& name, long long& when, int& done);
// Draws the page arrows of the browser on screen (the one beneath the help, when the
// help is open): first and previous from page 2 on, next and last before the last page.
void draw_arrows();
// 1 when the pointer is on one of the four arrows' places, shown or not: the page
// turns as far as it can (never off 1..last page; a list not built yet stays
// unbuilt) and the click is the caller's to drop. 0, nothing changed, otherwise.
int try_arrow();
// Draws heading_text(state) across the top of the page.
void page_heading(game_state state);
// The text page_heading shows for the browser of `state`: "Page n of m", after
// "Saved Jigsaws" for load1, with the kill prompt on delete1 once a jigsaw is marked.
std::string heading_text(game_state state);
// The arrow keys on a browser screen: one page back or on, within 1..last page; a list
// not built yet, or any other screen, is left alone.
void left1();
void right1();
// How many library entries are marked for killing, on every page.
int marked_count();
// Sets the mark of every entry on the library's current page to v (1 or 0), save the
// built-in jigsaw, which is never killed.
void mark_all(int v);

// ---- starting a jigsaw
// The library screen's frame: draws the page; a click on an entry starts that jigsaw
// (start_jigsaw, kept colour), one on an arrow turns the page, and any other click
// stays pending for the main loop.
void new1();
// Starts a jigsaw drawn at random from the library, never the one on the table, as a
// library click does but without the kept colour; the list is rebuilt first when a
// kill or a failed start left it unbuilt. With the current jigsaw alone in the library
// it starts that one afresh.
void quick_pick();
// Starts the first library jigsaw, in list order, that has no saved game (or, when
// nothing is saved, the first one), with the kept colour; when every one has a saved
// game, a random one as quick_pick. Both lists are built first when they aren't.
void dont_look_first();
// Restarts the current jigsaw: every piece scattered again, the boxes emptied.
void reload();
// Clears the play state that precedes every start, restart and load of a jigsaw.
void reset();

// ---- saving and resuming
// A save is two files in the save folder, NAME.txt (saved_lines) and NAME.png (the
// thumbnail), written as one; working_on.txt names the jigsaw last saved as the
// player's place. Every save marks the saved list for a rebuild.

// S: save_place(0); once both files are written, "jigsaw saved" when the player asked
// for the word, and the magic.
void save1();
// Saves the jigsaw on the table, its thumbnail grabbed from the frame as it stands,
// without touching working_on.txt; the first failure is reported. 1 when the saved
// file and its thumbnail were written.
int save();
// The saved browser's frame: with nothing saved it says so and goes back to the table;
// a click on an entry resumes it and goes back to the table whether it resumed or not;
// one on an arrow turns the page.
void load1();
// Lays the save of the jigsaw on the table over it, when that save can be read and
// fits the jigsaw (each fault reported, and nothing changed); the table then counts
// as unchanged.
void load_it();
// Resumes the jigsaw working_on.txt names and goes to the table; when it names no
// library jigsaw, says there is nothing to fetch. The pending click is dropped.
void fetch_working_on();
// The lines of the saved file for the jigsaw on the table, as save writes them.
std::vector<std::string> saved_lines();
// The numbers of saved_lines, as numbers; the second form fills `v` in place, so a
// caller that keeps `v` allocates nothing once it is large enough.
std::vector<int> saved_values();
void saved_values(std::vector<int>& v);
// Lays numbers taken by saved_values from the jigsaw on the table back onto it, as a
// resume lays a save: the box lists and the box screen rebuilt, border groups marked.
void apply_saved_values(const std::vector<int>& v);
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
// A photo (JPEG, PNG, WebP or HEIC) dropped onto the window, or named on the command
// line, is decoded first and offered: the size pop-up shows it with the piece counts it
// can be cut into, and the player's choice cuts it into the player's library (and
// starts it, for a drop or the first photo of the command line). A file that can't be made a jigsaw is reported, and
// the table and the library stay as they were. Escape while it decodes or cuts stops
// it the same way, with the notice "Photo not made".

// The counts the size pop-up offers, fewest first.
constexpr int photo_sizes[] = {24, 48, 96, 150, 204, 300};
constexpr int photo_size_default = 96;  // chosen before the player has chosen one

// The photo waiting for its size.
struct photo_offer_type {
  std::string path;         // the file as given; empty when nothing is offered
  pixmap_type picture;      // decoded, upright, cropped to its frame, at most twice its size
  std::vector<int> counts;  // the counts it can be cut into, fewest first
  int marked = 0;           // the one Enter chooses: the last choice, or the nearest
  bool start = false;       // started once made
  int id = 0;               // tells one offer from the next (the pop-up's preview follows it)
};
extern photo_offer_type gphoto;
// The count the player chose last, kept in "photo_size.list" in the save folder; 0 until
// read or chosen.
extern int gphoto_size;

// Whether a photo may be offered on the screen now on show: not over a screen that holds
// an answer of its own (the preferences, the turning upright), nor during the opening
// or an animation, which finish first.
bool photo_welcome();
// A drop of the photo at `path`: offered when welcome, otherwise the notice to drop it
// on the table.
void drop_photo(const std::string& path);
// Decodes the photo and offers it (gpop "S"); false when it can't be offered (reported,
// or stopped by Escape).
bool offer_photo(const std::string& path, bool start);
// The offered photo cut into `pieces` (one of its counts), remembered as the last
// choice, and started when the offer says so: its name, or "" when it was not made.
std::string choose_photo_size(int pieces);
// The offer withdrawn: nothing written, the last choice unchanged.
void cancel_photo();
// Makes the photo at `path` a jigsaw in the player's library at the last chosen size,
// without asking and without starting it: its name, or "" when it was not made.
std::string add_photo(const std::string& path);
// The library name for a photo file: its own name made plain (letters, digits, "-",
// "_") and unique among the jigsaws of both libraries.
std::string photo_name(const std::string& path);
// The counts of photo_sizes a photo of w x h pixels can be cut into with pieces of at
// least cut_min_piece_px of it; none for a photo too small for the fewest.
std::vector<int> photo_counts(int w, int h);
void photos_reset();

// ---- undo
// Notes the step the table took since its last rest, if any: called after every pass
// of the main loop. A new jigsaw (or the same started again) starts a new history.
void undo_note();
// Takes the last step back / forward again; "Nothing to undo" / "Nothing to redo"
// when there is none, or while a piece is carried or a flight is under way.
void undo();
void redo();
int undo_count();  // steps that can be undone
int redo_count();  // and redone
void undo_reset();

// ---- play time
// The time played on the jigsaw on the table counts while it is on the table, on the
// box screen or turning upright, the window has the keyboard and the jigsaw has not
// celebrated yet. A stretch between two inputs (a key, a click, the pointer moving)
// counts only when the second comes within idle_ms of the first: time away from the
// game never counts. A start afresh (a library start, R, V) begins at 0; a resume goes
// on from the time kept for the jigsaw. Every jigsaw's time and best time are kept in
// "times.list" in the save folder, written with every save and at a completion.
constexpr int idle_ms = 120000;
struct kept_time {
  long long time = 0;   // ms played when last kept
  long long best = -1;  // the least time it was finished in, -1: never finished
};
// 1: the window's title shows the time ("show_time.list" keeps the choice).
extern int gshow_time;
// Start-up: the kept times and the choice read (a damaged line or file is passed over).
void fetch_play_times();
// The time shown or hidden, and the choice kept.
void toggle_show_time();
// Once a pass, just before the main loop waits: the clock follows the screen on show,
// and a pointer moved since the last pass is input.
void play_time_pass();
// Every event the main loop takes: keys and clicks are input, focus stops and starts.
void play_time_event(const event_type& ev);
long long play_time_ms();
long long best_time_ms();  // of the jigsaw on the table; -1 none
// The clock of a jigsaw just started: at `ms`, counting from the next pass.
void play_time_start(long long ms);
// The same, from the time kept for gname (0 when none is kept).
void play_time_resumed();
// The time of the jigsaw on the table written, when it differs from the one kept: a
// place kept unchanged still keeps the time spent looking at it.
void keep_play_time();
// The jigsaw is complete: the clock stops, the best time is kept and written, and the
// finish note says both.
void play_time_finished();
// A killed jigsaw's times dropped from the file: a jigsaw cut again from a photo of the
// same name starts with no best time it never made.
void forget_play_time(const std::string& name);
// "Finished in 12:34 — best 10:02" from the completion until the next key or click
// after its flight; "" none. draw_finish_note draws it over the table or the flight.
const std::string& finish_note();
void draw_finish_note();
// The times file's bytes with the clock of the jigsaw on the table in them, for a save
// to write beside its own files, and where it goes.
std::string times_for_save();
std::string times_file_path();
// ms as the clock shows it: "m:ss", or "h:mm:ss" from an hour on. time_chars writes it
// into out (size bytes, NUL included) and gives its length, allocating nothing.
std::string time_text(long long ms);
size_t time_chars(long long ms, char* out, size_t size);
// One line of the times file, "NAME TIME_MS BEST_MS" (BEST_MS "-" when never
// finished): false for anything else, a name that isn't plain among it.
bool time_line_read(const std::string& line, std::string& name, kept_time& t);
void play_time_reset();

// ---- killing
// The kill screen's frame: the library page on red with the marks; a click on an entry
// turns its mark over, one on an arrow turns the page. Loads the mark image at first.
void delete1();
// K on the kill screen: deletes every marked jigsaw with its saved game, then starts
// the built-in jigsaw afresh, both lists to be rebuilt. With nothing marked, or when
// no deletion succeeded, only back to the table, the jigsaw there left as it was.
void delete_k();
// Deletes library jigsaw `name` from whichever library holds it, all at once, then its
// saved game; a failure is reported and stops what follows. A name that isn't plain
// and the built-in jigsaw are refused.
void delete0(const std::string& name);

// Back to the start values of the library's globals (tests); the thumbnails are
// dropped, not freed, as they went with the platform that made them.
void library_reset();  // also forgets the photo offer, the undo history and the times
// Forgets the kept place and the timers of keep_place_at_rest (tests).
void keep_place_reset();

}  // namespace qv
