// The box screen's behaviour: filing a loose piece into the current box with a click,
// taking it back with a click, turning pieces, and the loose-piece area laid out in
// rows in a random order.
#include <utility>

#include "boxes/boxes.h"
#include "core/core.h"
#include "table/table.h"

namespace qv {

namespace {

bool piece_number(int k) { return k >= 1 && k <= gtot && k <= max_pieces; }

int clamp_count(int n) { return n < 0 ? 0 : n > max_pieces ? max_pieces : n; }

// The pointer hit test of the table, with the piece drawn at (x, y) instead of its
// table position.
bool pointer_on(int k, int x, int y) {
  const piece_type& p = gpiece[k];
  if (!p.img || !gwhite) return false;
  return images_collide(p.img, x, y, p.a, gwhite, g_mx, g_my, p.a);
}

// The tray slot of the current box under the pointer, lowest first; 0 if none.
int slot_hit() {
  if (gbox < 1 || gbox > 5) return 0;
  const int n = clamp_count(gbox_pce_n[gbox]);
  for (int s = 1; s <= n; ++s) {
    const pce_type& slot = gbox_pce[gbox][s];
    if (piece_number(slot.n) && pointer_on(slot.n, slot.x, slot.y)) return s;
  }
  return 0;
}

// The area entry under the pointer, the one drawn last first; 0 if none.
int entry_hit() {
  for (int j = clamp_count(gord_pce_n); j >= 1; --j) {
    const pce_type& e = gord_pce[j];
    if (piece_number(e.n) && pointer_on(e.n, e.x, e.y)) return j;
  }
  return 0;
}

void turn(int k) { gpiece[k].a = gpiece[k].a == 3 ? 0 : gpiece[k].a + 1; }

}  // namespace

void rearrange(std::vector<int>& list, int n) {
  if (n == 0) n = static_cast<int>(list.size()) - 1;
  // Never past the end of the list, whatever n the caller asks for.
  if (n > static_cast<int>(list.size()) - 1) n = static_cast<int>(list.size()) - 1;
  if (n <= 0) return;
  for (int i = 0; i < 100 * n; ++i) {
    const int a = rand_int(1, n);
    const int b = rand_int(1, n);
    std::swap(list[a], list[b]);
  }
}

int ord(int i) {
  if (!piece_number(i)) return 0;
  const piece_type& p = gpiece[i];
  return (p.gp <= 0 && p.box <= 0 && p.edge == 0) ? 1 : 0;
}

void ord_init() {
  // Entering the box screen, changing size, emptying a box and colour matching all
  // come through here: the box lists are made sound first, so that no piece handed
  // over by a resumed save or a script lies in neither the tray nor the area.
  box_repair();
  const int W = screen_wide();
  const int H = screen_high();
  std::vector<int> list(1, 0);
  for (int i = 1; i <= gtot; ++i)
    if (ord(i)) list.push_back(i);
  const int count = static_cast<int>(list.size()) - 1;
  if (count > 0) rearrange(list, count);
  gord_pce_n = count;
  int x = 29, y = 106, stacked = 0;
  bool overflowing = false;
  for (int j = 1; j <= count; ++j) {
    gord_pce[j] = pce_type{list[j], x, y};
    if (overflowing) {
      ++stacked;
      continue;
    }
    x += gpiece[list[j]].wd + 2;
    if (x > W - 10) {
      x = 29;
      y += 58;
    }
    if (y > H - 29) {
      overflowing = true;
      x = W - 29;
      y = H - 29;
    }
  }
  gord_k = stacked;
}

void ord_xy() {
  const int W = screen_wide();
  const int H = screen_high();
  int x = 29, y = 106;
  const int m = clamp_count(gord_pce_n);
  for (int j = 1; j <= m; ++j) {
    pce_type& e = gord_pce[j];
    if (!piece_number(e.n)) continue;
    e.x = x;
    e.y = y;
    x += gpiece[e.n].wd + 2;
    if (x > W - 10) {
      x = 29;
      y += 58;
    }
    if (y > H - 29) y += 58;
  }
}

int box_which() {
  if (gbox < 1 || gbox > 5) gbox = 1;
  const int c = gbox;
  if (const int s = slot_hit(); s != 0) {
    const int p = gbox_pce[c][s].n;
    int hole = 0;
    const int m = clamp_count(gord_pce_n);
    for (int j = 1; j <= m && hole == 0; ++j)
      if (gord_pce[j].n == 0) hole = j;
    if (hole != 0) {
      gord_pce[hole].n = p;
    } else if (m < max_pieces) {
      gord_pce_n = m + 1;
      gord_pce[gord_pce_n].n = p;
      ord_xy();
    }
    gpiece[p].visible = 0;
    gpiece[p].box = 0;
    box_remove(s);
    // Only a broken area (every entry taken and no hole) has no place for the piece:
    // it is laid out afresh, with the piece among the loose ones.
    if (hole == 0 && m >= max_pieces) ord_init();
    return 1;
  }
  if (const int j = entry_hit(); j != 0) {
    const int p = gord_pce[j].n;
    // A box holds each piece once, so it is never full; a list a script made too long
    // is not written past its end.
    if (clamp_count(gbox_pce_n[c]) >= max_pieces) return 0;
    gbox_pce_n[c] = clamp_count(gbox_pce_n[c]) + 1;
    gbox_pce[c][gbox_pce_n[c]].n = p;
    gpiece[p].box = c;
    gpiece[p].visible = 1;
    gord_pce[j].n = 0;
    return 1;
  }
  return 0;
}

void box1() {
  box_display();
  bool done = false;
  if (gpic_visible == 1 && gpic_img) {
    set_color(255, 255, 255);
    set_alpha(1);
    set_blend(blend_mode::alpha);
    draw_image(gpic_img, gpic_x, gpic_y);
    if (gleft_click && mouse_in(gpic_x, gpic_y, gpic_x + gpic_w, gpic_y + gpic_h)) {
      gleft_click = 0;
      if (gpic_carrying) {
        gpic_carrying = 0;
      } else {
        gpic_dx = g_mx - gpic_x;
        gpic_dy = g_my - gpic_y;
        gpic_carrying = 1;
      }
      done = true;
    }
  }
  if (!done && gleft_click && gjigsaw_img &&
      mouse_in(gjx, gjy, gjx + image_width(gjigsaw_img), gjy + image_height(gjigsaw_img))) {
    box_visible();
    gleft_click = 0;
    gstate = game_state::jigsaw;
    done = true;
  }
  if (!done) {
    if (gleft_click && mouse_in(3, 5, 68, 36)) {
      gleft_click = 0;
      box_inc();
    }
    if (gleft_click && box_which() == 1) {
      gleft_click = 0;
      gord_k = 0;  // the stack keeps its pieces, but its count no longer holds
    }
  }
  if (gright_click) {
    gright_click = 0;
    if (const int s = slot_hit(); s != 0) {
      turn(gbox_pce[gbox][s].n);
    } else if (const int j = entry_hit(); j != 0) {
      turn(gord_pce[j].n);
    }
  }
}

void change_size() {
  full_screen();
  ord_init();  // the loose-piece area is laid out for the new size
  // Pieces laid in the large size's extra area would be off the small table.
  bring_into_reach(screen_wide(), screen_high());
}

}  // namespace qv
