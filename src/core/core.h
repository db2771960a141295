// The game's core: what every layer above the platform shares. Its names and folders,
// the screen it is on, messages and error_exit, sounds, the screen's size and modes, the
// preference values and their file. Nothing here knows a jigsaw; everything above may
// use it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qv {

// ---- names and places
constexpr char game_version[] = "6";  // the game's version: the title, --version
extern std::string gver;          // game_version once started, shown in the title
extern std::string gtitle;        // "Quarvel v" + gver: window title and first notice
extern std::string gmac_home;     // HOME at start-up, "" when unset
extern std::string gsave_dir;     // the player's save folder, ends with "/"; "" before save_dir
extern std::string gdata;         // the game's data folder, ends with "/"
extern std::string gnew;          // the folder holding the game's "jigsaws/"; equal to gdata
extern std::string gshared_root;  // root of the first-run shared tree (no trailing "/")
extern std::string glast_error;   // the last text error_exit showed, "" if none
extern long gfixed_seed;          // >= 0: the random seed to use instead of a fresh one
extern std::string gdata_override;  // a data folder to use instead of the installed one

// The player's save folder for this system, whether or not it exists yet: the data home
// (platform's user_data_home) + "/Vellmoor/Quarvel/". The one place its path is made.
std::string save_folder();
// Makes the save folder (and any missing level below the home) and sets gsave_dir to
// it; a level that can't be made is reported and saving then fails where it is tried.
void save_dir();
// Makes one folder level at `path`, mode 0777, unless it exists; reports a failure.
void make_dir(const std::string& path);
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
void ensure_dir(const std::string& path, unsigned mode);
// Where the data folder is for this platform (or gdata_override), ending with "/".
std::string data_folder();

// ---- the player's language
// The language the words and the worded pictures are in: "" for English, the original
// and the fallback, else a folder name under the data folder's locale/ ("de", "pt_BR").
extern std::string glanguage;
// Which language the environment asks for, among those `have` says are shipped: the
// first of LANGUAGE's list, else LC_ALL, else LC_MESSAGES, else LANG, each tried as
// "ll_CC" and then "ll". English ("en", "C", "POSIX") and anything not shipped give "".
std::string choose_language(const std::function<std::string(const char* name)>& env,
                            const std::function<bool(const std::string& language)>& have);
// Sets the locale from the environment, chooses the language among the catalogues in
// data + "locale/" and points gettext at them. Called again, it chooses afresh.
void language_start(const std::string& data);
// The worded picture `rel` ("images/help0.png") in the chosen language when the data
// folder has one, else the English picture.
std::string language_file(const std::string& rel);

// ---- the game's pictures loaded at start-up (nullptr until then, or when missing)
extern image gpointer;                      // the pointer, drawn over everything
extern image gexit_img, greload_img;        // the exit and restart pop-ups
extern image gquick_pick_img, gfetch_img, gdo_new_img;  // the other pop-ups
extern image gbox_img, gboxf_img;           // a sorting box, empty and filled
extern image gjigsaw_img;                   // the table's icon on the box screen
extern image garrow3[5];                    // browser arrows 1..4; entry 0 unused

// ---- the screen the game is on
// Every screen the main loop can show. The names are the ones scenarios, saves and the
// help sheets use; `none` is the "below the help" of a help never opened.
enum class game_state { none, title, anim, jigsaw, unrotate, box, new1, delete1, load1, help, prefer };
// "title", "jigsaw", ... ; "" for none.
const char* state_name(game_state s);
// The state called `name`; false (and s untouched) for a name no screen has.
bool state_from_name(const std::string& name, game_state& s);

extern game_state gstate;   // the screen on show
extern game_state gstate1;  // under the help: the screen it lies over
extern int gcontrol;        // 1 while a Control key is held
extern int gshift;          // 1 while a Shift key is held
extern int gmx, gmy;        // where the pointer was when the help opened; gmx -1 = unset
extern std::string gpop;    // the pop-up on show: "X", "R", "Q", "D", "=", or "" none
extern int gstart;          // 1 during the opening flight, 0 after
extern int gstart_message;  // 1 while the "press H" hint may show
extern int gmouse_visible;  // 1 when the game draws its pointer
extern int g777;            // 7s pressed in a row on the table, 0..2
extern int gended;          // 1 once the program has ended

