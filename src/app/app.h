// The application: start-up, the main loop, the screen table and the command table.
// The top layer: it wires the layers below together and is the only one that knows
// them all.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"

namespace qv {

// ---- start-up
// Deletes what writes and kills cut short left in the save folder and both libraries.
void sweep_leftovers();
// Opens every file below `dir` to every user (the shared first-run tree).
void mac_files_666(const std::string& dir);
// Copies the jigsaws the game starts with into the shared tree on the first run.
void mac_init();
// Empties the piece and box tables and loads the swatch.
void init();
// Runs the start-up sequence up to the main loop. 0 when the game can run; otherwise
// the exit status (the display could not be opened, the data folder is missing).
int startup();
// Sets the hooks through which lower layers reach higher ones (leaving a jigsaw, a
// change of size); start-up and game_reset call it.
void wire_layers();

// ---- the main loop
// One pass of the main loop (frame, notice, pop-up, pointer, present, pointer read,
// pending click, completion check, one event, followers).
void main_loop_pass();
// A key pressed: the command table's rows for every screen, then for the screen the
// keys act on, then the pop-up's dismissal.
void key_press(int key);
void mouse_press(int button);
// Ends the program, by any way out; the player's place is kept first.
void end_program();
// The jigsaw on the table is about to be replaced by jigsaw `next`: an animation still
// on lands, and unless `next` is the same jigsaw again (a save of it resumed, as the
// player chose) a changed jigsaw is saved quietly.
void leave_jigsaw(const std::string& next);
// The assembling flight has ended or landed; the opening's end brings the pointer back.
void flight_ended();
void opening_ended();
// Photos to make jigsaws of as the game starts (the command line): once the opening is
// cut short, each is offered in the size pop-up in turn and made in the player's
// library, and the first started; one that can't be made is reported as a drop's
// would be.
void open_photos(const std::vector<std::string>& paths);
// A click while a pop-up shows: the pop-up closes, and a click on its button answers it.
void pop_click();

// ---- the window's title
// Once a pass: the title the screen on show calls for, given to the window when it
// differs from the one it has ("Quarvel — NAME — 37% — 12:34" while a jigsaw is
// played, without the time when it is hidden; gtitle on the browsers and the opening).
void show_title();
void title_reset();

// ---- the screen table
// Draws one frame of the screen on show, and moves the state on where a frame ends it
// (an animation's end).
void state_frame();

// ---- the command table
// Where a command was given: a key, or a click on a help sheet's row (some commands
// differ: a row tidies round where the help was opened, the kill sheet's K kills).
enum class origin { key, help_row };
// Runs the command of `key` as a key press runs it, on the screens the key acts on.
void run_key(int key);
// Runs the command of help row `letter` ('-' is the way back) on sheet `sheet`.
void run_help_row(int sheet, char letter);
// The pop-up's answer: what Y or a click on its button does.
void answer_pop(const std::string& pop);
// V: the table in the large size, the jigsaw scattered afresh and laid out nearly
// assembled.
void very();

// Back to the start values: the main loop's own (a flight under way) and, with
// game_reset, every layer's, as before the first start-up (tests, the scenario
// runner's restart, the soak).
void main_loop_reset();
void game_reset();

}  // namespace qv
