// The application shell: start-up and folders, the main loop with its states and
// command tables, screen modes, text and message boxes, sounds, pop-ups.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// ---- start-up and folders
extern std::string gver;          // "6"
extern std::string gtitle;        // "Quarvel v" + gver
extern std::string gmac_home;     // HOME, "" when unset
extern std::string gsave_dir;     // per-user save folder, ends with "/"
extern std::string gdata;         // data folder, ends with "/"
extern std::string gnew;          // folder holding "jigsaws/", equal to gdata
extern std::string gshared_root;  // root of the shared first-run tree
extern std::string glast_error;   // the last text error_exit showed, "" if none
extern long gfixed_seed;          // >= 0: the random seed instead of a fresh one
extern std::string gdata_override;  // a data folder to use instead of the installed one
extern image gpointer, gexit_img, gbox_img, gboxf_img, greload_img, gjigsaw_img;
extern image gquick_pick_img, gfetch_img, gdo_new_img;
extern image garrow3[5];
extern image ghelp[5];

void save_dir();
void make_dir(const std::string& path);
void mac_init();
// Deletes what writes and kills cut short left in the save folder and both libraries.
void sweep_leftovers();
void mac_files_666(const std::string& dir);
// Shows text + " - press any key" on a black screen and waits for a key. Before the
// display is open the text is kept and shown as soon as it opens.
void error_exit(const std::string& text);
void init();
// Runs the start-up sequence up to the main loop. 0 when the game can run; otherwise
// the exit status (the display could not be opened).
int startup();
// Where the data folder is, for this platform, given the executable's folder.
std::string data_folder();
// Back to the start values of every shell global (tests), one reset per topic.
void shell_reset();
void main_loop_reset();
// Every subsystem's globals back to their start values, as before the first start-up:
// a run of many games in one process (tests, the scenario runner's restart, the soak).
void game_reset();
void screen_reset();
void messages_reset();
void sounds_reset();

// ---- main loop
extern std::string gstate, gstate1;
extern int gcontrol;
extern int gmx, gmy;
extern std::string gpop;
extern int gstart, gstart_message, gmouse_visible, g777;
extern int gended;  // 1 once the program has ended

// One pass of the main loop (frame, notice, pop-up, pointer, present, pointer read,
// pending click, completion check, one event, followers).
void main_loop_pass();
void key_press(int key);
void mouse_press(int button);
// Ends the program, by any way out; the player's place is kept first.
void end_program();
// The jigsaw on the table is about to be replaced by jigsaw `next`: an animation still
// on lands, and unless `next` is the same jigsaw again (a save of it resumed, as the
// player chose) a changed jigsaw is saved quietly.
void leave_jigsaw(const std::string& next);

// ---- screen modes
extern int gfull_screen, gwindow, gfull_screen0, gwindow0;
extern int refresh_rate;
extern int gnew_page, gload_page;  // browser pages; 0 = list not built yet
extern std::string gdisplay_why;   // why the display last failed to open, "" if it opened
int graphics_set(int w, int h);
void screen_set();
void full_screen();
void window();
void f2();
int screen_w();
int screen_h();

// ---- text and messages
extern font gfont1, gfont2;
extern std::string gmessage;
extern int ghelp_popup;
void text(const std::string& t, int x, int y, int cx, int cy);
void text_aa(const std::string& t, int x, int y, int cx, int cy, int shadow);
void message(const std::string& t, int y, float alpha);
void please_wait(const std::string& t);
// The lines that show `t` in the current font within width x height pixels: broken at
// blanks, a line still too wide (a long path) shortened in its middle with "...", and
// lines past the height dropped from the middle, so a message always shows whole
// enough to read its start and its end.
std::vector<std::string> fit_text(const std::string& t, int width, int height);
void start_message();

// ---- sounds
extern int gsound;
extern sound gmusic_snd, gclick_snd, gmagic_snd;
extern channel gmusic_chn;
extern float gmusic_vol;
void music_start();
void music_stop();
void click();
void magic();

// ---- pop-ups
void centre_draw(image img, int shadow);
int cmouse_in(image img, int x1, int y1, int x2, int y2);
void pop_display();
void pop_check();
void pop_key(int key);
