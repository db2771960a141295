// The puzzle state shared by all play code, the rule that keeps a group rigid, and
// the finished-jigsaw test.
#include <algorithm>
#include <array>
#include <vector>

#include "puzzle/puzzle.h"

namespace qv {

piece_type gpiece[max_pieces + 1];
int gz[max_pieces + 1];
int gtot, gnr, gnc;
int gjigsaw_loads = 0;
int gp_curr;
int gmov, gmdx, gmdy;
int g_mx, g_my;
int gleft_click, gright_click;
image gwhite;
int glim = 10;

int gbox = 1;
pce_type gbox_pce[6][max_pieces + 1];
int gbox_pce_n[6];
int gbox_vis[6];
pce_type gord_pce[max_pieces + 1];
int gord_pce_n, gord_k;
int group_vis, gorphan_vis;

image gpic_img;
int gpic_w, gpic_h, gpic_x, gpic_y, gpic_visible;
int gpic_carrying, gpic_dx, gpic_dy;
image gswatch_img;
pixmap_type gswatch_px;
int gswatch_x = 10, gswatch_y = 463, gswatch_visible;

std::string gname;
std::string gjigsaw_dir;
tidy_type gtidy;

piece_anim_type gpce_anim[max_pieces + 1];
int ganim_state = 1, ganim_k = 200, ganim_delay = 20, ganim_ms, ganim_int, gfinale = 1;
int gunrotate_state, gunrotate_i;

void puzzle_reset() {
  for (auto& p : gpiece) p = piece_type{};
  for (int& z : gz) z = 0;
  gtot = gnr = gnc = 0;
  gjigsaw_loads = 0;
  gp_curr = 0;
  gmov = gmdx = gmdy = 0;
  g_mx = g_my = 0;
  gleft_click = gright_click = 0;
  gwhite = nullptr;
  glim = 10;
  gbox = 1;
  for (auto& row : gbox_pce)
    for (auto& slot : row) slot = pce_type{};
  for (int b = 0; b < 6; ++b) gbox_pce_n[b] = gbox_vis[b] = 0;
  for (auto& slot : gord_pce) slot = pce_type{};
  gord_pce_n = gord_k = 0;
  group_vis = gorphan_vis = 0;
  gpic_img = nullptr;
  gpic_w = gpic_h = gpic_x = gpic_y = gpic_visible = 0;
  gpic_carrying = gpic_dx = gpic_dy = 0;
  gswatch_img = nullptr;
  gswatch_px = pixmap_type{};
  gswatch_x = 10;
  gswatch_y = 463;
  gswatch_visible = 0;
  gred = green = gblue = 0;
  gname.clear();
  gjigsaw_dir.clear();
  gtidy = tidy_type{};
  for (auto& f : gpce_anim) f = piece_anim_type{};
  ganim_state = 1;
  ganim_k = 200;
  ganim_delay = 20;
  ganim_ms = ganim_int = 0;
  gfinale = 1;
  gunrotate_state = gunrotate_i = 0;
}

// A clockwise quarter turn on screen (y down) maps (dx, dy) to (-dy, dx).
void turn_offset(int a, int dx, int dy, int& tx, int& ty) {
  switch (a & 3) {
    case 0: tx = dx; ty = dy; break;
    case 1: tx = -dy; ty = dx; break;
    case 2: tx = -dx; ty = -dy; break;
    default: tx = dy; ty = -dx; break;
  }
}

void align(int m) {
  const piece_type& p = gpiece[m];
  if (p.gp <= 0) return;
  for (int k = 1; k <= gtot; ++k) {
    piece_type& q = gpiece[k];
    if (k == m || q.gp != p.gp) continue;
    int tx, ty;
    turn_offset(p.a, q.x0 - p.x0, q.y0 - p.y0, tx, ty);
    q.a = p.a;
    q.x = p.x + tx;
    q.y = p.y + ty;
  }
}

void bring_into_reach(int w, int h) {
  // Index 0 gathers the single pieces, each its own group; groups are numbered up to
  // gp_curr, but a save may hold any number, so they are found by a walk, not a table.
  std::vector<char> done(gtot + 1, 0);
  for (int k = 1; k <= gtot; ++k) {
    if (done[k]) continue;
    const int g = gpiece[k].gp;
    int x1 = gpiece[k].x, x2 = x1, y1 = gpiece[k].y, y2 = y1;
    if (g > 0)
      for (int j = k + 1; j <= gtot; ++j)
        if (gpiece[j].gp == g) {
          x1 = std::min(x1, gpiece[j].x), x2 = std::max(x2, gpiece[j].x);
          y1 = std::min(y1, gpiece[j].y), y2 = std::max(y2, gpiece[j].y);
        }
    // In long arithmetic: a centre far out plus the table's size stays exact.
    const long long cx = (static_cast<long long>(x1) + x2) / 2;
    const long long cy = (static_cast<long long>(y1) + y2) / 2;
    const int dx = static_cast<int>(std::clamp<long long>(cx, 0, w - 1) - cx);
    const int dy = static_cast<int>(std::clamp<long long>(cy, 0, h - 1) - cy);
    for (int j = k; j <= gtot; ++j) {
      if (j != k && (g <= 0 || gpiece[j].gp != g)) continue;
      gpiece[j].x += dx;
      gpiece[j].y += dy;
      done[j] = 1;
    }
  }
}

int complete() {
  if (gtot < 1) return 0;
  const piece_type& p1 = gpiece[1];
  if (p1.gp == 0 || p1.a != 0) return 0;
  for (int k = 2; k <= gtot; ++k)
    if (gpiece[k].gp != p1.gp) return 0;
  return 1;
}

namespace {

// share_joined of n group numbers sorted, so that a group's pieces lie together.
int share_of_sorted(const int* groups, size_t n) {
  if (n == 0) return 0;
  size_t joined = 0;
  for (size_t i = 0; i < n;) {
    size_t end = i;
    while (end < n && groups[end] == groups[i]) ++end;
    // A group of one is a piece with nothing joined to it; only a one-piece jigsaw's
    // solved piece stands alone in a group of its own.
    if (groups[i] != 0 && (end - i >= 2 || n == 1)) joined += end - i;
    i = end;
  }
  const int share = static_cast<int>(joined * 100 / n);
  // Two pieces of 300 joined are some work done, which "0%" would deny.
  return share == 0 && joined > 0 ? 1 : share;
}

}  // namespace

int share_joined(const std::vector<int>& groups) {
  std::vector<int> sorted = groups;
  std::sort(sorted.begin(), sorted.end());
  return share_of_sorted(sorted.data(), sorted.size());
}

int share_joined() {
  // Asked every pass for the window's title, so counted where nothing is allocated.
  std::array<int, max_pieces> groups;
  const int n = std::clamp(gtot, 0, max_pieces);
  for (int k = 1; k <= n; ++k) groups[static_cast<size_t>(k - 1)] = gpiece[k].gp;
  std::sort(groups.begin(), groups.begin() + n);
  return share_of_sorted(groups.data(), static_cast<size_t>(n));
}

}  // namespace qv
