// The box lists, the box screen and the sorting commands, on small jigsaws whose
// pieces are opaque squares; the list rules are checked after every step.
#include <algorithm>
#include <iterator>
#include <set>

#include "boxes/boxes.h"
#include "game_fixture.h"
#include "library/library.h"
#include "table_check.h"

using namespace qv;

namespace {

class BoxTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    boxes_reset();
  }

  // A rows x cols jigsaw of square pieces of `size`, loaded, every piece single,
  // upright, shown and in no box; the box screen's globals as a start leaves them.
  void start(int rows, int cols, int size = 40) {
    make_jigsaw("j", rows, cols, size);
    load_solved("j");
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].gp = 0;
      gpiece[k].box = 0;
      gpiece[k].visible = 1;
    }
    gp_curr = 0;
    gbox = 1;
    for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
    gord_pce_n = gord_k = 0;
  }

  // Files piece k into box b as the box screen does, without a click.
  static void file(int k, int b) {
    gbox_pce[b][++gbox_pce_n[b]].n = k;
    gpiece[k].box = b;
  }

  static void sound() { EXPECT_EQ(boxes_fault(), ""); }

  // The pointer on the centre of an entry or a slot, then a click handed to
  // box_which.
  static int click_on(const pce_type& at) {
    point_at(at.x, at.y);
    return box_which();
  }

  static int entry_of(int k) {
    for (int j = 1; j <= gord_pce_n; ++j)
      if (gord_pce[j].n == k) return j;
    return 0;
  }
};

bool interior(int k) { return gpiece[k].edge == 0; }

TEST_F(BoxTest, FilingAndTakingOutKeepListsFieldsAndVisibilityInStep) {
  start(5, 6);  // 12 interior pieces
  gstate = game_state::box;
  ord_init();
  sound();
  ASSERT_EQ(gord_pce_n, 12);
  std::set<int> offered;
  for (int j = 1; j <= gord_pce_n; ++j) offered.insert(gord_pce[j].n);
  for (int k = 1; k <= gtot; ++k) EXPECT_EQ(offered.count(k) == 1, interior(k)) << k;

  // File three pieces, hidden ones too: the area ignores visibility, a filed piece shows.
  std::vector<int> filed;
  for (int j : {2, 5, 7}) {
    const int k = gord_pce[j].n;
    gpiece[k].visible = 0;
    box_display();
    ASSERT_EQ(click_on(gord_pce[j]), 1);
    filed.push_back(k);
    EXPECT_EQ(gord_pce[j].n, 0) << "a hole is left";
    EXPECT_EQ(gpiece[k].box, 1);
    EXPECT_EQ(gpiece[k].visible, 1);
    sound();
  }
  ASSERT_EQ(gbox_pce_n[1], 3);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(gbox_pce[1][s].n, filed[s - 1]) << "filing order";

  // Taking out fills the lowest holes first and hides the piece on the table.
  box_display();
  const int out = gbox_pce[1][2].n;
  ASSERT_EQ(click_on(gbox_pce[1][2]), 1);
  EXPECT_EQ(gord_pce[2].n, out);
  EXPECT_EQ(gpiece[out].box, 0);
  EXPECT_EQ(gpiece[out].visible, 0);
  EXPECT_EQ(gbox_pce_n[1], 2);
  EXPECT_EQ(gbox_pce[1][1].n, filed[0]);
  EXPECT_EQ(gbox_pce[1][2].n, filed[2]);
  EXPECT_EQ(gbox_pce[1][3].n, 0);
  sound();
  for (int i = 0; i < 2; ++i) {
    box_display();
    ASSERT_EQ(click_on(gbox_pce[1][1]), 1);
    sound();
  }
  EXPECT_EQ(gbox_pce_n[1], 0);
  EXPECT_EQ(gord_pce_n, 12) << "every hole refilled, nothing appended";
  for (int j = 1; j <= 12; ++j) EXPECT_NE(gord_pce[j].n, 0);

  // With no hole left, a piece taken out is appended and the area laid out again in
  // list order.
  box_display();
  const int k = gord_pce[1].n;
  ASSERT_EQ(click_on(gord_pce[1]), 1);
  ord_init();  // closes the hole
  ASSERT_EQ(gord_pce_n, 11);
  box_display();
  ASSERT_EQ(click_on(gbox_pce[1][1]), 1);
  EXPECT_EQ(gord_pce_n, 12);
  EXPECT_EQ(gord_pce[12].n, k);
  EXPECT_EQ(gord_pce[1].x, 29);
  EXPECT_EQ(gord_pce[1].y, 106);
  EXPECT_EQ(gord_pce[2].x, 29 + 42);
  sound();

  // A click on nothing moves nothing.
  point_at(790, 30);
  EXPECT_EQ(box_which(), 0);
  sound();
}

