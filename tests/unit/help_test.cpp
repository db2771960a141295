// The help overlay's rows: every row of every screen's help clicked where the rows are
// laid out, in both screen sizes, and what each command leaves behind.
#include <functional>
#include <string>

#include "boxes/boxes.h"
#include "game_fixture.h"
#include "library/library.h"
#include "platform/headless.h"

using namespace qv;

namespace {

// The layout of each screen's help, as the rows are placed on the picture.
struct layout_type {
  const char* screen;
  const char* file;
  const char* letters;
  int first_top;
  int in_col1;
};

const layout_type k_layouts[] = {
    {"jigsaw", "images/help0.png", "ABCDEFGHIJKLMNO=PQRSTUVWZ123459<> -", 12, 18},
    {"box", "images/help1.png", "BDFHIKLMNPQSZ0123459<>-", 14, 12},
    {"load1", "images/help2.png", "DFHKNQS-", 16, 4},
    {"new1", "images/help3.png", "DFHKLQS-", 16, 4},
    {"delete1", "images/help4.png", "ADFHKLNQSU-", 16, 6},
};

struct row_spot_type {
  int left, top;
};

}  // namespace

class HelpTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    make_jigsaw("help_grid", 3, 4);
    load_solved("help_grid");
    // One saved jigsaw, so the saved browser has something to show and stays open.
    write_png(gsave_dir + "help_grid.png", 264, 198, 10, 20, 30);
    // Scattered a little, so that nothing counts as finished.
    for (int k = 1; k <= gtot; ++k) gpiece[k].x += 13 * k;
    gfinale = 0;
    gmouse_visible = 1;
    gstart = 0;
  }

  static void drain() {
    for (int guard = 1000; headless_queue_size() > 0 && !gended && --guard > 0;)
      main_loop_pass();
    if (!gended) main_loop_pass();
  }
  static void click(int x, int y) {
    headless_push_motion(x, y);
    headless_push({ev_kind::mouse_down, 0, 1});
    drain();
  }
  static void move_to(int x, int y) {
    headless_push_motion(x, y);
    drain();
  }
  static void key(int code) {
    headless_push({ev_kind::key_down, code, 0});
    headless_push({ev_kind::key_up, code, 0});
    drain();
  }
  // The key a row stands for, pressed: "<" and ">" are Control+Z and Control+Y.
  static void row_key(char letter) {
    if (letter != '<' && letter != '>') return key(letter == '=' ? int{key_equals} : letter);
    headless_push({ev_kind::key_down, key_lcontrol, 0});
    key(letter == '<' ? 'Z' : 'Y');
    headless_push({ev_kind::key_up, key_lcontrol, 0});
    drain();
  }
  static void size(int large) {
    gfull_screen = large;
    gwindow = 1;
    screen_set();
  }

  // Row i (from 1) of a screen's help, on the screen of the current size: the picture
  // is centred and the rows stand in two columns from its top-left corner.
  static row_spot_type row_spot(const layout_type& l, int i) {
    pixmap_type pm;
    EXPECT_TRUE(pixmap_load(std::string(QV_DATA_DIR) + "/" + l.file, pm));
    const int hx = (screen_w() - pm.w) / 2;
    const int hy = (screen_h() - pm.h) / 2;
    if (i <= l.in_col1) return {hx + 15, hy + l.first_top + 29 * (i - 1)};
    return {hx + 327, hy + l.first_top + 29 * (i - l.in_col1 - 1)};
  }

  // The screen as each case starts it: every switch on, nothing carried, no pop-up,
  // piece 2 hidden, a built library list on page 3, then the help opened with H.
  static void open_over(const std::string& screen) {
    gpop = "";
    gstate = named(screen);
    gmessage = "";
    gswatch_visible = 0;
    gpic_visible = 0;
    group_vis = gorphan_vis = 1;
    for (int b = 1; b <= 5; ++b) gbox_vis[b] = 1;
    gbox = 1;
    gpiece[2].visible = 0;
    gnew_page = 3;
    gload_page = 0;
    gunrotate_state = 0;
    gshow_time = 1;
    key('H');
    ASSERT_EQ(gstate, game_state::help);
    ASSERT_EQ(gstate1, named(screen));
  }

  static bool stays() { return gstate == game_state::help; }
  static bool pop_shown(const char* name) { return gpop == name && gmov == 0 && stays(); }

  using check_fn = std::function<bool(int large)>;
  struct case_type {
    char letter;
    check_fn check;
  };

  // Clicks every row of the screen's help in both sizes and checks each command.
  void click_every_row(const layout_type& l, const std::vector<case_type>& cases) {
    ASSERT_EQ(cases.size(), std::string(l.letters).size()) << l.screen;
    for (int large = 0; large <= 1; ++large) {
      for (size_t c = 0; c < cases.size(); ++c) {
        const int i = static_cast<int>(c) + 1;
        ASSERT_EQ(l.letters[c], cases[c].letter) << l.screen << " row " << i;
        size(large);
        open_over(l.screen);
        const row_spot_type r = row_spot(l, i);
        click(r.left + 151, r.top + 14);
        EXPECT_TRUE(cases[c].check(large))
            << l.screen << " row " << i << " (" << cases[c].letter << ") in size " << large
            << ": state " << gstate << ", pop-up '" << gpop << "'";
        EXPECT_EQ(gleft_click, 0) << l.screen << " row " << i << ": the click was taken";
      }
    }
    size(0);
  }

  static check_fn state_is(const char* s) {
    return [s](int) { return gstate == named(s); };
  }
  static check_fn pop_is(const char* s) {
    return [s](int) { return pop_shown(s); };
  }
  // The other size, browser pages back to the first, still in help.
  static bool size_switched(int large) {
    // The saved browser builds its list as the help draws it; the other lists stay unbuilt.
    return gfull_screen == 1 - large && screen_w() == (large ? 800 : 1024) && gnew_page == 1 &&
           gload_page == (gstate1 == game_state::load1 ? 1 : 0) && stays();
  }
  static check_fn table_box_toggled(int b) {
    return [b](int) { return gbox_vis[b] == 0 && gbox_vis[b % 5 + 1] == 1 && stays(); };
  }
  static check_fn box_opened(int b) {
    return [b](int) { return gbox == b && gstate == game_state::box; };
  }
};

