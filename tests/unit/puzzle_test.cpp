// The puzzle state model: the group placement rule and the finished-jigsaw test.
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

}  // namespace