TEST_F(BoxTest, TraySpacingIsNaturalUntilThePiecesOutgrowTheStrip) {
  struct {
    int full, n, step;
  } cases[] = {
      {0, 10, 62},  // 620 fits the 712 strip: width + 2
      {0, 11, 62},  // 682 still fits
      {0, 12, 57},  // 744 does not: (800 - 111) / 12
      {1, 15, 62},  // 930 fits the 936 strip of the large size
      {1, 16, 57},  // 992 does not: (1024 - 111) / 16
  };
  start(4, 5, 60);
  for (const auto& c : cases) {
    gfull_screen = c.full;
    gbox_pce_n[3] = 0;
    for (int k = 1; k <= gtot; ++k) gpiece[k].box = 0;
    for (int k = 1; k <= c.n; ++k) file(k, 3);
    gbox = 3;
    box_display();
    for (int s = 1; s <= c.n; ++s) {
      EXPECT_EQ(gbox_pce[3][s].x, 105 + (s - 1) * c.step) << c.n << " slot " << s;
      EXPECT_EQ(gbox_pce[3][s].y, 40);
    }
    sound();
  }
}

TEST_F(BoxTest, BoxIncAndDecWrapAndDropGroupedPiecesOfTheNewBox) {
  struct {
    int from;
    void (*op)();
    int to;
  } cases[] = {{1, box_inc, 2}, {4, box_inc, 5}, {5, box_inc, 1},
               {5, box_dec, 4}, {2, box_dec, 1}, {1, box_dec, 5}};
  start(4, 4);
  for (const auto& c : cases) {
    gbox = c.from;
    c.op();
    EXPECT_EQ(gbox, c.to) << c.from;
  }
  // Box 2 lists 4, 9, 7 (as numbers; which pieces hardly matters); 9 and 7 have
  // joined since. Making box 2 current keeps piece 4 only, and 9 and 7 keep their box.
  start(4, 4);
  for (int k : {4, 9, 7}) file(k, 2);
  gpiece[9].gp = gpiece[7].gp = 3;
  gp_curr = 3;
  sound();
  gbox = 1;
  box_inc();
  EXPECT_EQ(gbox_pce_n[2], 1);
  EXPECT_EQ(gbox_pce[2][1].n, 4);
  EXPECT_EQ(gpiece[9].box, 2);
  EXPECT_EQ(gpiece[7].box, 2);
  sound();
}

// Pieces of a 5 x 6 jigsaw in every class: edge pieces (one of them grouped with an
// interior piece), grouped interior pieces, pieces in boxes 1 and 2, orphans.
class ClassesTest : public BoxTest {
 protected:
  int edge_single = 2, edge_grouped = 3, with_edge = 9;  // 9 is interior, joined to 3
  int grouped = 14, grouped2 = 15, in1 = 20, in2 = 21, orphan1 = 22, orphan2 = 23;

  void SetUp() override {
    BoxTest::SetUp();
    start(5, 6);
    gpiece[edge_grouped].gp = gpiece[with_edge].gp = 4;
    gpiece[with_edge].edge = 1;  // joins spread the flag
    gpiece[grouped].gp = gpiece[grouped2].gp = 5;
    gp_curr = 5;
    file(in1, 1);
    file(in2, 2);
  }

  std::vector<int> shown() {
    std::vector<int> v;
    for (int k : {edge_single, edge_grouped, with_edge, grouped, in1, in2, orphan1})
      v.push_back(gpiece[k].visible);
    return v;
  }
};

