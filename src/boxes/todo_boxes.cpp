// Placeholders until the box screen and the sorting commands land; they keep the
// game linking and do nothing.
#include "boxes/boxes.h"

int gjx = 7, gjy = 41;

void box_display() {}
void box_visible() {}
void box_inc() {}
void box_dec() {}
void box_remove(int) {}
void box_remove_gps() {}
void boxes_init() {}
void box1() {}
int box_which() { return 0; }
int ord(int) { return 0; }
void ord_init() {}
void ord_xy() {}
void rearrange(std::vector<int>&, int) {}
void edge() {}
void groups_vis() {}
void boxes_visible() {}
void orphan() {}
void zap() {}
void move() {}
void tidy() {}
void just() {}
void very() {}
void colour_match() {}
void clear_box() {}
void boxes_reset() {}
