// The rules every state of the table keeps, checked in one place for the soak, the
// saved-game fuzzer and the scenarios.
#include <set>
#include <string>
#include <vector>

#include "boxes/boxes.h"

namespace qv {

namespace {

std::string num(int n) { return std::to_string(n); }

}  // namespace

std::string table_fault(loosened_groups* loose) {
  if (gtot < 0 || gtot > max_pieces) return "gtot " + num(gtot);
  std::vector<int> seen(gtot + 1, 0);
  for (int i = 1; i <= gtot; ++i) {
    const int k = gz[i];
    if (k < 1 || k > gtot || seen[k]++) return "gz[" + num(i) + "] = " + num(k);
  }
  // Indexed by group number, which may be one past the last piece (a save's numbering).
  std::vector<int> first(max_pieces + 2, 0), members(max_pieces + 2, 0);
  std::set<int> found;
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    if (p.a < 0 || p.a > 3) return "piece " + num(k) + " turned " + num(p.a);
    if (p.gp < 0 || p.gp > max_pieces + 1) return "piece " + num(k) + " in group " + num(p.gp);
    if (p.gp == 0) continue;
    ++members[p.gp];
    if (!first[p.gp]) {
      first[p.gp] = k;
      continue;
    }
    // Rigid: each member has the turn of the group's first member and lies at its
    // solved offset from that one, the offset turned by that turn.
    const piece_type& r = gpiece[first[p.gp]];
    int tx, ty;
    turn_offset(r.a, p.x0 - r.x0, p.y0 - r.y0, tx, ty);
    if (p.a == r.a && p.x - r.x == tx && p.y - r.y == ty) continue;
    if (loose && (loose->any || loose->known.count(p.gp))) {
      found.insert(p.gp);
      continue;
    }
    return "piece " + num(k) + " out of place in group " + num(p.gp) + ": at " + num(p.x) +
           ", " + num(p.y) + " turned " + num(p.a) + ", piece " + num(first[p.gp]) + " at " +
           num(r.x) + ", " + num(r.y) + " turned " + num(r.a);
  }
  // A one-piece jigsaw, solved, is a group of its only piece.
  for (int g = 1; g <= max_pieces + 1; ++g)
    if (members[g] == 1 && gtot > 1) return "group " + num(g) + " of one piece";
  if (loose) loose->found = found;
  return boxes_fault();
}

}  // namespace qv