TEST_F(HelpTest, EveryRowOfTheTableHelpRunsItsCommand) {
  const std::vector<case_type> cases = {
      {'A', [](int) { return gpiece[2].visible == 1 && group_vis == 1 && stays(); }},
      {'B', state_is("box")},
      {'C', [](int) { return gswatch_visible == 1 && stays(); }},
      {'D', pop_is("D")},
      {'E', [](int) { return stays(); }},
      {'F', size_switched},
      {'G', [](int) { return group_vis == 0 && stays(); }},
      {'H', state_is("jigsaw")},
      {'I', state_is("prefer")},
      {'J', state_is("jigsaw")},
      {'K', state_is("delete1")},
      {'L', state_is("load1")},
      {'M', [](int) { return stays(); }},
      {'N', state_is("new1")},
      {'O', [](int) { return gorphan_vis == 0 && stays(); }},
      {'=', pop_is("=")},
      {'P', [](int) { return gpic_visible == 1 && stays(); }},
      {'Q', pop_is("Q")},
      {'R', pop_is("R")},
      {'S', state_is("jigsaw")},
      {'T', [](int) { return stays(); }},
      {'U', [](int) { return gstate == game_state::unrotate && gunrotate_state >= 1; }},
      {'V', [](int) { return stays(); }},
      {'W', [](int large) { return gwindow == 0 && screen_w() == (large ? 1024 : 800) && stays(); }},
      {'Z', [](int) { return stays(); }},
      {'1', table_box_toggled(1)},
      {'2', table_box_toggled(2)},
      {'3', table_box_toggled(3)},
      {'4', table_box_toggled(4)},
      {'5', table_box_toggled(5)},
      {'9', [](int) { return gshow_time == 0 && stays(); }},
      // The row takes a step back, or says there is none; the help stays.
      {'<', [](int) { return (redo_count() > 0 || gmessage == "Nothing to undo") && stays(); }},
      {'>', [](int) { return gmessage == "Nothing to redo" && stays(); }},
      // The magnifier is held, not typed: its row is for reading, a click on it is idle.
      {' ', [](int) { return glens == 0 && stays(); }},
      {'-', pop_is("X")},
  };
  click_every_row(k_layouts[0], cases);
}