TEST_F(ClassesTest, EachCommandShowsOrHidesItsOwnClassAndRemembersItsSwitch) {
  using V = std::vector<int>;
  // Shown after each step, for: edge single, edge grouped, its interior partner,
  // grouped interior, box 1, box 2, orphan.
  struct {
    const char* name;
    std::function<void()> step;
    V after;
  } steps[] = {
      {"zap", zap, V{0, 0, 0, 0, 0, 0, 0}},
      {"edge shows", edge, V{1, 1, 1, 0, 0, 0, 0}},
      {"box 2", [] { gbox_vis[2] = 1; boxes_visible(); }, V{1, 1, 1, 0, 0, 1, 0}},
      {"orphans", [] { gorphan_vis = 1; orphan(); }, V{1, 1, 1, 0, 0, 1, 1}},
      {"groups", [] { group_vis = 1; groups_vis(); }, V{1, 1, 1, 1, 0, 1, 1}},
      {"edge hides", edge, V{0, 0, 0, 1, 0, 1, 1}},
      {"box 1, box 2 off", [] { gbox_vis[1] = 1; gbox_vis[2] = 0; boxes_visible(); },
       V{0, 0, 0, 1, 1, 0, 1}},
      {"groups off", [] { group_vis = 0; groups_vis(); }, V{0, 0, 0, 0, 1, 0, 1}},
      {"all", all, V{1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& s : steps) {
    s.step();
    EXPECT_EQ(shown(), s.after) << s.name;
    sound();
  }
  EXPECT_EQ(gbox_vis[1] + gbox_vis[2] + group_vis + gorphan_vis, 4);
  zap();
  EXPECT_EQ(gbox_vis[1] + gbox_vis[2] + gbox_vis[5] + group_vis + gorphan_vis, 0);
  // The edge command reads piece 1 alone: with it hidden, every edge piece shows.
  all();
  gpiece[1].visible = gpiece[2].visible = 0;
  edge();
  EXPECT_EQ(shown()[0], 1);
  // The carried piece is never hidden by the box switches.
  gmov = in1;
  gbox_vis[1] = 0;
  boxes_visible();
  EXPECT_EQ(gpiece[in1].visible, 1);
  // Grouped pieces with a stale box are not the box's to show or hide.
  gpiece[grouped].box = 1;
  gpiece[grouped].visible = 1;
  gbox_vis[1] = 0;
  boxes_visible();
  box_visible();
  EXPECT_EQ(gpiece[grouped].visible, 1);
}

TEST_F(ClassesTest, BoxVisibleShowsOnlyTheCurrentBoxsSinglePieces) {
  zap();
  gbox = 2;
  box_visible();
  EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(gbox_vis[2], 1);
  EXPECT_EQ(gbox_vis[1], 0);
}

TEST_F(BoxTest, BoxesInitRebuildsListsAndSwitchesFromThePieces) {
  start(5, 6);
  gpiece[9].box = 3;
  gpiece[8].box = 3;
  gpiece[8].visible = 0;
  gpiece[16].box = 4;  // box 4: its only piece hidden
  gpiece[16].visible = 0;
  gpiece[15].box = 3;  // grouped: never listed
  gpiece[15].gp = 1;
  gpiece[20].box = 9;  // no such box: the piece comes back as an orphan
  gp_curr = 1;
  for (int b = 1; b <= 5; ++b) gbox_vis[b] = 1;
  boxes_init();
  EXPECT_EQ(gbox_pce_n[3], 2);
  EXPECT_EQ(gbox_pce[3][1].n, 8);
  EXPECT_EQ(gbox_pce[3][2].n, 9);
  EXPECT_EQ(gbox_vis[3], 1);
  EXPECT_EQ(gbox_vis[4], 0);
  EXPECT_EQ(gbox_vis[5], 0);
  EXPECT_EQ(gpiece[20].box, 0);
  EXPECT_EQ(ord(20), 1);
  sound();
}

TEST_F(BoxTest, OrdInitLaysOutRowsAndStacksWhatDoesNotFit) {
  // 15 x 20 pieces of 60: 234 interior pieces, more than either area holds (117 and
  // 176).
  start(15, 20, 60);
  for (int full : {0, 1}) {
    gfull_screen = full;
    const int W = full ? 1024 : 800, H = full ? 768 : 600;
    ord_init();
    ASSERT_EQ(gord_pce_n, 13 * 18);
    int stacked = 0, last_row = 0;
    for (int j = 1; j <= gord_pce_n; ++j) {
      const pce_type& e = gord_pce[j];
      if (e.x == W - 29 && e.y == H - 29) {
        ++stacked;
        continue;
      }
      EXPECT_EQ((e.y - 106) % 58, 0);
      EXPECT_LE(e.x, W - 10);
      last_row = std::max(last_row, e.y);
    }
    EXPECT_EQ(gord_k, stacked) << full;
    EXPECT_EQ(stacked, 234 - (full ? 176 : 117));
    EXPECT_EQ(last_row, full ? 686 : 570);
    sound();
  }
  // No loose piece: an empty area and no count.
  start(2, 2);
  gord_k = 5;
  ord_init();
  EXPECT_EQ(gord_pce_n, 0);
  EXPECT_EQ(gord_k, 0);
}

TEST_F(BoxTest, RearrangeShufflesOnlyEntriesOneToN) {
  std::vector<int> one = {7, 8};
  rearrange(one, 1);
  EXPECT_EQ(one, (std::vector<int>{7, 8}));
  std::vector<int> list;
  for (int i = 0; i <= 20; ++i) list.push_back(i);
  rearrange(list, 0);
  EXPECT_EQ(list[0], 0);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(sorted[i], i);
  // Every place 1..n takes part: over many shuffles of three, each place sees each
  // value, and place 0 never moves.
  std::set<int> seen[4];
  for (int run = 0; run < 60; ++run) {
    std::vector<int> three = {0, 1, 2, 3};
    rearrange(three, 3);
    for (int i = 0; i <= 3; ++i) seen[i].insert(three[i]);
  }
  EXPECT_EQ(seen[0], std::set<int>{0});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(seen[i], (std::set<int>{1, 2, 3})) << i;
  // A count past the end of the list is held to the list.
  std::vector<int> shortl = {0, 1, 2};
  rearrange(shortl, 50);
  EXPECT_EQ(shortl[0], 0);
}

TEST_F(BoxTest, TidyPlacesTheVisibleSinglePiecesInTheRegionOfThePoint) {
  struct {
    int px, py;
    int x, y;  // where the first piece of the walk goes
    bool moves;
  } cases[] = {
      {200, 150, 229, 179, true},   // (W/4, H/4): centre
      {400, 300, 229, 179, true},   // centre
      {10, 150, 29, 29, true},      // (10, H/4): top
      {400, 0, 29, 29, true},       // top
      {400, 500, 29, 571, true},    // bottom, from the bottom up
      {10, 300, 29, 29, true},      // (10, H/2): left, columns
      {700, 300, 771, 29, true},    // right, columns
      {-5, 300, 0, 0, false},       // off the screen: nothing at all
      {400, 601, 0, 0, false},
  };
  start(3, 4, 40);
  for (const auto& c : cases) {
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].x = 1000 + k;
      gpiece[k].y = 1000;
    }
    gtidy = tidy_type{4, 1, 1};
    gmx = c.px;
    gmy = c.py;
    tidy();
    int at = 0;
    for (int k = 1; k <= gtot; ++k)
      if (gpiece[k].x == c.x && gpiece[k].y == c.y) ++at;
    if (c.moves) {
      EXPECT_EQ(at, 1) << c.px << "," << c.py;
      EXPECT_EQ(gtidy.k, 0) << "all twelve fit";
    } else {
      EXPECT_EQ(gpiece[1].x, 1001);
      EXPECT_EQ(gtidy.k, 4) << "the counter stays";
    }
  }
}

