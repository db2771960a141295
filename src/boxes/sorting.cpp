// The sorting commands of the table and the box screen: showing and hiding whole
// classes of pieces, laying pieces out (tidy, edge pieces to the sides, a nearly
// assembled restart), colour matching into the current box, emptying it, and putting
// piece 1 home.
#include <algorithm>
#include <cstdlib>

#include "boxes/boxes.h"
#include "core/core.h"
#include "table/table.h"

namespace qv {

namespace {

// The walks of tidy: where the next piece goes after one is placed, and where the
// pieces that no longer fit are stacked.
enum class walk { rows_down, rows_up, columns_right, columns_left };

}  // namespace

void edge() {
  if (gtot < 1) return;
  const int v = gpiece[1].visible == 0 ? 1 : 0;
  // Groups that hold an edge piece, gathered first so the walk stays linear.
  std::vector<int> group;
  for (int i = 1; i <= gtot; ++i) {
    if (gpiece[i].edge == 0) continue;
    gpiece[i].visible = v;
    if (gpiece[i].gp > 0) group.push_back(gpiece[i].gp);
  }
  if (group.empty()) return;
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].gp > 0 && std::find(group.begin(), group.end(), gpiece[k].gp) != group.end())
      gpiece[k].visible = v;
}

void groups_vis() {
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].gp > 0 && gpiece[k].edge == 0) gpiece[k].visible = group_vis;
}

void boxes_visible() {
  for (int k = 1; k <= gtot; ++k) {
    const int b = gpiece[k].box;
    if (gpiece[k].gp == 0 && b >= 1 && b <= 5) gpiece[k].visible = gbox_vis[b];
  }
  if (gmov > 0 && gmov <= gtot) gpiece[gmov].visible = 1;
}

void orphan() {
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].gp <= 0 && gpiece[k].box <= 0 && gpiece[k].edge == 0)
      gpiece[k].visible = gorphan_vis;
  bring_into_reach(screen_wide(), screen_high());  // what comes back into view can be taken
}

void move() {
  if (gtot < 1) return;
  gpiece[1].x = gpiece[1].x0;
  gpiece[1].y = gpiece[1].y0;
  gpiece[1].a = 0;
  align(1);
}

void tidy() {
  const int W = screen_wide();
  const int H = screen_high();
  int px = gmx, py = gmy;
  if (gmx == -1) mouse_position(px, py);
  const int qW = W / 4, qH = H / 4, tqW = 3 * W / 4, tqH = 3 * H / 4;
  int xmin, xmax, ymin, ymax;
  walk how;
  if (qW <= px && px <= tqW && qH <= py && py <= tqH) {
    xmin = qW, xmax = tqW, ymin = qH, ymax = tqH, how = walk::rows_down;
  } else if (0 <= px && px <= W && 0 <= py && py <= qH) {
    xmin = 0, xmax = W, ymin = 0, ymax = H / 2, how = walk::rows_down;
  } else if (0 <= px && px <= W && tqH <= py && py <= H) {
    xmin = 0, xmax = W, ymin = H / 2, ymax = H, how = walk::rows_up;
  } else if (0 <= px && px <= qW && qH <= py && py <= tqH) {
    xmin = 0, xmax = W / 2, ymin = 0, ymax = H, how = walk::columns_right;
  } else if (tqW <= px && px <= W && qH <= py && py <= tqH) {
    xmin = W / 2, xmax = W, ymin = 0, ymax = H, how = walk::columns_left;
  } else {
    return;  // the point lies off the screen
  }
  gtidy.k = 0;
  std::vector<int> list(1, 0);
  for (int i = 1; i <= gtot; ++i)
    if (gpiece[i].gp == 0 && gpiece[i].visible != 0) list.push_back(i);
  const int n = static_cast<int>(list.size()) - 1;
  if (n == 0) return;
  rearrange(list, n);

  int x, y;
  switch (how) {
    case walk::rows_down: x = xmin + 29, y = ymin + 29; break;
    case walk::rows_up: x = 29, y = H - 29; break;
    case walk::columns_right: x = 29, y = 29; break;
    default: x = W - 29, y = 29; break;
  }
  bool over = false;
  int stacked = 0, ox = 0, oy = 0;
  for (int j = 1; j <= n; ++j) {
    piece_type& p = gpiece[list[j]];
    if (over) {
      p.x = ox;
      p.y = oy;
      ++stacked;
      continue;
    }
    p.x = x;
    p.y = y;
    switch (how) {
      case walk::rows_down:
        if (x + p.wd + 2 <= xmax - 10) {
          x += p.wd + 2;
        } else if (y < ymax - 58) {
          y += 58, x = xmin + 29;
        } else {
          over = true, ox = x + 10, oy = y + 10;
        }
        break;
      case walk::rows_up:
        x += p.wd + 2;
        if (x > W - 10) {
          if (y > H / 2 + 29)
            y -= 58, x = 29;
          else
            over = true, ox = W - 29, oy = H - 29;
        }
        break;
      case walk::columns_right:
        if (y + p.ht + 2 <= H - 10) {
          y += p.ht + 2;
        } else if (x < W / 2 - 58) {
          x += 58, y = 29;
        } else {
          over = true, ox = W / 2 - 29, oy = y;
        }
        break;
      case walk::columns_left:
        y += p.ht + 2;
        if (y > H - 10) {
          if (x > W / 2 + 29)
            x -= 58, y = 29;
          else
            over = true, ox = W - 29, oy = H - 29;
        }
        break;
    }
  }
  if (stacked > 0) gtidy = tidy_type{stacked, std::min(ox, W - 29), oy};
  // A walk begun near an edge runs its last rows or columns past it.
  bring_into_reach(W, H);
}