TEST_F(HelpTest, EveryRowOfTheBoxHelpRunsItsCommand) {
  const std::vector<case_type> cases = {
      {'B', state_is("box")},
      {'D', pop_is("D")},
      {'F', size_switched},
      {'H', state_is("box")},
      {'I', state_is("prefer")},
      {'K', state_is("delete1")},
      {'L', state_is("load1")},
      {'M', [](int) { return stays(); }},
      {'N', state_is("new1")},
      {'P', [](int) { return gpic_visible == 1 && stays(); }},
      {'Q', pop_is("Q")},
      {'S', state_is("box")},
      {'Z', state_is("jigsaw")},
      {'0', [](int) { return stays(); }},
      {'1', box_opened(1)},
      {'2', box_opened(2)},
      {'3', box_opened(3)},
      {'4', box_opened(4)},
      {'5', box_opened(5)},
      {'9', [](int) { return gshow_time == 0 && stays(); }},
      {'<', [](int) { return (redo_count() > 0 || gmessage == "Nothing to undo") && stays(); }},
      {'>', [](int) { return gmessage == "Nothing to redo" && stays(); }},
      {'-', state_is("jigsaw")},
  };
  click_every_row(k_layouts[1], cases);
}

TEST_F(HelpTest, EveryRowOfTheBrowserHelpsRunsItsCommand) {
  const std::vector<case_type> saved = {
      {'D', pop_is("D")},         {'F', size_switched},       {'H', state_is("load1")},
      {'K', state_is("delete1")}, {'N', state_is("new1")},    {'Q', pop_is("Q")},
      {'S', [](int) { return stays(); }}, {'-', state_is("jigsaw")},
  };
  click_every_row(k_layouts[2], saved);
  const std::vector<case_type> library = {
      {'D', pop_is("D")},         {'F', size_switched},       {'H', state_is("new1")},
      {'K', state_is("delete1")}, {'L', state_is("load1")},   {'Q', pop_is("Q")},
      {'S', [](int) { return stays(); }}, {'-', state_is("jigsaw")},
  };
  click_every_row(k_layouts[3], library);
}

TEST_F(HelpTest, EveryRowOfTheDeleteHelpRunsItsCommand) {
  const std::vector<case_type> cases = {
      {'A', [](int) { return stays(); }},
      {'D', pop_is("D")},
      {'F', size_switched},
      {'H', state_is("delete1")},
      // The row kills the marked jigsaws, where the K key over this help only closes it.
      {'K', [](int) { return gstate != game_state::delete1; }},
      {'L', state_is("load1")},
      {'N', state_is("new1")},
      {'Q', pop_is("Q")},
      {'S', [](int) { return stays(); }},
      {'U', [](int) { return stays(); }},
      {'-', state_is("jigsaw")},
  };
  click_every_row(k_layouts[4], cases);
}

// The frame round the row under the pointer, read back from the screen.
static bool framed_green(int x, int y) {
  const pixmap_type pm = grab_pixmap(x, y, 1, 1);
  int r, g, b, a;
  pixmap_read(pm, 0, 0, r, g, b, a);
  return r == 0 && g == 255 && b == 0;
}

