// Strewing pieces over the table, showing everything again, and the opening.
#include "core/core.h"
#include "puzzle/puzzle.h"

namespace qv {

// The scatter area is the 800 x 600 table whatever the screen size: the assembled
// jigsaw is laid out there, and pieces must be reachable in the small size too.
void p_rand(piece_type& p) {
  const int hw = p.wd / 2;
  const int hh = p.ht / 2;
  // A piece wider than the table (only a broken folder has one) lands in the middle.
  p.x = hw <= 800 - hw ? rand_int(hw, 800 - hw) : 400;
  p.y = hh <= 600 - hh ? rand_int(hh, 600 - hh) : 300;
}

void shuffle() {
  for (int k = 1; k <= gtot; ++k) {
    piece_type& p = gpiece[k];
    p_rand(p);
    p.a = rand_int(0, 3);
    p.gp = 0;
    p.visible = 1;
    p.box = 0;
  }
  gp_curr = 0;
}

void show_all(int v) {
  for (int k = 1; k <= gtot; ++k) gpiece[k].visible = v;
  for (int b = 1; b <= 5; ++b) gbox_vis[b] = v;
  group_vis = v;
  gorphan_vis = v;
}

void all() { show_all(1); }
void zap() { show_all(0); }

void wow() {
  all();
  gstate = game_state::anim;
  ganim_state = 1;
}

void title() {
  if (gname.empty()) load_kelpo();
  all();
  gstate = game_state::anim;
  ganim_state = 1;
  gstart_message = 1;
}

}  // namespace qv
