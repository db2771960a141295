// Putting a carried piece or group down: every neighbour that lies, turned the same
// way, within the tolerance of its right place joins, with its whole group.
#include <cstdlib>

#include "core/core.h"
#include "table/table.h"

namespace qv {

int close(const piece_type& p, const piece_type& q) {
  if (p.a != q.a) return 0;
  int tx, ty;
  turn_offset(p.a, p.x0 - q.x0, p.y0 - q.y0, tx, ty);
  // Strict on both axes: the tolerance is a square, and 10 pixels off does not snap.
  return (std::abs(p.x - tx - q.x) < glim && std::abs(p.y - ty - q.y) < glim) ? 1 : 0;
}

void process() {
  const int m = gmov;
  const int g0 = gpiece[m].gp;
  const int newg = gp_curr + 1;
  int joined = 0;

  // Candidates: m's neighbours, or every member's neighbours outside the carried group.
  auto try_candidate = [&](int q) {
    if (q == 0) return;
    piece_type& pq = gpiece[q];
    if (g0 > 0 && pq.gp == g0) return;
    if (pq.visible != 1 || !close(gpiece[m], pq)) return;
    click();
    if (g0 == 0 && !joined) gpiece[m].gp = newg;
    if (pq.gp == 0) {
      pq.gp = newg;
    } else {
      const int old = pq.gp;
      for (int k = 1; k <= gtot; ++k)
        if (gpiece[k].gp == old) gpiece[k].gp = newg;
    }
    joined = 1;
  };
  if (g0 == 0) {
    const piece_type& p = gpiece[m];
    for (int q : {p.n, p.e, p.w, p.s}) try_candidate(q);
  } else {
    for (int k = 1; k <= gtot; ++k) {
      if (gpiece[k].gp != g0) continue;
      const piece_type& p = gpiece[k];
      for (int q : {p.n, p.e, p.w, p.s}) try_candidate(q);
    }
  }

  if (joined) {
    if (g0 > 0)
      for (int k = 1; k <= gtot; ++k)
        if (gpiece[k].gp == g0) gpiece[k].gp = newg;
    align(m);
    gp_curr = newg;
  }
  edge_check();
}

void edge_check() {
  for (int k = 1; k <= gtot; ++k) {
    if (gpiece[k].edge != 1 || gpiece[k].gp <= 0) continue;
    const int g = gpiece[k].gp;
    for (int j = 1; j <= gtot; ++j)
      if (gpiece[j].gp == g) gpiece[j].edge = 1;
  }
}

}  // namespace qv