TEST_F(HelpTest, TheLineBetweenTwoRowsBelongsToTheUpperOne) {
  for (int large = 0; large <= 1; ++large) {
    size(large);
    open_over("jigsaw");
    const row_spot_type r3 = row_spot(k_layouts[0], 3), r4 = row_spot(k_layouts[0], 4);
    ASSERT_EQ(r3.top + 29, r4.top);
    move_to(r3.left + 100, r4.top);
    EXPECT_EQ(help_hotspot(), 3);
    EXPECT_TRUE(framed_green(r3.left - 4, r3.top - 4)) << "row 3 framed";
    EXPECT_FALSE(framed_green(r4.left - 4, r4.top + 29 + 4)) << "row 4 not framed";
    // One pixel lower is row 4.
    move_to(r3.left + 100, r4.top + 1);
    EXPECT_EQ(help_hotspot(), 4);
    // The right edge of a row is in it; the gap between the columns is in none.
    move_to(r3.left + 302, r3.top + 10);
    EXPECT_EQ(help_hotspot(), 3);
    move_to(r3.left + 303 + 5, r3.top + 10);
    EXPECT_EQ(help_hotspot(), 0);
    // A click on the line runs row 3 (the swatch), not row 4 (a pop-up).
    click(r3.left + 100, r4.top);
    EXPECT_EQ(gswatch_visible, 1);
    EXPECT_EQ(gpop, "");
    EXPECT_EQ(gstate, game_state::help);
  }
  size(0);
}

TEST_F(HelpTest, APopUpOverTheHelpTakesTheFrameAndTheClicks) {
  open_over("jigsaw");
  const row_spot_type r1 = row_spot(k_layouts[0], 1);
  key('Q');
  ASSERT_EQ(gpop, "Q");
  move_to(r1.left + 100, r1.top + 10);
  EXPECT_FALSE(framed_green(r1.left - 4, r1.top - 4)) << "no row is framed under a pop-up";
  // Row A lies outside the pop-up's picture: the click closes the pop-up, runs no row and
  // leaves the help open.
  gpiece[2].visible = 0;
  click(r1.left + 100, r1.top + 10);
  EXPECT_EQ(gpop, "");
  EXPECT_EQ(gpiece[2].visible, 0);
  EXPECT_EQ(gstate, game_state::help);
  // Without the pop-up the same click runs the row.
  click(r1.left + 100, r1.top + 10);
  EXPECT_EQ(gpiece[2].visible, 1);
}

TEST_F(HelpTest, AMissingHelpPictureGivesAPlainListWithTheSameRows) {
  // A data folder without the help pictures.
  const std::string installed = gdata;
  gdata = root + "/bare/";
  open_over("box");
  gdata = installed;
  ASSERT_NE(ghelp[1], nullptr);
  EXPECT_EQ(image_width(ghelp[1]), help_sheet_w);
  pixmap_type real;
  ASSERT_TRUE(pixmap_load(gdata + "images/help1.png", real));
  EXPECT_EQ(image_height(ghelp[1]), real.h) << "the plain list has the picture's size";
  // Its rows are where the picture's rows are, and they work.
  const row_spot_type r16 = row_spot(k_layouts[1], 16);
  move_to(r16.left + 10, r16.top + 10);
  EXPECT_TRUE(framed_green(r16.left - 4, r16.top - 4));
  click(r16.left + 10, r16.top + 10);
  EXPECT_EQ(gstate, game_state::box);
  EXPECT_EQ(gbox, 2);
  // The rows carry their words: the panel under row 1 is not plain.
  open_over("box");
  const row_spot_type r1 = row_spot(k_layouts[1], 1);
  const pixmap_type row = grab_pixmap(r1.left + 60, r1.top + 4, 200, 21);
  int dark = 0;
  for (int y = 0; y < row.h; ++y)
    for (int x = 0; x < row.w; ++x) {
      int r, g, b, a;
      pixmap_read(row, x, y, r, g, b, a);
      dark += r < 100 ? 1 : 0;
    }
  EXPECT_GT(dark, 20);
}

