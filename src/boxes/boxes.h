// The five sorting boxes: the box lists kept in step with the pieces, the box screen
// with its tray and its loose-piece area, filing and unfiling, and the commands that
// show, hide and lay out classes of pieces on the table. The box globals themselves
// (gbox, gbox_pce, gbox_pce_n, gbox_vis, gord_pce, gord_pce_n, gord_k, group_vis,
// gorphan_vis) belong to the puzzle state.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "puzzle/puzzle.h"

namespace qv {

extern int gjx, gjy;  // top-left corner of the jigsaw icon on the box screen: (7, 41)

// The size the box screen and the sorting commands lay out for: the one the size flag
// chooses (800 x 600 or 1024 x 768).
int screen_wide();
int screen_high();

// ---- box lists and the box screen's drawing
void box_display();
void box_visible();
void box_inc();
void box_dec();
void box_remove(int k);
void box_remove_gps();
void boxes_init();

// ---- the box screen: filing, turning, the loose-piece area
void box1();
int box_which();
int ord(int i);
void ord_init();
void ord_xy();
// Shuffles entries 1..n of list in place by 100 x n random exchanges; n = 0 stands for
// the list's length minus one. Entry 0 never moves.
void rearrange(std::vector<int>& list, int n);

// The other size (F): the display switched, the loose-piece area laid out for it and
// every group brought within the table.
void change_size();

// ---- sorting commands
void edge();
void groups_vis();
void boxes_visible();
void orphan();
void move();
void tidy();
void just();
// The jigsaw laid out nearly assembled, as V leaves it after scattering it afresh in
// the large size (the app's very() does those two first).
void lay_out_nearly_assembled();
void colour_match();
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