// ---- messages
extern font gfont1, gfont2;  // the game's font at 22 and at 14 points
extern std::string gmessage;  // the notice shown over every frame until a key or click; "" none
extern int ghelp_popup;       // preference: 1 shows the "press H" hint at start
// Shows text + " - press any key" on a black screen and waits for a key. Before the
// display is open the text is kept and shown by show_early_errors.
void error_exit(const std::string& text);
// The display is open: reports made before it are shown now, one by one.
void show_early_errors();
// Draws t in the current font and colour at (x, y), centred across x when cx is 1 and
// down y when cy is 1.
void text(const std::string& t, int x, int y, int cx, int cy);
// The same, smoothed, with a soft dark shadow when shadow is 1; the blend mode is kept.
void text_aa(const std::string& t, int x, int y, int cx, int cy, int shadow);
// Draws t (gmessage when t is "") in a framed box centred across the screen, its middle
// at height y (0: the screen's middle); alpha 0..1 is the frame's opacity, and 1 also
// darkens the inner frame.
void message(const std::string& t, int y, float alpha);
// Shows t at once and keeps it in the back buffer while the caller works unseen.
void please_wait(const std::string& t);
// t shortened in its middle to fit `width` pixels in the current font: as many
// characters as fit kept from both ends around "...".
std::string shorten_middle(const std::string& t, int width);
// The lines that show `t` in the current font within width x height pixels: broken at
// blanks, a line still too wide (a long path) shortened in its middle with "...", and
// lines past the height dropped from the middle, so a message always shows whole
// enough to read its start and its end.
std::vector<std::string> fit_text(const std::string& t, int width, int height);
// The "press H" hint, while the preference and the start of the game allow it.
void start_message();

// ---- sounds
extern int gsound;                             // preference: 1 plays sounds and music
extern sound gmusic_snd, gclick_snd, gmagic_snd;  // each loaded on its first use
extern channel gmusic_chn;                     // the music's channel, 0 = never played
extern float gmusic_vol;                       // the music's volume, 0..1
// Starts the music unless it is still playing; nothing with sound off.
void music_start();
void music_stop();
// The click of a piece put down, and the sound of a join; nothing with sound off.
void click();
void magic();

// ---- screen size and modes
extern int gfull_screen, gwindow;    // now: 1 = the large size; 1 = in a window
extern int gfull_screen0, gwindow0;  // the same two as the preferences keep them
extern int refresh_rate;             // Hz a full screen asks for, from "refresh.txt"; 0 auto
extern std::string gdisplay_why;     // why the display last failed to open, "" if it opened
// Called after every change of size, once the display has its new size (the browsers
// restart their pages); nullptr for nothing.
extern void (*gsize_changed)();
// Opens a w x h display as the window preference and refresh_rate ask; 0 when a set
// refresh rate served a full screen, 1 otherwise.
int graphics_set(int w, int h);
// Opens the display in the size gfull_screen says.
void screen_set();
// Switches between the two sizes (800 x 600 and 1024 x 768).
void full_screen();
// Switches between a window and the full screen, in the same size.
void window();
// Puts the display's size, depth and rate in gmessage.
void f2();
// The display's real size in pixels now. The table's preferred size, which a window
// may not match, is screen_wide() x screen_high() of the platform.
int screen_w();
int screen_h();

// ---- preference values and their file
extern int gauto_help;  // preference: 1 opens the help at the end of the opening
extern int gsave;       // preference: 1 saves with S (0 turns S off)
extern int gbgd_save;   // preference: 1 keeps the table colour across jigsaws
extern int gredk, greenk, gbluek;  // the kept table colour, 0..255 each
// The table's colour now, 0..255 each.
extern int gred, green, gblue;
// A table colour level as it enters the game from a file (prefer.txt, pieces.txt): held
// to 0..255 there, so that a save never records a colour its own reader refuses.
inline int colour_level(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Reads "prefer.txt" and "refresh.txt" from the save folder; missing lines keep their
// values.
void fetch_prefer();
// 1 when "prefer.txt" was written; otherwise the failure has been reported.
int save_prefer();

// Back to the start values of every global above (tests, and a run of many games in
// one process), one reset per topic.
void core_reset();
void screen_reset();
void messages_reset();
void sounds_reset();
void prefer_reset();
void game_state_reset();

}  // namespace qv