TEST_F(BoxTest, TidyStacksWhatTheCentreCannotHoldAndCountsIt) {
  // 40 wide pieces: a centre row (x 200..600) takes x = 229, 271, ..., 565 (9 pieces,
  // the next would pass 590); rows at 179, 237, 295, 353, 411 (below 450 - 58 = 392
  // a new row starts): 5 rows of 9 = 45 placed, the rest on the overflow point.
  start(10, 10, 40);
  gmx = 400;
  gmy = 300;
  gpiece[5].visible = 0;  // hidden pieces stay where they are
  gpiece[6].gp = gpiece[7].gp = 1;  // and so do grouped ones
  gp_curr = 1;
  gpiece[5].x = gpiece[6].x = 9;
  tidy();
  EXPECT_EQ(gpiece[5].x, 9);
  EXPECT_EQ(gpiece[6].x, 9);
  const int n = 100 - 3;
  EXPECT_EQ(gtidy.k, n - 45);
  // The overflow point lies 10 right of and below the last placed piece: (575, 421).
  EXPECT_EQ(gtidy.x, 575);
  EXPECT_EQ(gtidy.y, 421);
  int on_stack = 0;
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].x == 575 && gpiece[k].y == 421) ++on_stack;
  EXPECT_EQ(on_stack, n - 45);
  // No visible single piece: the counter goes, nothing moves.
  zap();
  gpiece[1].x = 77;
  tidy();
  EXPECT_EQ(gtidy.k, 0);
  EXPECT_EQ(gpiece[1].x, 77);
}