void just() {
  if (gtot >= 2 && close(gpiece[1], gpiece[2])) return;  // the frame is begun: left alone
  const int W = screen_wide();
  const int H = screen_high();
  auto R = [] { return 29 * rand_int(2, 5); };
  for (int r = 1; r <= gnr; ++r)
    for (int c = 1; c <= gnc; ++c) {
      const int k = (r - 1) * gnc + c;
      if (k < 1 || k > gtot) continue;
      piece_type& p = gpiece[k];
      if (r == 1) {
        p.y = R();
        if (c == 1) p.x = R();
        if (gnr == 1) p.y = H - R();
        if (c == gnc) p.x = W - R();
      } else {
        if (c == 1) p.x = R();
        if (r == gnr) p.y = H - R();
        if (c == gnc) p.x = W - R();
      }
    }
  bring_into_reach(W, H);
}

void lay_out_nearly_assembled() {
  // Held from index 0, so the shuffle leaves the first place, piece 1, where it is.
  std::vector<int> order;
  for (int k = 1; k <= gtot; ++k) order.push_back(k);
  rearrange(order, 0);
  for (int s = 1; s <= gtot; ++s) {
    piece_type& p = gpiece[order[s - 1]];
    p.a = 0;
    if (s <= 10) {
      p.x = 850;
      p.y = 30 + 75 * (s - 1);
    } else {
      p.x = p.x0;
      p.y = p.y0;
      p.gp = 1;
    }
  }
  gp_curr = 1;
  bring_into_reach(screen_wide(), screen_high());
  display();
}

void colour_match() {
  if (gbox < 1 || gbox > 5) gbox = 1;
  const int c = gbox;
  if (gbox_pce_n[c] <= 0) return;
  const int p0 = gbox_pce[c][1].n;
  if (p0 < 1 || p0 > gtot) return;
  const piece_type& q = gpiece[p0];
  const int m = std::min(std::max(gord_pce_n, 0), max_pieces);
  for (int j = 1; j <= m; ++j) {
    const int k = gord_pce[j].n;
    if (k < 1 || k > gtot || gbox_pce_n[c] >= max_pieces) continue;
    const piece_type& p = gpiece[k];
    if (std::abs(p.r - q.r) > 29 || std::abs(p.g - q.g) > 29 || std::abs(p.b - q.b) > 29)
      continue;
    gbox_pce[c][++gbox_pce_n[c]].n = k;
    gpiece[k].box = c;
    gpiece[k].visible = 1;
    gord_pce[j].n = 0;
  }
  ord_init();
  box_display();
}

void clear_box() {
  if (gbox < 1 || gbox > 5) gbox = 1;
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].box == gbox) gpiece[k].box = 0;
  const int n = std::min(std::max(gbox_pce_n[gbox], 0), max_pieces);
  for (int s = 1; s <= n; ++s) gbox_pce[gbox][s].n = 0;
  gbox_pce_n[gbox] = 0;
  ord_init();
}

}  // namespace qv
