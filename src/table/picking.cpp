// The player's hand on the table: click to pick up a piece with its group, click to
// put it down, right click to turn; picking lifts the group to the top.
#include "core/core.h"
#include "table/table.h"

namespace qv {

int mouse_in(int x1, int y1, int x2, int y2) {
  int mx, my;
  mouse_position(mx, my);
  return (x1 <= mx && mx <= x2 && y1 <= my && my <= y2) ? 1 : 0;
}

// The piece image, turned as drawn, against the pointer hit image at the pointer;
// only opaque pixels count, so a piece's transparent margin is never hit.
int mouse_on_piece(int k) {
  const piece_type& p = gpiece[k];
  if (!p.img) return 0;
  return images_collide(p.img, p.x, p.y, p.a, gwhite, g_mx, g_my, p.a) ? 1 : 0;
}

int which() {
  for (int i = gtot; i >= 1; --i) {
    const int k = gz[i];
    if (gpiece[k].visible == 1 && mouse_on_piece(k)) return k;
  }
  return 0;
}

void move_one_to_top(int k) {
  int i = 1;
  while (i <= gtot && gz[i] != k) ++i;
  if (i > gtot) return;
  for (; i < gtot; ++i) gz[i] = gz[i + 1];
  gz[gtot] = k;
}

void move_to_top(int k) {
  const int g = gpiece[k].gp;
  if (g == 0) {
    move_one_to_top(k);
    return;
  }
  // Members go up in number order, so the group ends stacked with its highest number
  // uppermost.
  for (int j = 1; j <= gtot; ++j)
    if (gpiece[j].gp == g) move_one_to_top(j);
}

void jigsaw_left_click() {
  const int k = which();
  if (k == 0) return;
  // A finished jigsaw can't be taken apart; the click stays for the help.
  if (complete()) return;
  gleft_click = 0;
  gmov = k;
  move_to_top(k);
  gmdx = g_mx - gpiece[k].x;
  gmdy = g_my - gpiece[k].y;
  gtidy.k = 0;
}

void carry_draw() {
  const int g = gpiece[gmov].gp;
  if (g == 0) {
    gpiece[gmov].visible = 1;
    draw_piece(gmov);
    return;
  }
  for (int k = 1; k <= gtot; ++k) {
    if (gpiece[k].gp != g) continue;
    gpiece[k].visible = 1;
    draw_piece(k);
  }
}

void jigsaw() {
  if (gleft_click && gmov != 0) {
    gleft_click = 0;
    process();
    gmov = 0;
  }
  if (gleft_click) picture();
  if (gleft_click) swatch();
  if (gleft_click) jigsaw_left_click();
  if (gright_click) {
    gright_click = 0;
    const int k = gmov != 0 ? gmov : which();
    if (k != 0) {
      gpiece[k].a = gpiece[k].a == 3 ? 0 : gpiece[k].a + 1;
      align(k);
    }
  }
  display();
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  if (gswatch_visible && gswatch_img) draw_image(gswatch_img, gswatch_x, gswatch_y);
  if (gpic_visible && gpic_img) draw_image(gpic_img, gpic_x, gpic_y);
  if (gmov != 0) carry_draw();
  lens_draw();  // over the carried piece: the player sees what is carried
}

}  // namespace qv
