/*
 * Runs table_fault's checks first, then walks the pieces to require each shown or hidden and no
 * group above the group counter, excusing one whole-jigsaw group unless resumed.
 */
#include "table_check.h"

#include "puzzle/puzzle.h"

using namespace qv;

std::string table_check(loosened_groups* loose, bool resumed) {
  std::string fault = table_fault(loose);
  if (!fault.empty()) return fault;
  // table_fault has checked gtot, so the pieces can be walked.
  int top_group = 0;
  bool one_group = gtot > 0;
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    if (p.visible != 0 && p.visible != 1)
      return "piece " + std::to_string(k) + " visible " + std::to_string(p.visible);
    if (p.gp > top_group) top_group = p.gp;
    // Group 0 is no group, so any ungrouped piece means the table is not one group.
    if (p.gp != gpiece[1].gp || p.gp == 0) one_group = false;
  }
  if (top_group > gp_curr && (resumed || !one_group))
    return "group " + std::to_string(top_group) + " above the group counter " +
           std::to_string(gp_curr);
  return "";
}
