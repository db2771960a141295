// Picking, snapping, unrotating and the completion animation on small jigsaws.
#include "game_fixture.h"
#include "platform/headless.h"

using namespace qv;

namespace {

using TableTest = GameTest;

// Piece 2 is dropped at its place beside piece 1, off by (dx, dy), both turned by a.
TEST_F(TableTest, SnapsWithinNinePixelsOnEachAxisAndNotAtTen) {
  struct {
    int dx, dy, a, joins;
  } cases[] = {
      {9, 9, 0, 1},   {-9, -9, 0, 1}, {10, 0, 0, 0}, {0, 10, 0, 0}, {-10, 0, 0, 0},
      {9, 10, 0, 0},  {9, 9, 2, 1},   {10, 0, 2, 0}, {0, 0, 1, 1},  {9, -9, 3, 1},
  };
  make_jigsaw("pair", 1, 2);
  for (const auto& c : cases) {
    load_solved("pair");
    gp_curr = 0;
    gpiece[1].a = gpiece[2].a = c.a;
    gpiece[1].x = 300;
    gpiece[1].y = 300;
    align(1);
    // Where piece 2 belongs relative to piece 1 in the turned frame.
    int tx, ty;
    turn_offset(c.a, gpiece[2].x0 - gpiece[1].x0, gpiece[2].y0 - gpiece[1].y0, tx, ty);
    gpiece[2].x = 300 + tx + c.dx;
    gpiece[2].y = 300 + ty + c.dy;
    gmov = 2;
    process();
    EXPECT_EQ(gpiece[2].gp != 0, c.joins == 1) << c.dx << "," << c.dy << " a=" << c.a;
    if (c.joins) {
      // The dropped piece stays where it was put; the neighbour comes to it.
      EXPECT_EQ(gpiece[2].x, 300 + tx + c.dx);
      EXPECT_EQ(gpiece[1].x, 300 + c.dx);
      EXPECT_EQ(gpiece[1].gp, gpiece[2].gp);
      EXPECT_EQ(gp_curr, 1);
    }
  }
}

TEST_F(TableTest, DifferentTurnsOrAHiddenNeighbourNeverJoin) {
  make_jigsaw("pair", 1, 2);
  load_solved("pair");
  gpiece[2].a = 1;
  gmov = 2;
  process();
  EXPECT_EQ(gpiece[2].gp, 0);

  load_solved("pair");
  gpiece[1].visible = 0;
  gmov = 2;
  process();
  EXPECT_EQ(gpiece[2].gp, 0);
  EXPECT_EQ(gp_curr, 0);
}

TEST_F(TableTest, DropBetweenTwoGroupsMergesAllThreeUnderOneNewNumber) {
  make_jigsaw("row", 1, 5);
  load_solved("row");
  // Groups {1, 2} and {4, 5}, each shifted a little off its exact place.
  gpiece[1].gp = gpiece[2].gp = 4;
  gpiece[4].gp = gpiece[5].gp = 6;
  gp_curr = 6;
  for (int k : {1, 2}) gpiece[k].x += 5;
  for (int k : {4, 5}) gpiece[k].y -= 7;
  gmov = 3;
  process();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(gpiece[k].gp, 7) << "piece " << k;
  EXPECT_EQ(gp_curr, 7);
  // Both groups were pulled onto the dropped piece.
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(gpiece[k].x, gpiece[k].x0) << "piece " << k;
    EXPECT_EQ(gpiece[k].y, gpiece[k].y0) << "piece " << k;
  }
  EXPECT_EQ(headless_sound_plays("click.wav"), 2);
}

TEST_F(TableTest, ADropThatJoinsNothingStillSpreadsTheEdgeFlag) {
  make_jigsaw("grid", 3, 3);
  load_solved("grid");
  gpiece[5].gp = gpiece[2].gp = 9;  // the middle piece grouped with a border piece
  gp_curr = 9;
  gpiece[7].x += 50;
  gmov = 7;
  process();
  EXPECT_EQ(gp_curr, 9);
  EXPECT_EQ(gpiece[5].edge, 1);
}