TEST_F(BoxTest, JustPushesEdgePiecesToTheirSides) {
  struct {
    int rows, cols;
  } shapes[] = {{3, 4}, {1, 5}, {5, 1}, {1, 1}, {4, 4}};
  for (int full : {0, 1}) {
    for (const auto& sh : shapes) {
      start(sh.rows, sh.cols);
      gfull_screen = full;
      const int W = full ? 1024 : 800, H = full ? 768 : 600;
      for (int k = 1; k <= gtot; ++k) {
        gpiece[k].x = 500 + k;
        gpiece[k].y = 400 + k;
      }
      gpiece[2].a = 1;  // pieces 1 and 2 are not in their right relation
      just();
      auto from_side = [](int v) { return v % 29 == 0 && v / 29 >= 2 && v / 29 <= 5; };
      for (int r = 1; r <= sh.rows; ++r)
        for (int c = 1; c <= sh.cols; ++c) {
          const int k = (r - 1) * sh.cols + c;
          const piece_type& p = gpiece[k];
          const bool right = c == sh.cols, left = c == 1 && !right;
          const bool bottom = r == sh.rows && !(r == 1 && sh.rows > 1);
          const bool top = r == 1 && !bottom;
          if (right) EXPECT_TRUE(from_side(W - p.x)) << k << " x " << p.x;
          else if (left) EXPECT_TRUE(from_side(p.x)) << k;
          else EXPECT_EQ(p.x, 500 + k) << k;
          if (bottom) EXPECT_TRUE(from_side(H - p.y)) << k << " y " << p.y;
          else if (top) EXPECT_TRUE(from_side(p.y)) << k;
          else EXPECT_EQ(p.y, 400 + k) << k;
        }
    }
  }
  // Pieces 1 and 2 at their right relation: the frame is begun and nothing moves.
  start(3, 4);
  for (int k = 1; k <= gtot; ++k) gpiece[k].x += 300;
  gpiece[7].x = 5;
  just();
  EXPECT_EQ(gpiece[7].x, 5);
  EXPECT_EQ(gpiece[4].x, gpiece[4].x0 + 300);
}

TEST_F(BoxTest, VeryRestartsWithTenPiecesInAColumnAndTheRestAssembled) {
  for (int pieces : {20, 10, 3}) {
    start(pieces / 5 ? pieces / 5 : 1, pieces / 5 ? 5 : pieces);
    gname = "j";
    gfull_screen = 0;
    file(7 < gtot ? 7 : 1, 2);
    gnew_page = 3;
    very();
    EXPECT_EQ(gfull_screen, 1);
    EXPECT_EQ(gnew_page, 1);
    EXPECT_EQ(display_width(), 1024);
    EXPECT_EQ(gpiece[1].x, 850);
    EXPECT_EQ(gpiece[1].y, 30);
    std::set<int> column_y;
    int assembled = 0;
    for (int k = 1; k <= gtot; ++k) {
      const piece_type& p = gpiece[k];
      EXPECT_EQ(p.a, 0);
      EXPECT_EQ(p.box, 0);
      if (p.x == 850 && p.gp == 0) {
        column_y.insert(p.y);
      } else {
        EXPECT_EQ(p.gp, 1);
        EXPECT_EQ(p.x, p.x0);
        EXPECT_EQ(p.y, p.y0);
        ++assembled;
      }
    }
    const int column = std::min(pieces, 10);
    EXPECT_EQ(static_cast<int>(column_y.size()), column) << pieces;
    EXPECT_EQ(*column_y.rbegin(), 30 + 75 * (column - 1));
    EXPECT_EQ(assembled, pieces - column);
    EXPECT_EQ(gp_curr, 1);
    for (int b = 1; b <= 5; ++b) EXPECT_EQ(gbox_pce_n[b], 0);
    sound();
  }
}