// A click the help did not take closes it; over the table or the box screen it goes on
// to that screen when it is outside the table's help picture. The table's picture is
// loaded for that test even when only another screen's help has been shown.
TEST_F(HelpTest, AClickOffTheRowsClosesTheHelpAndMayGoOn) {
  open_over("load1");
  EXPECT_EQ(ghelp[0], nullptr);
  // Over the browser, inside the table help's area but on no row of this help.
  const row_spot_type r8 = row_spot(k_layouts[2], 8);
  click(r8.left + 100, r8.top + 60);
  EXPECT_EQ(gstate, game_state::load1);
  EXPECT_NE(ghelp[0], nullptr);
  // Over the table, outside every help picture, on a piece: it is picked up.
  open_over("jigsaw");
  gpiece[3].visible = 1;
  gpiece[3].x = 20;
  gpiece[3].y = 580;
  move_to_top(3);
  click(20, 580);
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gmov, 3);
}

TEST_F(HelpTest, EachPictureIsLoadedOnFirstUseAndKept) {
  for (const image img : ghelp) EXPECT_EQ(img, nullptr);
  open_over("box");
  const image first = ghelp[1];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ghelp[2], nullptr);
  key('H');
  open_over("box");
  EXPECT_EQ(ghelp[1], first);
}

// What a row leaves behind, besides the state: the pieces, the boxes, the switches, the
// screen and the pop-up.
static std::vector<int> play_state() {
  std::vector<int> s;
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    s.insert(s.end(), {p.x, p.y, p.a, p.visible, p.gp, p.box});
  }
  for (int b = 1; b <= 5; ++b) s.insert(s.end(), {gbox_vis[b], gbox_pce_n[b]});
  s.insert(s.end(), {group_vis, gorphan_vis, gswatch_visible, gpic_visible, gbox, gfull_screen,
                     gwindow, gunrotate_state, gtidy.k, gmov, screen_w(), gshow_time, glens});
  for (char c : gpop) s.push_back(c);
  return s;
}

// Each row does what its key does on the screen below, whatever the command's own code
// does: the same start, the same random numbers, the same point of reference for tidy
// (where the pointer was when the help opened, and where it is when the key is typed).
TEST_F(HelpTest, EveryRowDoesWhatItsKeyDoesOnItsScreen) {
  const int px = 300, py = 200;
  auto start = [&](const layout_type& l) {
    size(0);
    load_solved("help_grid");
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].x += 13 * k;
      gpiece[k].box = 0;
      gpiece[k].visible = k % 3 != 0;
    }
    gpiece[6].gp = gpiece[7].gp = 1;  // one joined pair in the middle
    gp_curr = 1;
    for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
    gbox = 1;
    gpop = "";
    gtidy.k = 0;
    gunrotate_state = 0;
    group_vis = gorphan_vis = 1;
    gswatch_visible = gpic_visible = 0;
    gshow_time = 1;
    for (int b = 1; b <= 5; ++b) gbox_vis[b] = 1;
    // Row A marks the page; a mark left over would make the K row kill the fixture.
    for (tn3_type& e : gnew_list) e.marked = 0;
    gstate = named(l.screen);
    move_to(px, py);
  };
  for (const layout_type& l : k_layouts) {
    const std::string letters = l.letters;
    for (size_t c = 0; c < letters.size(); ++c) {
      const char letter = letters[c];
      if (letter == 'H' || letter == '-') continue;  // these two differ by design
      start(l);
      seed_rnd(7);
      row_key(letter);
      const std::vector<int> by_key = play_state();

      start(l);
      key('H');
      seed_rnd(7);
      const row_spot_type r = row_spot(l, static_cast<int>(c) + 1);
      click(r.left + 151, r.top + 14);
      // The key's two passes after the command, for the row too.
      main_loop_pass();
      main_loop_pass();
      EXPECT_EQ(play_state(), by_key) << l.screen << " row " << c + 1 << " (" << letter << ")";
    }
  }
  size(0);
}
