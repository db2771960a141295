// The play table: picking up, carrying and turning pieces, snapping and joining,
// drawing the table with the reference picture and the swatch, the assembling
// animation with the celebration, and turning everything upright.
#pragma once

#include <string>

#include "puzzle/puzzle.h"

namespace qv {

// ---- picking and carrying
void jigsaw();
void jigsaw_left_click();
void carry_draw();
int mouse_on_piece(int k);
int which();
void move_one_to_top(int k);
void move_to_top(int k);
int mouse_in(int x1, int y1, int x2, int y2);

// ---- snapping
int close(const piece_type& p, const piece_type& q);
void process();
void edge_check();

// ---- table display
// Clears the whole screen to the table's colour and leaves plain white, opaque,
// alpha-blended drawing: the start of every screen drawn over the table's colour.
void clear_table();
void display();
void draw_piece(int k);
void number_display(int n, int x, int y);
void picture();
void swatch();
// The table's help picture grows from nothing to full size over about 2 s; a click
// stops it. 1 when Escape or a quit request stopped it (the caller ends the game), else 0.
int zoom();

// ---- animation
void anim();
void solve();
void flash(const std::string& text);
int flash1(const std::string& ch, int x, int y);

// ---- unrotating
void unrotate();
void unrotate_gp(int g);
void unrotate_all_gps();

}  // namespace qv
