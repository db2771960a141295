// The one jigsaw on the table: piece records, drawing order, groups, boxes, picture,
// swatch, table colour and animation control; reading a jigsaw folder; scattering.
// Tables are indexed from 1; entry 0 exists and is never used.
#pragma once

#include <string>
#include <vector>

#include "core/core.h"

namespace qv {

constexpr int max_pieces = 300;

struct piece_type {
  image img = nullptr;  // the piece's picture, masked and filtered, handle at its centre
  int x0 = 0, y0 = 0;   // solved position of the image centre
  int x = 0, y = 0;     // current position of the image centre
  int a = 0;            // clockwise quarter turns, 0..3
  int n = 0, e = 0, w = 0, s = 0;  // neighbours above, right, left, below; 0 at the border
  int gp = 0;       // group number, 0 = alone
  int edge = 0;     // 1 = border piece, or in a group that holds one
  int visible = 0;  // 1 = drawn and hit on the table
  int box = 0;      // sorting box 1..5, 0 = none
  int wd = 0, ht = 0;        // image size, unrotated
  int r = 0, g = 0, b = 0;   // characteristic colour
};

struct pce_type {  // a piece placed on the box screen
  int n = 0;       // piece number, 0 = empty slot
  int x = 0, y = 0;
};

struct piece_anim_type {  // one piece's flight home
  float x1 = 0, y1 = 0;   // where it is now
  float x2 = 0, y2 = 0;   // where it lands
  float dx = 0, dy = 0;   // step per frame
  int anim = 0;           // 1 while flying
};

struct tidy_type {  // a count drawn at (x, y) while k > 0
  int k = 0, x = 0, y = 0;
};

// ---- pieces, order, grid
extern piece_type gpiece[max_pieces + 1];
extern int gz[max_pieces + 1];  // drawing order, gz[1] bottom .. gz[gtot] top
extern int gtot, gnr, gnc;      // pieces, rows, columns of the current jigsaw
// Jigsaws loaded since the game started (load_fixed), 0 before the first: tells a new
// start, or a start again of the same jigsaw, from play on the one on the table.
extern int gjigsaw_loads;
extern int gp_curr;             // highest group number handed out since load or scatter
extern int gmov;                // carried piece, 0 = none
extern int gmdx, gmdy;          // pointer minus carried piece position, at pick-up
extern int g_mx, g_my;          // pointer in table coordinates, read once per pass
extern int gleft_click, gright_click;  // 1: a press waiting for a handler to take it
extern image gwhite;            // the one-pixel image the pointer is hit-tested with
extern int glim;                // snapping tolerance in pixels

// ---- boxes
extern int gbox;  // the box the box screen shows, 1..5
// Box b's pieces as its screen lays them out, slots 1..gbox_pce_n[b]; boxes 1..5.
extern pce_type gbox_pce[6][max_pieces + 1];
extern int gbox_pce_n[6];
extern int gbox_vis[6];  // 1 when box b's loose pieces are shown on the table; 1..5
// The loose pieces laid out on the box screen's right, 1..gord_pce_n.
extern pce_type gord_pce[max_pieces + 1];
extern int gord_pce_n;
extern int gord_k;  // pieces stacked in the last place of that lay-out, drawn as a count; 0 none
extern int group_vis, gorphan_vis;  // 1 when joined groups / unboxed loose pieces show

// ---- reference picture and swatch
extern image gpic_img;  // the jigsaw's picture (P), nullptr when it has none
extern int gpic_w, gpic_h;   // its size in pixels
extern int gpic_x, gpic_y;   // its top-left corner on the table, pixels
extern int gpic_visible;     // 1 while it shows
extern int gpic_carrying;    // 1 while the pointer carries it
extern int gpic_dx, gpic_dy;  // pointer minus its corner, at pick-up
extern image gswatch_img;     // the colour swatch (C) that sets the table's colour
extern pixmap_type gswatch_px;  // its pixels, for the colour under a click
extern int gswatch_x, gswatch_y, gswatch_visible;  // its top-left corner; 1 while shown

// ---- table colour, jigsaw identity, counters
extern std::string gname;        // folder name of the current jigsaw, "" before the first
extern std::string gjigsaw_dir;  // its folder, in the player's library or the game's
extern tidy_type gtidy;          // the count T leaves on screen

// ---- animations
extern piece_anim_type gpce_anim[max_pieces + 1];  // each piece's flight home, 1..gtot
// The assembling flight: 1 to begin, 2 flying, 3 landing (every piece home), 4 landed.
extern int ganim_state;
extern int ganim_k;      // steps a flight takes, 200
extern int ganim_delay;  // milliseconds a step takes, 20
extern int ganim_ms;     // the clock (millisecs) at which the next step is due
extern int ganim_int;    // 1 when the flight was cut short by a click or a command
extern int gfinale;      // 1 once this jigsaw has celebrated; 0 lets a completion celebrate
// Turning every piece upright (U): 1 to begin, 2 turning, 3 the rest at once, 4 done;
// gunrotate_i is the next piece to look at, 1..gtot.
extern int gunrotate_state, gunrotate_i;

// Puts every global above back to its start value (tests run many cases in one process).
void puzzle_reset();

// Re-places every member of m's group around m by the group placement rule.
void align(int m);
// 1 when every piece is in piece 1's group and piece 1 is upright.
int complete();
// How much of a jigsaw is done, in percent: the share of its pieces joined to at least
// one neighbour, that is in a group of two or more. `groups` holds each piece's group
// number (0: alone). Rounded down, save that a jigsaw with anything joined never shows
// 0; a one-piece jigsaw counts as done once its piece has a group (solved).
int share_joined(const std::vector<int>& groups);
// The same for the jigsaw on the table.
int share_joined();
// The offset (dx, dy) turned by a quarter turns clockwise on screen.
void turn_offset(int a, int dx, int dy, int& tx, int& ty);
// Moves every group (and every single piece) whose centre lies outside a table of
// w x h pixels inside it by the least distance, rigidly, so no piece is out of reach.
// A group's centre is the middle of the box round its pieces' centres.
void bring_into_reach(int w, int h);

// ---- jigsaw folders
// Reads jigsaw `name` from the library; on any failure reports it and leaves the
// jigsaw that was loaded untouched. Returns 1 when loaded.
int load_fixed(const std::string& name);
// Called by load_fixed with the name it loads once the new folder has been read and
// checked, just before it replaces the jigsaw on the table (which is still all there);
// nullptr for nothing. The game sets it at start-up to keep the player's place in the
// jigsaw they leave.
extern void (*gleaving_jigsaw)(const std::string& next);
// The player's own library, in the save folder (the data folder may be read-only once
// installed): jigsaws made from the player's photos live there. Ends with "/".
std::string player_library();
// The pieces of a rows x cols jigsaw, 0 when that is not 1 to max_pieces pieces.
int grid_pieces(int rows, int cols);
// The piece count the pieces.txt of jigsaw folder `dir` gives (rows on its first line,
// columns on its second), read from the file's head alone; 0 when it can't be read or
// gives no count grid_pieces takes. Reports nothing.
int folder_piece_count(const std::string& dir);
// The folder of jigsaw `name`, without a trailing "/": in the player's library when it
// holds the name, else in the game's library under gnew.
std::string jigsaw_dir(const std::string& name);
// Characteristic colour of piece k from a decoded image: the median of each channel
// over the pixels that are not (0, 0, 0).
void do_colour(int k, const pixmap_type& pm);
void load_kelpo();

// ---- scattering
void p_rand(piece_type& p);
void shuffle();
// Every piece, box, group and loose piece shown (v 1) or hidden (v 0); all() and
// zap() are its two commands.
void show_all(int v);
void all();
void zap();
void wow();
void title();

}  // namespace qv