TEST_F(BoxTest, ColourMatchFilesTheOrphansWithinTwentyNineOnEveryChannel) {
  start(5, 6);
  gstate = game_state::box;
  ord_init();
  // Nothing in the box: nothing happens.
  colour_match();
  EXPECT_EQ(gbox_pce_n[1], 0);
  const int first = gord_pce[1].n;
  box_display();
  ASSERT_EQ(click_on(gord_pce[1]), 1);
  gpiece[first].r = 100;
  gpiece[first].g = 100;
  gpiece[first].b = 100;
  struct {
    int dr, dg, db;
    bool match;
  } cases[] = {{29, 29, 29, true}, {-29, 0, 0, true},  {0, 0, -29, true}, {30, 0, 0, false},
               {0, -30, 0, false}, {0, 0, 30, false}, {29, 29, 30, false}};
  std::vector<int> others;
  for (int k = 1; k <= gtot; ++k)
    if (ord(k)) others.push_back(k);
  ASSERT_GE(others.size(), std::size(cases));
  for (int k : others) gpiece[k].r = 250;  // no match unless a case says so
  for (size_t i = 0; i < std::size(cases); ++i) {
    piece_type& p = gpiece[others[i]];
    p.r = 100 + cases[i].dr;
    p.g = 100 + cases[i].dg;
    p.b = 100 + cases[i].db;
    p.visible = 0;
  }
  colour_match();
  sound();
  EXPECT_EQ(gbox_pce_n[1], 4);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const piece_type& p = gpiece[others[i]];
    EXPECT_EQ(p.box, cases[i].match ? 1 : 0) << i;
    EXPECT_EQ(p.visible, cases[i].match ? 1 : 0) << i;
  }
  // The area is laid out afresh with the rest.
  EXPECT_EQ(gord_pce_n, 12 - 4);
  for (int j = 1; j <= gord_pce_n; ++j) EXPECT_NE(gord_pce[j].n, 0);
}

TEST_F(BoxTest, ClearBoxEmptiesTheCurrentBoxAndOffersItsPiecesAgain) {
  start(5, 6);
  file(8, 2);
  file(9, 2);
  file(10, 3);
  gpiece[9].visible = 0;
  gpiece[14].box = 2;  // grouped, with a stale box
  gpiece[14].gp = 1;
  gp_curr = 1;
  gbox = 2;
  ord_init();
  EXPECT_EQ(gord_pce_n, 12 - 4);
  clear_box();
  EXPECT_EQ(gbox_pce_n[2], 0);
  EXPECT_EQ(gbox_pce[2][1].n, 0);
  EXPECT_EQ(gpiece[8].box, 0);
  EXPECT_EQ(gpiece[14].box, 0);
  EXPECT_EQ(gpiece[9].visible, 0) << "visibility is left alone";
  EXPECT_EQ(gpiece[10].box, 3);
  EXPECT_EQ(gord_pce_n, 12 - 2);
  sound();
  // An empty box still lays the area out afresh.
  gord_pce[1].n = 0;
  clear_box();
  EXPECT_NE(gord_pce[1].n, 0);
}

TEST_F(BoxTest, MovePutsPieceOneAndItsGroupHomeUpright) {
  start(3, 3);
  gpiece[1].x = gpiece[1].y = 500;
  gpiece[1].a = 2;
  gpiece[2].x = 7;
  move();
  EXPECT_EQ(gpiece[1].x, gpiece[1].x0);
  EXPECT_EQ(gpiece[1].a, 0);
  EXPECT_EQ(gpiece[2].x, 7) << "a single piece 1 moves alone";
  for (int k : {1, 2, 5}) {
    gpiece[k].gp = 2;
    gpiece[k].a = 3;
    gpiece[k].x = 600 + k;
  }
  gp_curr = 2;
  move();
  for (int k : {1, 2, 5}) {
    EXPECT_EQ(gpiece[k].x, gpiece[k].x0) << k;
    EXPECT_EQ(gpiece[k].y, gpiece[k].y0) << k;
    EXPECT_EQ(gpiece[k].a, 0) << k;
  }
}

