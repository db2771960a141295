// The play table: picking up, carrying and turning pieces, snapping and joining,
// drawing the table with the reference picture and the swatch, the assembling
// animation with the celebration, and turning everything upright.
//
// The rules of the table, which every operation here keeps and table_fault checks
// (the soak after every event, the saved-game fuzzer, the scenarios):
// - The drawing order gz[1..gtot] names every piece exactly once, bottom first;
//   operations only reorder it (a pick-up lifts the whole group to the top).
// - Every piece is turned 0..3 quarter turns clockwise.
// - A group (gp > 0) is rigid: every member lies at its solved offset from the others,
//   that offset turned by the one turn they all share. Whatever moves or turns one
//   member re-places the rest around it (align). A group has two or more pieces; the
//   solved one-piece jigsaw is the one group of one.
// - Only two things leave a group out of shape: `just`, which pulls border pieces out
//   one by one on purpose (until a member of the group is next carried or turned, and
//   a save keeps it so), and the flight home (ganim_state 1..3), where each piece takes
//   its own path until the landing makes the whole jigsaw group 1.
// - The box lists keep their own rules (boxes.h).
// Positions are pixels in table coordinates (the screen's, 800 x 600 or 1024 x 768)
// of a piece's image centre; pieces are numbered 1..gtot, 0 = none.
#pragma once

#include <string>

#include "puzzle/puzzle.h"

namespace qv {

// ---- picking and carrying
// The table's frame. A click with a piece carried puts it down (process); otherwise it
// goes to the picture, then the swatch, then picks up a piece. A right click turns the
// carried piece, else the one under the pointer, its group turning with it. Then draws
// the table, the swatch, the picture and the carried group over everything.
void jigsaw();
// Picks up the uppermost visible piece under the pointer (gmov, with the grip offset
// gmdx, gmdy) and lifts its group to the top of the drawing order. A click on no piece,
// or on a finished jigsaw, which can't be taken apart, is left pending.
void jigsaw_left_click();
// Draws the carried piece gmov (non-zero) and its group, making each visible.
void carry_draw();
// 1 when the pointer (g_mx, g_my) is on an opaque pixel of piece k as drawn, turned;
// 0 for a piece without a picture.
int mouse_on_piece(int k);
// The uppermost visible piece under the pointer, 0 for none.
int which();
// Moves piece k to the top of the drawing order, the rest keeping their order;
// nothing when k is not in it.
void move_one_to_top(int k);
// Moves k's group (or k alone) to the top of the drawing order, members in number
// order, so the highest-numbered ends uppermost.
void move_to_top(int k);
// 1 when the pointer lies in the rectangle, edges included; screen pixels.
int mouse_in(int x1, int y1, int x2, int y2);

// ---- snapping
// 1 when q, turned as p, lies less than glim pixels on both axes from where p's solved
// offset puts it: q snaps to p.
int close(const piece_type& p, const piece_type& q);
// Puts the carried piece gmov (non-zero) down: every visible neighbour of it or of its
// group that lies close to its place joins, with its own group, into one new group
// numbered gp_curr + 1, which gp_curr then holds, re-placed rigidly around gmov; a
// click sounds for each. Then edge_check. The caller clears gmov.
void process();
// Spreads the border flag over groups: every member of a group that holds a border
// piece counts as one, so the border class shows and hides the group whole.
void edge_check();

// ---- table display
// Clears the whole screen to the table's colour and leaves plain white, opaque,
// alpha-blended drawing: the start of every screen drawn over the table's colour.
void clear_table();
// Draws the table, not presented: its colour, the visible pieces in drawing order,
// the tidy stack's count and the help hint of the opening.
void display();
// Draws piece k where it lies, turned, in the colour and blend already set.
void draw_piece(int k);
// Draws n in the large font centred on (x, y), white outlined in black.
void number_display(int n, int x, int y);
// A click on the shown reference picture picks it up to be carried, or puts it down;
// a click elsewhere is left pending.
void picture();
// A click on the shown swatch makes the colour under the pointer the table's; a click
// elsewhere is left pending.
void swatch();
// The opening's help picture growing out of the table's middle, about 2 s; a click
// ends it. Blocks until then. 1 when Escape or a quit request stopped it (the caller
// ends the game), else 0.
int zoom();

// ---- animation
// One frame of the assembling flight, by ganim_state: 1 sends every piece flying home
// upright, 2 moves them on, one step per ganim_delay ms whatever the frame rate, 3
// lands them (solve), 4 is the end. A click goes straight to 3, stopping the music.
void anim();
// Every piece at its solved place, upright, all in group 1: the jigsaw assembled.
void solve();
// Shows text across the middle letter by letter, each with a burst, over the table
// shaded dark blue, and holds it 5 s. Blocks; input meanwhile is dropped.
void flash(const std::string& text);
// One letter of flash at (x, y), about half a second (a space draws nothing); its
// width in pixels.
int flash1(const std::string& ch, int x, int y);

// ---- the lens
// While held up, a round lens about the pointer shows the table under it magnified,
// drawn from the pieces' own images, with a thin rim. It only draws.
extern int glens;        // 1 while the lens shows
extern int glens_power;  // its magnification in tenths, lens_power_least..most
extern int glens_held;   // what holds it up: lens_button | lens_key
constexpr int lens_button = 1, lens_key = 2;
constexpr int lens_power_least = 15, lens_power_most = 40, lens_power_step = 5;
constexpr int lens_power_default = 20;
// The middle button or the lens key went down (or up); the lens shows while either is.
void lens_hold(int hand, bool down);
// What an event does to the lens: Space and the middle button hold it up, the wheel
// sets its power, and the window losing the keyboard lets it go (a release it will
// never see). Every loop that takes events passes them here, the waits that drop the
// rest of their input too, so no release is lost and no lens is left up.
void lens_event(const event_type& ev);
// The wheel turned while the lens shows: each notch away half a power more, within
// the bounds; nothing while it does not show.
void lens_wheel(int notches);
// Draws the lens over the table frame drawn so far, centred on the pointer; nothing
// while it does not show. Leaves the drawing upright, unscaled and unclipped.
void lens_draw();
// Put down, at its default power.
void lens_reset();

// ---- unrotating
// One frame of turning everything upright, by gunrotate_state: 1 shows every piece and
// turns every group upright at once, 2 turns the next turned piece (one a frame), 3 (or
// a click) turns the rest; 4 is the end.
void unrotate();
// Turns group g upright about the middle cell of its rows and columns, which keeps its
// place (brought back onto the 800 x 600 area if off it); the middle of a group that
// is not convex is where that cell would lie in it. The group stays rigid. Nothing for
// a group with no members.
void unrotate_gp(int g);
// unrotate_gp for every group on the table.
void unrotate_all_gps();

}  // namespace qv
