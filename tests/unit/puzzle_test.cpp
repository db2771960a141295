// The puzzle state model: the group placement rule, the finished-jigsaw test and the
// share of a jigsaw done.
#include <gtest/gtest.h>

#include "puzzle/puzzle.h"

using namespace qv;

namespace {

// A 2 x 3 grid of 60-pixel cells with piece centres on the cell centres.
void make_grid(int rows, int cols) {
  puzzle_reset();
  gnr = rows;
  gnc = cols;
  gtot = rows * cols;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      piece_type& p = gpiece[(r - 1) * cols + c];
      p.x0 = 100 + 60 * c;
      p.y0 = 100 + 60 * r;
      p.x = p.x0;
      p.y = p.y0;
    }
}

TEST(TurnOffset, QuarterTurnsAreClockwiseOnScreen) {
  struct {
    int a, tx, ty;
  } cases[] = {{0, 10, 3}, {1, -3, 10}, {2, -10, -3}, {3, 3, -10}};
  for (const auto& c : cases) {
    int tx, ty;
    turn_offset(c.a, 10, 3, tx, ty);
    EXPECT_EQ(tx, c.tx) << "a=" << c.a;
    EXPECT_EQ(ty, c.ty) << "a=" << c.a;
  }
}

TEST(Align, PlacesTheGroupRigidlyAroundTheReference) {
  make_grid(2, 3);
  for (int k : {1, 2, 4}) gpiece[k].gp = 7;
  gpiece[2].x = 400;
  gpiece[2].y = 300;
  gpiece[2].a = 1;
  align(2);
  // Piece 1 lies left of 2 in the picture; turned a quarter clockwise it lies above.
  EXPECT_EQ(gpiece[1].x, 400);
  EXPECT_EQ(gpiece[1].y, 240);
  EXPECT_EQ(gpiece[1].a, 1);
  // Piece 4 is below-left of 2: (-60, +60) turns to (-60, -60).
  EXPECT_EQ(gpiece[4].x, 340);
  EXPECT_EQ(gpiece[4].y, 240);
  // Not in the group: untouched.
  EXPECT_EQ(gpiece[3].x, gpiece[3].x0);
  EXPECT_EQ(gpiece[3].a, 0);
}

TEST(Align, LonePieceChangesNothing) {
  make_grid(1, 2);
  gpiece[1].a = 3;
  gpiece[2].a = 1;
  align(1);
  EXPECT_EQ(gpiece[2].a, 1);
  EXPECT_EQ(gpiece[2].x, gpiece[2].x0);
}

TEST(Complete, NeedsOneUprightGroupHoldingEveryPiece) {
  make_grid(2, 2);
  EXPECT_EQ(complete(), 0);  // all alone
  for (int k = 1; k <= 4; ++k) gpiece[k].gp = 3;
  EXPECT_EQ(complete(), 1);
  gpiece[1].a = 2;
  EXPECT_EQ(complete(), 0);  // one group, but turned
  gpiece[1].a = 0;
  gpiece[4].gp = 5;
  EXPECT_EQ(complete(), 0);  // two groups
  make_grid(1, 1);
  EXPECT_EQ(complete(), 0);  // a single piece never joins anything
}

TEST(ShareJoined, CountsPiecesInGroupsOfTwoOrMore) {
  std::vector<int> most(300, 4), two(300, 0);
  most[299] = 0;
  two[0] = two[1] = 8;
  struct {
    const char* what;
    std::vector<int> groups;
    int share;
  } cases[] = {
      {"no pieces", {}, 0},
      {"nothing joined", {0, 0, 0, 0}, 0},
      {"all in one group", {5, 5, 5, 5}, 100},
      {"half joined", {3, 3, 0, 0}, 50},
      {"two groups and loose pieces", {4, 4, 7, 7, 0, 0, 0, 0, 0, 0}, 40},
      {"two of three, rounded down", {3, 3, 0}, 66},
      {"a group of one is no join", {3, 0, 0, 0}, 0},
      {"groups of one beside a pair", {3, 9, 6, 6}, 50},
      {"one loose piece keeps it below 100", most, 99},
      {"a first join shows", two, 1},
      {"a one-piece jigsaw, loose", {0}, 0},
      {"a one-piece jigsaw, solved", {1}, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(share_joined(c.groups), c.share) << c.what;
}

TEST(ShareJoined, TheTableCountsItsOwnPiecesOnly) {
  make_grid(2, 3);
  gpiece[2].gp = gpiece[3].gp = 6;
  // Beyond the jigsaw's pieces: left over from a larger one, never counted.
  gpiece[7].gp = gpiece[8].gp = 6;
  EXPECT_EQ(share_joined(), 33);
  for (int k = 1; k <= gtot; ++k) gpiece[k].gp = 6;
  EXPECT_EQ(share_joined(), 100);
}

}  // namespace
