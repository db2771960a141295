// Undo and redo, played through the main loop with keys and clicks as a player would:
// each kind of step taken back and forward again, the whole history back to the start,
// and the table's rules after every move.
#include "boxes/boxes.h"
#include "game_fixture.h"
#include "platform/headless.h"
#include "table/table.h"

using namespace qv;

namespace {

class UndoTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    make_jigsaw("grid", 4, 6);
    begin();
  }

  // The jigsaw started afresh, every piece upright and loose at a place of its own,
  // the history begun by a pass at rest.
  void begin() {
    ASSERT_EQ(start_afresh("grid", 0), 1);
    gstart = 0;
    gauto_help = 0;
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].a = 0;
      gpiece[k].x = 60 + 90 * ((k - 1) % 8);
      gpiece[k].y = 80 + 110 * ((k - 1) / 8);
    }
    pass();
  }

  // The passes the events pushed so far take, and one more at rest.
  static void pass() {
    for (int i = 0; i < 100 && headless_queue_size() > 0; ++i) main_loop_pass();
    headless_push({ev_kind::tick, 0, 0});
    main_loop_pass();
  }
  static void key(int k) {
    headless_push({ev_kind::key_down, k, 0});
    headless_push({ev_kind::key_up, k, 0});
    pass();
  }
  static void with_control(int k, bool shift = false) {
    headless_push({ev_kind::key_down, key_lcontrol, 0});
    if (shift) headless_push({ev_kind::key_down, key_lshift, 0});
    key(k);
    if (shift) headless_push({ev_kind::key_up, key_lshift, 0});
    headless_push({ev_kind::key_up, key_lcontrol, 0});
    pass();
  }
  static void click(int x, int y, int button = 1) {
    headless_push_motion(x, y);
    headless_push({ev_kind::mouse_down, 0, button});
    pass();
  }

  // Piece 2 carried from its centre and put down where it joins piece 1.
  static void join_two_to_one() {
    click(gpiece[2].x, gpiece[2].y);
    click(gpiece[1].x + gpiece[2].x0 - gpiece[1].x0, gpiece[1].y + gpiece[2].y0 - gpiece[1].y0);
  }

  // What a save of the table would hold, as its lines, and the table's rules. The
  // window's size, which a save also records, is no move on the table and stays as the
  // player left it (the nearly assembled restart switches to the large one).
  static std::vector<std::string> table() {
    EXPECT_EQ(table_fault(), "");
    std::vector<std::string> lines = saved_lines();
    lines[7 * static_cast<size_t>(gtot) + 3] = "size";
    return lines;
  }
};