// Piece 2 lies over piece 1; its left half is transparent.
TEST_F(TableTest, PickingReachesThroughTransparentPixels) {
  make_jigsaw("pair", 1, 2);
  const std::string dir = folder("pair");
  pixmap_type pm;
  pm.w = pm.h = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool opaque = x >= 20;
      pm.rgba.insert(pm.rgba.end(), {static_cast<uint8_t>(opaque ? 200 : 0), 0, 0,
                                     static_cast<uint8_t>(opaque ? 255 : 0)});
    }
  ASSERT_TRUE(png_save(pm, dir + "/2.png", 1));
  load_solved("pair");
  gpiece[1].x = gpiece[2].x = 300;
  gpiece[1].y = gpiece[2].y = 300;  // piece 2 is above: gz is 1, 2
  point_at(290, 300);              // transparent half of 2, opaque 1 beneath
  EXPECT_EQ(which(), 1);
  point_at(310, 300);
  EXPECT_EQ(which(), 2);
  gpiece[2].a = 2;                 // turned half a turn, its opaque half is now on the left
  point_at(290, 300);
  EXPECT_EQ(which(), 2);
  gpiece[2].visible = 0;           // hidden pieces are never hit
  point_at(310, 300);
  EXPECT_EQ(which(), 1);
}

TEST_F(TableTest, PickingLiftsTheGroupAndAFinishedJigsawStaysDown) {
  make_jigsaw("grid", 2, 2);
  load_solved("grid");
  gpiece[1].gp = gpiece[3].gp = 2;
  point_at(gpiece[3].x, gpiece[3].y);
  gleft_click = 1;
  jigsaw_left_click();
  EXPECT_EQ(gmov, 3);
  EXPECT_EQ(gleft_click, 0);
  // The group on top, members in number order: 2, 4, 1, 3.
  EXPECT_EQ(gz[3], 1);
  EXPECT_EQ(gz[4], 3);

  gmov = 0;
  for (int k = 1; k <= 4; ++k) gpiece[k].gp = 1;
  gleft_click = 1;
  jigsaw_left_click();
  EXPECT_EQ(gmov, 0);
  EXPECT_EQ(gleft_click, 1);  // left for the help
}

TEST_F(TableTest, UnrotateTurnsAnLShapedGroupAboutTheEmptyCornerCell) {
  make_jigsaw("grid", 2, 2);
  load_solved("grid");
  // The L of pieces 2, 3, 4, turned a quarter: the middle cell of its extent is piece
  // 1's, and piece 1 lies elsewhere, turned its own way.
  for (int k : {2, 3, 4}) gpiece[k].gp = 5;
  gpiece[4].x = 500;
  gpiece[4].y = 400;
  gpiece[4].a = 1;
  align(4);
  gpiece[1].x = 50;
  gpiece[1].y = 60;
  gpiece[1].a = 3;
  // Where piece 1 would lie if it were part of the turned group.
  int tx, ty;
  turn_offset(1, gpiece[1].x0 - gpiece[4].x0, gpiece[1].y0 - gpiece[4].y0, tx, ty);
  const int px = 500 + tx, py = 400 + ty;
  unrotate_gp(5);
  for (int k : {2, 3, 4}) {
    EXPECT_EQ(gpiece[k].a, 0);
    EXPECT_EQ(gpiece[k].x, px + gpiece[k].x0 - gpiece[1].x0) << "piece " << k;
    EXPECT_EQ(gpiece[k].y, py + gpiece[k].y0 - gpiece[1].y0) << "piece " << k;
  }
  // The borrowed corner piece is given back untouched.
  EXPECT_EQ(gpiece[1].x, 50);
  EXPECT_EQ(gpiece[1].y, 60);
  EXPECT_EQ(gpiece[1].a, 3);
  EXPECT_EQ(gpiece[1].gp, 0);
}

TEST_F(TableTest, UnrotateBringsAGroupWhoseMiddleIsOffTheTableBack) {
  make_jigsaw("row", 1, 3);
  load_solved("row");
  for (int k = 1; k <= 3; ++k) gpiece[k].gp = 1;
  gpiece[2].x = 900;  // middle piece beyond x = 800
  gpiece[2].y = -30;
  align(2);
  unrotate_gp(1);
  EXPECT_EQ(gpiece[2].x, 780);
  EXPECT_EQ(gpiece[2].y, 20);
  EXPECT_EQ(gpiece[1].x, 780 - 40);
  EXPECT_EQ(gpiece[3].y, 20);

  // A group lying upright on the table keeps its place exactly.
  load_solved("row");
  for (int k = 1; k <= 3; ++k) gpiece[k].gp = 1;
  unrotate_gp(1);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(gpiece[k].x, gpiece[k].x0);
}

TEST_F(TableTest, UnrotateTurnsLoosePiecesOnePerFrame) {
  make_jigsaw("row", 1, 4);
  load_solved("row");
  gpiece[2].a = 1;
  gpiece[4].a = 3;
  gunrotate_state = 1;
  unrotate();  // groups (none), everything shown
  EXPECT_EQ(gunrotate_state, 2);
  unrotate();
  EXPECT_EQ(gpiece[2].a, 0);
  EXPECT_EQ(gpiece[4].a, 3);
  unrotate();
  EXPECT_EQ(gpiece[4].a, 0);
  EXPECT_EQ(gunrotate_state, 3);
  unrotate();
  EXPECT_EQ(gunrotate_state, 4);
}

