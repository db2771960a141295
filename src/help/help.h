// Help and preferences: the help overlay, the preference values with their file, and
// the preferences screen.
#pragma once

extern int gauto_help, gsave, gbgd_save;
extern int gredk, greenk, gbluek;  // the kept table colour
// Shadows of preference rows 1..5 while the preferences screen is open;
// gauto_helpk = -1 means they are stale and are loaded again on the next entry.
extern int gauto_helpk, gfull_screenk, gsoundk, gwindowk, ghelp_popupk;

// ---- help overlay
void help();
// A rectangular frame of line thickness t in the current colour.
void box(int x, int y, int w, int h, int t);

// ---- preferences file
void fetch_prefer();
void save_prefer();

// ---- preferences screen
void prefer();
void yes_no(int x, int y, int dx, int value);

// Back to the start values of the preferences and the help (tests).
void prefer_reset();
void help_reset();
