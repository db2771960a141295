// The table's rules as the game's test tools check them after every step they drive:
// the soak after each event, the saved-game fuzzer after each resumed save. Kept out
// of the game, which never checks itself this way.
#pragma once

#include <string>

#include "boxes/boxes.h"

// The first rule the table breaks, as a sentence that says how; "" when all hold:
// table_fault's (drawing order, turns, rigid groups of two or more, box lists; groups
// in `loose` may lie out of shape and are reported back in loose->found), every piece
// shown or hidden and nothing else, and no group numbered above the group counter,
// which the next join takes its number from. `resumed` says the table was just read
// from a save, whose reader raises the counter to its highest group; in play solve()
// makes the whole jigsaw group 1 and leaves the counter as it was, harmless as no join
// can follow, so a table of one group may lie above it there.
std::string table_check(qv::loosened_groups* loose = nullptr, bool resumed = false);