// Each kind of step the save records, taken by the player's own keys and clicks: one
// Control+Z brings the table back as it was, and Control+Y (or Control+Shift+Z) takes
// it forward to the same save, byte for byte.
TEST_F(UndoTest, EachKindOfStepIsUndoneAndRedone) {
  const struct {
    const char* step;
    void (*take)();
    void (*first)() = nullptr;  // what the table is brought to before the step
  } cases[] = {
      {"a put-down that joins", [] { join_two_to_one(); }},
      {"a put-down alone", [] { click(gpiece[5].x, gpiece[5].y), click(400, 300); }},
      {"a turn", [] { click(gpiece[7].x, gpiece[7].y, 2); }},
      {"tidy", [] { key('T'); }},
      {"the border to the sides", [] { key('M'); }},
      {"hide everything", [] { key('Z'); }},
      {"show the border alone", [] { key('E'); }},
      {"hide the groups", [] { join_two_to_one(), key('G'); }},
      {"hide the loose pieces", [] { key('O'); }},
      {"filing by a click", [] { key('B'), click(gord_pce[1].x, gord_pce[1].y); }},
      {"filing by colour",
       [] { key('B'), click(gord_pce[1].x, gord_pce[1].y), key('M'); }},
      {"a turn on the box screen", [] { key('B'), click(gord_pce[3].x, gord_pce[3].y, 2); }},
      {"emptying a box", [] { key('0'); },
       [] { key('B'), click(gord_pce[1].x, gord_pce[1].y); }},
      {"a start again", [] { key('R'), key('Y'); }},
      {"a nearly assembled restart", [] { key('V'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    begin();
    if (c.first) c.first();
    const std::vector<std::string> before = table();
    const int steps = undo_count();
    c.take();
    const game_state screen = gstate;
    const std::vector<std::string> after = table();
    ASSERT_NE(after, before) << "the step changed nothing";
    ASSERT_GT(undo_count(), steps);
    // Undone back to where it began, step by step where the case took several.
    while (undo_count() > steps) with_control('Z');
    EXPECT_EQ(table(), before);
    EXPECT_EQ(gstate, screen);  // undo changes the table, never the screen
    while (redo_count() > 1) with_control('Y');
    with_control('Z', true);
    EXPECT_EQ(table(), after);
    EXPECT_EQ(gmessage, "");
    with_control('Y');
    EXPECT_EQ(gmessage, "Nothing to redo");
  }
}

// An undo after a join splits the group as it was: the groups, the group counter and
// the border flag all go back.
TEST_F(UndoTest, AnUndoneJoinSplitsTheGroup) {
  gpiece[1].x = 200, gpiece[1].y = 300;
  pass();
  join_two_to_one();
  ASSERT_NE(gpiece[2].gp, 0);
  ASSERT_EQ(gpiece[1].gp, gpiece[2].gp);
  const int counter = gp_curr;
  with_control('Z');
  EXPECT_EQ(gpiece[1].gp, 0);
  EXPECT_EQ(gpiece[2].gp, 0);
  EXPECT_EQ(gp_curr, counter - 1);
  // Piece 8 lies in the grid's second row, away from the border.
  EXPECT_EQ(gpiece[8].edge, 0);
  with_control('Y');
  EXPECT_EQ(gpiece[1].gp, gpiece[2].gp);
  EXPECT_EQ(gp_curr, counter);
}

// Without Control the keys keep their meaning; with it, Z and Y do only this, and the
// history goes back to the start of the jigsaw on the table and no further.
TEST_F(UndoTest, TheWholeHistoryGoesBackToTheStartAndNoFurther) {
  const std::vector<std::string> start = table();
  join_two_to_one();
  key('T');
  click(gpiece[9].x, gpiece[9].y, 2);
  key('Z');  // Z alone hides every piece, as always
  for (int k = 1; k <= gtot; ++k) ASSERT_EQ(gpiece[k].visible, 0) << k;
  const std::vector<std::string> end = table();
  EXPECT_EQ(undo_count(), 4);
  for (int i = 0; i < 4; ++i) with_control('Z');
  EXPECT_EQ(table(), start);
  with_control('Z');
  EXPECT_EQ(gmessage, "Nothing to undo");
  EXPECT_EQ(table(), start);
  for (int i = 0; i < 4; ++i) with_control('Y');
  EXPECT_EQ(table(), end);
  // A new step after an undo drops what could have been redone.
  with_control('Z');
  key('A');
  EXPECT_EQ(redo_count(), 0);
  // The jigsaw started afresh begins a new history.
  begin();
  EXPECT_EQ(undo_count(), 0);
}

// Control+Y over a pop-up is no answer to it, and a carried piece is not taken back
// while it is carried.
TEST_F(UndoTest, ControlYIsNoAnswerAndACarryIsNoStep) {
  join_two_to_one();
  key('R');
  ASSERT_EQ(gpop, "R");
  with_control('Y');
  EXPECT_EQ(gname, "grid");
  EXPECT_NE(gpiece[1].gp, 0);  // not reloaded
  gpop = "";
  click(gpiece[10].x, gpiece[10].y);
  ASSERT_EQ(gmov, 10);
  const int steps = undo_count();
  with_control('Z');
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(gmov, 10);
}

}  // namespace
