// Help and preferences: the help overlay, the preference values with their file, and
// the preferences screen.
#pragma once

#include "platform/platform.h"

extern int gauto_help, gsave, gbgd_save;
extern int gredk, greenk, gbluek;  // the kept table colour
// Shadows of preference rows 1..5 while the preferences screen is open;
// gauto_helpk = -1 means they are stale and are loaded again on the next entry.
extern int gauto_helpk, gfull_screenk, gsoundk, gwindowk, ghelp_popupk;

// ---- help overlay
// One row of a help picture: the key it stands for and what the row says. A row
// without a key of its own ("-") stands for the screen's way back.
struct help_row_type {
  char letter;
  const char* text;
};
// One screen's help picture: where its rows lie and what they say. The picture and
// the game's hotspots are both built from this one table, so they cannot drift apart.
struct help_sheet_type {
  const char* state;  // the screen it explains, as in gstate1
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
// Height of a sheet's picture: its longer column and the footer.
int help_sheet_h(const help_sheet_type& s);

void help();
// A rectangular frame of line thickness t in the current colour.
void box(int x, int y, int w, int h, int t);
// The help picture of sheet k (0..4), loaded on first use; a picture that can't be
// loaded is replaced by a plain panel of the same size on which the rows are written.
image help_image(int k);
// The hotspot (1..n) of the help shown over gstate1 that holds the pointer; 0 none.
int help_hotspot();

// ---- preferences file
void fetch_prefer();
// 1 when "prefer.txt" was written; otherwise the failure has been reported.
int save_prefer();

// ---- preferences screen
void prefer();
void yes_no(int x, int y, int dx, int value);
// Leaves the preferences screen dropping every change made since it opened.
void prefer_cancel();

// Back to the start values of the preferences, the overlay and the preferences
// screen (tests).
void prefer_reset();
void help_reset();
void prefer_screen_reset();
