// Turning every piece upright: all groups at once about their middles, then the loose
// pieces one per frame; a click finishes the rest.
#include <algorithm>
#include <vector>

#include "table/table.h"

namespace qv {

void unrotate_gp(int g) {
  int rmin = gnr + 1, rmax = 0, cmin = gnc + 1, cmax = 0, last = 0;
  for (int r = 1; r <= gnr; ++r) {
    for (int c = 1; c <= gnc; ++c) {
      const int k = (r - 1) * gnc + c;
      if (gpiece[k].gp != g) continue;
      rmin = std::min(rmin, r);
      rmax = std::max(rmax, r);
      cmin = std::min(cmin, c);
      cmax = std::max(cmax, c);
      last = k;
    }
  }
  if (last == 0) return;
  const int p = ((rmin + rmax) / 2 - 1) * gnc + (cmin + cmax) / 2;
  piece_type& pivot = gpiece[p];

  // The middle cell of a group that is not convex (an L, say) belongs to another
  // piece: borrow it, put it where it would lie in the group, and give it back after.
  const bool borrowed = pivot.gp != g;
  const piece_type saved = pivot;
  if (borrowed) {
    pivot.gp = g;
    align(last);
  }
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].gp == g) gpiece[k].a = 0;

  // A middle pushed off the 800 x 600 area is brought back onto it.
  if (pivot.x < 0) pivot.x = 20;
  if (pivot.x > 800) pivot.x = 780;
  if (pivot.y < 0) pivot.y = 20;
  if (pivot.y > 600) pivot.y = 580;

  for (int k = 1; k <= gtot; ++k) {
    piece_type& q = gpiece[k];
    if (q.gp != g || k == p) continue;
    q.a = 0;
    q.x = pivot.x + (q.x0 - pivot.x0);
    q.y = pivot.y + (q.y0 - pivot.y0);
  }
  if (borrowed) {
    pivot.x = saved.x;
    pivot.y = saved.y;
    pivot.a = saved.a;
    pivot.gp = saved.gp;
  }
}

void unrotate_all_gps() {
  std::vector<int> handled;
  for (int k = 1; k <= gtot; ++k) {
    const int g = gpiece[k].gp;
    if (g <= 0) continue;
    bool seen = false;
    for (int h : handled) seen = seen || h == g;
    if (seen) continue;
    handled.push_back(g);
    unrotate_gp(g);
  }
}

void unrotate() {
  if (gleft_click) {
    gleft_click = 0;
    gunrotate_state = 3;
  }
  if (gunrotate_state == 1) {
    all();
    unrotate_all_gps();
    gunrotate_i = 1;
    gunrotate_state = 2;
  } else if (gunrotate_state == 2) {
    int i = gunrotate_i;
    while (i <= gtot && gpiece[i].a <= 0) ++i;
    if (i <= gtot) {
      gpiece[i].a = 0;
      if (i < gtot) {
        gunrotate_i = i + 1;
        return;
      }
    }
    gunrotate_i = gtot;
    gunrotate_state = 3;
    return;
  }
  if (gunrotate_state == 3) {
    for (int k = gunrotate_i; k <= gtot; ++k) gpiece[k].a = 0;
    gunrotate_state = 4;
  }
}

}  // namespace qv