// Piece states a resumed save or a script can hand over: every operation stays inside
// its tables, and the lists come out sound once the box screen is entered.
TEST_F(BoxTest, AnyHandedStateStaysInsideTheTablesAndComesOutSound) {
  struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"box above 5", [] { gpiece[8].box = 7; }},
      {"negative box", [] { gpiece[8].box = -3; }},
      {"current box 0", [] { gbox = 0; }},
      {"current box 9", [] { gbox = 9; }},
      {"count too large", [] { gbox_pce_n[1] = 500; }},
      {"negative count", [] { gbox_pce_n[2] = -4; }},
      {"area count too large", [] { gord_pce_n = 900; }},
      {"list names no piece",
       [] {
         gbox_pce_n[1] = 2;
         gbox_pce[1][1].n = 0;
         gbox_pce[1][2].n = 999;
       }},
      {"list names a grouped piece",
       [] {
         file(8, 1);
         gpiece[8].gp = 1;
         gp_curr = 1;
       }},
      {"listed twice",
       [] {
         file(8, 1);
         gbox_pce[1][++gbox_pce_n[1]].n = 8;
         gbox_pce[2][++gbox_pce_n[2]].n = 8;
       }},
      {"box set, not listed", [] { gpiece[9].box = 1; }},
      {"listed, box not set", [] { gbox_pce[1][++gbox_pce_n[1]].n = 9; }},
      {"all hidden", zap},
      {"every piece in box 1",
       [] {
         for (int k = 1; k <= gtot; ++k) file(k, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(5, 6);
    c.spoil();
    for (int full : {0, 1}) {
      gfull_screen = full;
      box_display();
      for (int x = 5; x < 1024; x += 41) {
        point_at(x, 40);
        box_which();
        point_at(x, 130);
        box_which();
      }
      box_remove_gps();
      colour_match();
      boxes_visible();
      box_visible();
      box_inc();
      box_dec();
    }
    ord_init();
    sound();
    box_display();
    point_at(29, 106);
    box_which();
    sound();
    clear_box();
    sound();
  }
}

TEST_F(BoxTest, ThreeHundredPiecesInOneBoxAllComeOutAgain) {
  start(15, 20, 20);
  for (int k = 1; k <= gtot; ++k) file(k, 4);
  gbox = 4;
  ord_init();
  sound();
  box_display();
  EXPECT_EQ(gbox_pce[4][300].x, 105 + 299 * ((800 - 111) / 300));
  // Clicking at the first slot takes one piece out each time, until none is left.
  int taken = 0;
  while (gbox_pce_n[4] > 0 && taken < 400) {
    box_display();
    point_at(gbox_pce[4][1].x, 40);
    if (box_which() != 1) break;
    ++taken;
  }
  EXPECT_EQ(taken, 300);
  EXPECT_EQ(gord_pce_n, 300);
  sound();
  for (int k = 1; k <= gtot; ++k) EXPECT_EQ(gpiece[k].box, 0);
}

// The table's rules, one broken at a time on a 2 x 3 jigsaw whose pieces 1 and 2 form a
// group turned once: each case names the rule its sentence must mention.
TEST_F(BoxTest, TableFaultNamesEachBrokenRule) {
  struct case_type {
    const char* what;
    std::function<void()> breaks;
    const char* says;  // "" when the table still keeps its rules
  };
  const std::vector<case_type> cases = {
      {"nothing broken", [] {}, ""},
      {"a piece drawn twice", [] { gz[3] = gz[4]; }, "gz[4] = 4"},
      {"a drawing order entry past the pieces", [] { gz[6] = 7; }, "gz[6] = 7"},
      {"a turn of 4", [] { gpiece[5].a = 4; }, "piece 5 turned 4"},
      {"a negative turn", [] { gpiece[5].a = -1; }, "piece 5 turned -1"},
      {"a group of one", [] { gpiece[3].gp = 2; }, "group 2 of one piece"},
      {"a member off by a pixel", [] { gpiece[2].x += 1; }, "piece 2 out of place in group 1"},
      {"a member turned apart", [] { gpiece[2].a = 2; }, "piece 2 out of place in group 1"},
      {"a member at its upright offset", [] {
         gpiece[2].x = gpiece[1].x + gpiece[2].x0 - gpiece[1].x0;
         gpiece[2].y = gpiece[1].y + gpiece[2].y0 - gpiece[1].y0;
       }, "piece 2 out of place in group 1"},
      {"a box list naming the wrong piece", [] { file(4, 3), gpiece[4].box = 2; }, "box 3"},
  };
  for (const case_type& c : cases) {
    start(2, 3);
    // Pieces 1 and 2 joined and turned a quarter together about piece 1.
    gp_curr = 1;
    gpiece[1].gp = gpiece[2].gp = 1;
    gpiece[1].a = gpiece[2].a = 1;
    int tx, ty;
    turn_offset(1, gpiece[2].x0 - gpiece[1].x0, gpiece[2].y0 - gpiece[1].y0, tx, ty);
    gpiece[2].x = gpiece[1].x + tx;
    gpiece[2].y = gpiece[1].y + ty;
    for (int i = 1; i <= gtot; ++i) gz[i] = i;
    c.breaks();
    const std::string fault = table_fault();
    if (*c.says == 0) {
      EXPECT_EQ(fault, "") << c.what;
    } else {
      EXPECT_NE(fault.find(c.says), std::string::npos) << c.what << ": " << fault;
    }
  }
}

// A group `just` pulled out of shape is allowed where the caller says so, and reported
// back; any other broken group still is a fault.
TEST_F(BoxTest, TableFaultAllowsTheGroupsThatJustLoosened) {
  start(2, 3);
  gp_curr = 2;
  gpiece[1].gp = gpiece[2].gp = 1;
  gpiece[4].gp = gpiece[5].gp = 2;
  gpiece[2].x += 30;  // group 1 pulled apart
  for (int i = 1; i <= gtot; ++i) gz[i] = i;
  EXPECT_NE(table_fault(), "");
  loosened_groups known{false, {1}, {}};
  EXPECT_EQ(table_fault(&known), "");
  EXPECT_EQ(known.found, std::set<int>{1});
  loosened_groups other{false, {2}, {}};
  EXPECT_NE(table_fault(&other).find("group 1"), std::string::npos);
  loosened_groups any{true, {}, {}};
  EXPECT_EQ(table_fault(&any), "");
  EXPECT_EQ(any.found, std::set<int>{1});
}

// What the test tools check beyond table_fault, on a 2 x 3 jigsaw lying solved with
// pieces 1 and 2 joined: every piece shown or hidden, and no group above the counter
// except, in play, the whole jigsaw as one group (solve() leaves the counter alone).
TEST_F(BoxTest, TableCheckAddsShownOrHiddenAndTheGroupCounter) {
  struct case_type {
    const char* what;
    std::function<void()> breaks;
    const char* in_play;  // what table_check says in play, "" when the rules hold
    const char* resumed;  // and right after a save was resumed
  };
  const std::vector<case_type> cases = {
      {"nothing broken", [] {}, "", ""},
      {"a table_fault rule broken", [] { gz[3] = gz[4]; }, "gz[4] = 4", "gz[4] = 4"},
      {"a piece neither shown nor hidden", [] { gpiece[3].visible = 2; }, "piece 3 visible 2",
       "piece 3 visible 2"},
      {"a group above the counter", [] { gp_curr = 0; }, "group 1 above the group counter 0",
       "group 1 above the group counter 0"},
      {"the whole jigsaw one group, the counter left at 0",
       [] {
         for (int k = 1; k <= gtot; ++k) gpiece[k].gp = 1;
         gp_curr = 0;
       },
       "", "group 1 above the group counter 0"},
  };
  for (const case_type& c : cases) {
    for (const bool resumed : {false, true}) {
      start(2, 3);
      gp_curr = 1;
      gpiece[1].gp = gpiece[2].gp = 1;
      for (int i = 1; i <= gtot; ++i) gz[i] = i;
      c.breaks();
      const std::string says = resumed ? c.resumed : c.in_play;
      const std::string fault = table_check(nullptr, resumed);
      if (says.empty()) {
        EXPECT_EQ(fault, "") << c.what << (resumed ? ", resumed" : "");
      } else {
        EXPECT_NE(fault.find(says), std::string::npos)
            << c.what << (resumed ? ", resumed" : "") << ": " << fault;
      }
    }
  }
}

}  // namespace
