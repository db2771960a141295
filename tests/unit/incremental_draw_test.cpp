// The game's own frames drawn incrementally (only the damaged rectangles rasterised
// again, as the desktop does) look exactly like the same frames drawn in full: the
// table with the pointer moving over it, a carried piece, a carried group of 47, the
// pointer over a pop-up.
#include <functional>
#include <utility>

#include "game_fixture.h"
#include "platform/headless.h"
#include "platform/internal.h"

using namespace qv;

namespace {

class IncrementalDraw : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    draw_damage_in_headless(true);
  }
  void TearDown() override {
    draw_damage_in_headless(false);
    GameTest::TearDown();
  }

  // One pass of the game, then its picture mended from the last one against the same
  // frame rasterised whole; the first differing pixel is reported.
  void pass_matches(const char* what) {
    main_loop_pass();
    const pixmap_type mended = grab_pixmap(0, 0, display_width(), display_height());
    draw_redraw_all();
    const pixmap_type full = grab_pixmap(0, 0, display_width(), display_height());
    ASSERT_EQ(mended.rgba.size(), full.rgba.size());
    for (size_t i = 0; i < full.rgba.size(); ++i)
      if (mended.rgba[i] != full.rgba[i]) {
        const size_t px = i / 4;
        FAIL() << what << ": pixel (" << px % full.w << ", " << px / full.w << ") differs";
      }
  }

  static event_type left_click() {
    event_type click;
    click.kind = ev_kind::mouse_down;
    click.button = 1;
    return click;
  }

  // A click at (x, y), then six steps of the pointer to `to(step)`, every frame checked.
  void pick_up_and_carry(int x, int y, const std::function<std::pair<int, int>(int)>& to) {
    headless_push_motion(x, y);
    pass_matches("pointer on a piece");
    headless_push(left_click());
    pass_matches("picked up");
    for (int step = 1; step <= 6; ++step) {
      const auto [mx, my] = to(step);
      headless_push_motion(mx, my);
      pass_matches("carried");
    }
    ASSERT_GT(gmov, 0) << "the click carried nothing";
  }

  // A solved 3 x 4 jigsaw of 40-pixel pieces on the table, the opening over.
  void grid_on_table() {
    make_jigsaw("grid", 3, 4, 40);
    load_solved("grid");
    gstate = game_state::jigsaw;
    gmouse_visible = 1;
    gstart = 0;
  }
};

TEST_F(IncrementalDraw, TableCarriedGroupAndPopUpLookAsIfDrawnInFull) {
  grid_on_table();
  pass_matches("the table");
  // The pointer wanders over the table and off its edge.
  for (const auto& [x, y] : {std::pair{300, 300}, {305, 302}, {500, 100}, {2, 3}, {795, 595}}) {
    headless_push_motion(x, y);
    pass_matches("pointer moving");
  }
  // A piece carried over the others and let go.
  pick_up_and_carry(100 + 40 * 2, 100 + 40 * 2,
                    [](int step) { return std::pair{180 + 13 * step, 180 + 7 * step}; });
  headless_push(left_click());
  pass_matches("let go");
  // Escape asks whether to leave; the pointer moves over the question.
  event_type esc;
  esc.kind = ev_kind::key_down;
  esc.key = key_escape;
  headless_push(esc);
  pass_matches("pop-up opened");
  ASSERT_EQ(gpop, "X");
  for (const auto& [x, y] : {std::pair{400, 300}, {410, 290}, {390, 320}}) {
    headless_push_motion(x, y);
    pass_matches("pointer over the pop-up");
  }
}

// A group of 47 is drawn twice each pass (in its place and on top): 94 changed commands
// in one small area, mended there, not drawn in full.
TEST_F(IncrementalDraw, ALargeCarriedGroupIsMendedAsIfDrawnInFull) {
  make_jigsaw("big", 6, 8, 40);
  load_solved("big");
  // 47 joined, one away: a finished jigsaw would start its celebration instead.
  for (int k = 1; k <= 47; ++k) gpiece[k].gp = 1;
  gp_curr = 1;
  gpiece[48].x += 300;
  gstate = game_state::jigsaw;
  gmouse_visible = 1;
  gstart = 0;
  pass_matches("the table");
  pick_up_and_carry(100 + 40 * 3, 100 + 40 * 3,
                    [](int step) { return std::pair{120 + 11 * step, 120 + 5 * step}; });
  int carried = 0;
  for (int k = 1; k <= gtot; ++k) carried += gpiece[k].gp != 0 && gpiece[k].gp == gpiece[gmov].gp;
  EXPECT_GE(carried, 40) << "not the large group";
}

// The lens follows the pointer: each mended frame shows it in its new place and nothing
// of it in the old one, alone, at another power, over a piece moved under it, and over
// a carried piece.
TEST_F(IncrementalDraw, LensFollowingThePointerLeavesNoTrail) {
  grid_on_table();
  headless_push_motion(150, 150);
  pass_matches("the table");
  event_type middle;
  middle.kind = ev_kind::mouse_down;
  middle.button = 3;
  headless_push(middle);
  pass_matches("the lens shown");
  ASSERT_EQ(glens, 1);
  for (const auto& [x, y] : {std::pair{160, 155}, {230, 190}, {20, 580}, {150, 150}}) {
    headless_push_motion(x, y);
    pass_matches("the lens moved");
  }
  headless_push_wheel(4);
  pass_matches("the lens at 4x");
  headless_push_wheel(-4);
  pass_matches("the lens at 2x");
  // A piece moves at the edge of the still lens: only the piece changed, but the lens
  // pixels there are drawn from nearer its middle, outside the piece.
  gpiece[7].x += 3;
  pass_matches("a piece moved under the lens");
  pick_up_and_carry(100 + 40 * 2, 100 + 40 * 2,
                    [](int step) { return std::pair{180 + 13 * step, 180 + 7 * step}; });
  middle.kind = ev_kind::mouse_up;
  headless_push(middle);
  pass_matches("the lens put away");
  EXPECT_EQ(glens, 0);
}

}  // namespace
