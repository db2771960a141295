// What lies over the game: the help overlay, the preferences screen and the pop-ups.
#pragma once

#include "core/core.h"

namespace qv {

// Shadows of preference rows 1..5 while the preferences screen is open;
// gauto_helpk = -1 means they are stale and are loaded again on the next entry.
extern int gauto_helpk, gfull_screenk, gsoundk, gwindowk, ghelp_popupk;

// ---- help overlay
extern image ghelp[5];  // the help pictures, index as ghelp_sheet; loaded on first use
// One row of a help picture: the key it stands for and what the row says. A row
// without a key of its own ("-") stands for the screen's way back; "<" and ">" stand
// for Control+Z and Control+Y, undo and redo.
struct help_row_type {
  char letter;
  const char* text;
};
// What a row's key cap says: its key, "Esc" for the way back, "Ctrl Z" for undo,
// "Space" for the magnifier.
std::string help_key_name(char letter);
// One screen's help picture: where its rows lie and what they say. The picture and
// the game's hotspots are both built from this one table, so they cannot drift apart.
struct help_sheet_type {
  game_state state;   // the screen it explains, as in gstate1
  const char* file;   // below the data folder
  const char* title;
  int first_top;  // top of the first row, from the picture's top
  int in_col1;    // rows in the left column; the rest are in the right one
  int n;          // rows in all
  const help_row_type* rows;
};
constexpr int help_row_w = 302, help_row_h = 29;
constexpr int help_col1_x = 15, help_col2_x = 327;
constexpr int help_sheet_w = 644;     // the picture's width: both columns and a margin
constexpr int help_footer_h = 44;     // below the rows: the screen's name, how to use it
extern const help_sheet_type ghelp_sheet[5];  // index as ghelp: 0 table .. 4 delete screen
// The help sheet (0..4) that explains screen s; -1 for a screen without help.
int help_sheet_of(game_state s);
// Height of a sheet's picture: its longer column and the footer.
int help_sheet_h(const help_sheet_type& s);

// Draws the help over the screen below it (gstate1), and frames the row under the
// pointer. A click on a row is taken and its letter returned, for the command table to
// run; 0 when no row was clicked.
char help();
// A rectangular frame of line thickness t in the current colour, outer corner (x, y).
void box(int x, int y, int w, int h, int t);
// The help picture of sheet k (0..4), loaded on first use; a picture that can't be
// loaded is replaced by a plain panel of the same size on which the rows are written.
image help_image(int k);
// The hotspot (1..n) of the help shown over gstate1 that holds the pointer; 0 none.
int help_hotspot();

// ---- preferences screen
// Draws the preferences screen and takes a click on a yes or no, accept or cancel;
// accepting makes the rows live and writes prefer.txt (the screen stays when it can't
// be written), cancelling drops every change.
void prefer();
// Draws a row's yes at (x, y) and its no dx to its right, the one that is `value` lit.
void yes_no(int x, int y, int dx, int value);
// Leaves the preferences screen dropping every change made since it opened.
void prefer_cancel();

// Back to the start values of the preferences, the overlay and the preferences
// screen (tests).
void help_reset();
void prefer_screen_reset();
void popups_reset();

// ---- pop-ups
// Draws img centred on the screen, with a shadow when shadow is 1.
void centre_draw(image img, int shadow);
// 1 when the pointer is in the region x1..x2, y1..y2 (inclusive) of img drawn centred.
int cmouse_in(image img, int x1, int y1, int x2, int y2);
void pop_display();
// Frees what a pop-up no longer on show held (the size pop-up's photo). Called between
// frames: an image freed while a frame is drawn would cut that frame short.
void pop_tidy();
// A click with a pop-up on show: the pop-up closes, and 1 is returned when the click
// was on its button (the caller then runs the answer of the pop-up that was on show,
// returned in `pop`).
int pop_check(std::string& pop);
// A key with a pop-up on show closes it unless it is the pop-up's own key.
void pop_key(int key);

// ---- the size pop-up (gpop "S"): the offered photo and the six counts to cut it into
// The picture's layout, shared with the art tool that draws it: the photo's box on the
// left, and a button per count of photo_sizes, in reading order, with its number key
// written beside it. A landscape photo has its buttons in one column, a portrait one
// (narrower) in two.
constexpr int size_pop_w = 460, size_pop_h = 300;
constexpr int size_photo_x = 20, size_photo_y = 48;
constexpr int size_button_w = 104, size_button_h = 28;
struct size_layout_type {
  const char* file;     // under images/
  int photo_w, photo_h;  // the photo's box, the shape of its frame
  int button_x[6], button_y[6];
};
inline constexpr size_layout_type gsize_layout[2] = {
    {"size_wide.png", 272, 204, {332, 332, 332, 332, 332, 332}, {48, 83, 118, 153, 188, 223}},
    {"size_tall.png", 153, 204, {205, 205, 205, 337, 337, 337}, {48, 136, 224, 48, 136, 224}},
};
// The count a click on the pop-up chooses: 0 when it is on no offered count.
int size_click();
// The count a key chooses: a number key the count it is written beside, Return the
// marked one; -1 for Escape (no jigsaw), 0 for any other key.
int size_key(int key);

}  // namespace qv