TEST_F(TableTest, FlightEndsWithEveryPieceHomeUprightInOneGroup) {
  make_jigsaw("grid", 2, 3);
  load_solved("grid");
  shuffle();
  gpiece[4].x = gpiece[4].x0;  // one piece already home lands at the first step
  gpiece[4].y = gpiece[4].y0;
  ganim_state = 1;
  anim();
  EXPECT_EQ(ganim_state, 2);
  delay(20);
  anim();
  EXPECT_EQ(gpce_anim[4].anim, 0);
  int frames = 0;
  while (ganim_state != 4 && frames < 1000) {
    delay(20);
    anim();
    ++frames;
  }
  EXPECT_EQ(ganim_state, 4);
  EXPECT_GE(frames, 195);  // about 200 steps of 20 ms
  EXPECT_EQ(complete(), 1);
  EXPECT_EQ(ganim_int, 0);
}

TEST_F(TableTest, APausedFlightResumesWhereItStopped) {
  make_jigsaw("grid", 2, 3);
  load_solved("grid");
  gpiece[1].x = gpiece[1].x0 + 400;  // 400 pixels from home: 2 pixels a step
  gpiece[1].y = gpiece[1].y0;
  ganim_state = 1;
  anim();
  for (int i = 0; i < 10; ++i) {
    delay(20);
    anim();
  }
  const float before = gpce_anim[1].x1;
  EXPECT_FLOAT_EQ(before, gpiece[1].x0 + 400 - 10 * 2);
  // Five seconds with no pass at all (a blocking help zoom, the help over the flight).
  delay(5000);
  anim();
  const float after_pause = gpce_anim[1].x1;
  EXPECT_EQ(ganim_state, 2);
  EXPECT_GE(before - after_pause, 2);
  EXPECT_LE(before - after_pause, 3 * 2);  // a few steps caught up, not the 250 missed
  // Then one step per 20 ms again: the missed time is not paid back later.
  delay(20);
  anim();
  EXPECT_FLOAT_EQ(gpce_anim[1].x1, after_pause - 2);
  // A late pass in ordinary play still catches up its two missed steps.
  delay(40);
  anim();
  EXPECT_FLOAT_EQ(gpce_anim[1].x1, after_pause - 2 - 4);
}

TEST_F(TableTest, AClickCutsTheFlightShort) {
  make_jigsaw("grid", 2, 2);
  load_solved("grid");
  shuffle();
  ganim_state = 1;
  gleft_click = 1;  // before the flights even start
  anim();
  EXPECT_EQ(ganim_state, 4);
  EXPECT_EQ(ganim_int, 1);
  EXPECT_EQ(complete(), 1);
}

TEST_F(TableTest, PictureEdgesAreOnItAndTheSwatchEndsAtItsLastColumn) {
  make_jigsaw("pair", 1, 2);
  ASSERT_EQ(load_fixed("pair"), 1);
  gpic_visible = 1;
  struct {
    int x, y, taken;
  } picture_cases[] = {{10 + 264, 10 + 198, 1}, {10, 10, 1}, {10 + 265, 50, 0}, {9, 50, 0}};
  for (const auto& c : picture_cases) {
    point_at(c.x, c.y);
    gleft_click = 1;
    gpic_carrying = 0;
    picture();
    EXPECT_EQ(gleft_click, 1 - c.taken) << c.x << "," << c.y;
  }
  gpic_visible = 0;
  gswatch_visible = 1;
  ASSERT_GT(gswatch_px.w, 0);
  struct {
    int dx, taken;
  } swatch_cases[] = {{0, 1}, {gswatch_px.w - 1, 1}, {gswatch_px.w, 0}, {-1, 0}};
  for (const auto& c : swatch_cases) {
    point_at(gswatch_x + c.dx, gswatch_y + 2);
    gleft_click = 1;
    swatch();
    EXPECT_EQ(gleft_click, 1 - c.taken) << "dx=" << c.dx;
  }
}

TEST_F(TableTest, ZoomStopsAtAClickAndEscapeAsksToEndTheProgram) {
  headless_push({ev_kind::mouse_down, 0, 1});
  const int start = millisecs();
  EXPECT_EQ(zoom(), 0);
  EXPECT_LT(millisecs() - start, 200);  // one step of 200, then the click ended it

  headless_push({ev_kind::key_down, key_escape, 0});
  EXPECT_EQ(zoom(), 1);
}

}  // namespace
