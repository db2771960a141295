// The five sorting boxes: the box lists kept in step with the pieces, the box screen
// with its tray and its loose-piece area, filing and unfiling, and the commands that
// show, hide and lay out classes of pieces on the table. The box globals themselves
// (gbox, gbox_pce, gbox_pce_n, gbox_vis, gord_pce, gord_pce_n, gord_k, group_vis,
// gorphan_vis) belong to the puzzle state.
//
// The rules of the box lists, which every operation here keeps and boxes_fault checks:
// - The current box gbox is 1..5; a piece's box is 0..5, 0 = none.
// - gbox_pce[b][1..gbox_pce_n[b]] lists box b's pieces in tray order, 0..max_pieces of
//   them; every listed piece has box b, and no piece is listed twice or in two boxes.
// - Every single piece with a box is listed in it. A piece that joins a group keeps its
//   box and may stay listed until its box is next made current (box_remove_gps).
// - The loose-piece area gord_pce[1..gord_pce_n], laid out afresh on every entry to the
//   box screen, holds the pieces in no group, no box and not on the border (ord); an
//   entry 0 is a hole left by a piece filed away since.
// The commands here move pieces but keep the table's rules (table.h): a group moves
// whole, a single piece alone, and the drawing order is left as it is; only `just`
// pulls groups out of shape, on purpose. The layouts (tidy, just, very) and the shows
// (box_visible, orphan) end with every piece within reach on the table of the current
// size (bring_into_reach).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "puzzle/puzzle.h"

namespace qv {

// Top-left corner of the jigsaw icon on the box screen, whose click goes back to the
// table: pixels, screen coordinates; (7, 41), the same in both sizes.
extern int gjx, gjy;

// The size the box screen and the sorting commands lay out for: the one the size flag
// chooses (800 x 600 or 1024 x 768).
int screen_wide();
int screen_high();

// ---- box lists and the box screen's drawing
// Draws the box screen, not presented, for the current box (brought into 1..5): the
// label, the tray with the box's pieces in list order (packed closer when they
// overflow it; each slot's place kept for the clicks), the jigsaw icon, and the
// loose-piece area with the count of its stack.
void box_display();
// Back to the table from the box screen: the current box's single pieces are shown,
// the box counts as shown, and every piece is brought within the table.
void box_visible();
// Makes the next box current, 5 going round to 1, its list cleaned (box_remove_gps).
void box_inc();
// Makes the previous box current, 1 going round to 5, its list cleaned.
void box_dec();
// Takes slot k (1..count) out of the current box's list, the later slots moving up;
// the piece's own box is the caller's to change. Nothing for k out of range.
void box_remove(int k);
// Drops from the current box's list every piece that has joined a group since it was
// filed, the rest keeping their order.
void box_remove_gps();
// Rebuilds the five lists from the pieces' boxes, in piece order (a resume): a box
// outside 0..5 becomes none, grouped pieces are left out, and a box counts as shown
// when any of its pieces is visible.
void boxes_init();

// ---- the box screen: filing, turning, the loose-piece area
// The box screen's frame: draws it and takes the click, on the reference picture
// (carried or put down), the jigsaw icon (back to the table), the label (next box), a
// tray piece or an area piece (box_which); a right click turns the piece under the
// pointer.
void box1();
// Files or unfiles the piece under the pointer: a tray piece of the current box goes
// back to the loose-piece area (into its first hole, else at its end), hidden and in no
// box; an area piece goes into the current box, shown. 1 when a piece moved.
int box_which();
// 1 when piece i belongs in the loose-piece area: in no group, no box, not on the
// border; 0 also for a number that names no piece.
int ord(int i);
// Repairs the box lists (box_repair), then lays every ord piece out in the area in a
// random order, in rows from (29, 106); those that don't fit are stacked at the lower
// right corner and counted in gord_k.
void ord_init();
// Lays the area's entries out again, in their order and in rows, for the current size,
// holes skipped; rows past the bottom lie out of sight, nothing is stacked.
void ord_xy();
// Shuffles entries 1..n of list in place by 100 x n random exchanges; n = 0 stands for
// the list's length minus one. Entry 0 never moves.
void rearrange(std::vector<int>& list, int n);

// The other size (F): the display switched, the loose-piece area laid out for it and
// every group brought within the table.
void change_size();

// ---- sorting commands
// Shows the border class (border pieces and their groups) when piece 1, a corner, is
// hidden, else hides it.
void edge();
// Shows or hides, as group_vis says, the grouped pieces outside the border class.
void groups_vis();
// Shows or hides each box's single pieces as its gbox_vis says; the carried piece
// stays shown.
void boxes_visible();
// Shows or hides, as gorphan_vis says, the single pieces in no box and not on the
// border.
void orphan();
// Puts piece 1 home, upright at its solved place, its group with it.
void move();
// Lays the shown single pieces out in a random order along a walk chosen by the part
// of the screen where the pointer is (or the help was opened): the middle, the top,
// the bottom, the left or the right; the pieces that don't fit are stacked and counted
// (gtidy). Nothing when that point is off the screen.
void tidy();
// Pulls the border pieces out to the sides of the screen, each on its own, so the
// groups holding them lose their shape; nothing once pieces 1 and 2 lie close (the
// frame is begun).
void just();
// The jigsaw laid out nearly assembled, as V leaves it after the app's very() has
// scattered it afresh in the large size: ten pieces, piece 1 and nine chosen at random,
// upright in a column at x 850, beyond the small table; the rest at their solved
// places as group 1.
void lay_out_nearly_assembled();
// Files into the current box every area piece within 29 on each channel of the
// colour of the box's first piece, then lays the area out afresh and draws the box
// screen. Nothing for an empty box.
void colour_match();
// Empties the current box: its pieces lose their box and the area is laid out afresh
// with them.
void clear_box();

// ---- keeping the lists sound
// Where the box lists break their rules, a sentence that says how; "" when every
// listed piece has that box, nothing is listed twice or in two boxes, and every single
// piece with a box is listed in it (a grouped piece may stay listed until its box is
// next made current). Also reports a current box, a count or a box field out of range.
std::string boxes_fault();
// Brings any piece state a resumed save or a script may hand over back within the
// rules: gbox into 1..5, counts into 0..300, list entries that name no piece, a piece
// of another box or a piece listed before dropped, box fields outside 0..5 cleared,
// single pieces with a box that their box does not list appended to it. Changes
// nothing when boxes_fault() is "".
void box_repair();

// ---- the table's rules
// Groups that `just` pulled apart on purpose, edge piece by edge piece: such a group
// lies out of shape until one of its members is next carried or turned, and a save
// keeps it so.
struct loosened_groups {
  bool any = false;       // every group may be out of shape (`just` may just have run)
  std::set<int> known;    // these groups may be out of shape
  std::set<int> found;    // filled in: the groups that were
};
// Where the table breaks its rules, a sentence that says how; "" when the drawing order
// gz[1..gtot] is a permutation of the pieces, every turn is 0..3, every group is rigid
// (each member at its solved offset from the group's first member, turned alike) and
// of two or more pieces, and boxes_fault() is "". Without `loose` every group must be
// rigid.
std::string table_fault(loosened_groups* loose = nullptr);

// Back to the start values of the box screen's own globals (tests).
void boxes_reset();

}  // namespace qv
