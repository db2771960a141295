// The library and saved browsers: their lists, pages, arrows, hits, marks and heading.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game_fixture.h"
#include "library/library.h"

using namespace qv;

namespace {

class BrowserTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    library_reset();
  }

  // A library entry with only its thumbnail: all a browser needs of it.
  void make_entry(const std::string& name) {
    std::filesystem::create_directories(folder(name));
    write_png(folder(name) + "/tn.png", 264, 198, 40, 90, 160);
  }

  // n entries "j001" .. that sort before the built-in jigsaw, which is made as well.
  void make_entries(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      snprintf(name, sizeof name, "j%03d", i);
      make_entry(name);
    }
    make_entry("0000kelpo");
  }

  static std::vector<std::string> names(const std::vector<tn3_type>& list, int last) {
    std::vector<std::string> out;
    for (int i = 1; i <= last; ++i) out.push_back(list[i].qv);
    return out;
  }

  static void size(int full) {
    if (gfull_screen != full) full_screen();
  }

  // Library page `page` in the size `full`, as the library browser shows it.
  static void show_page(int full, int page) {
    size(full);
    new_display(game_state::new1);
    gnew_page = page;
    new_display(game_state::new1);
  }

  // The back buffer's colour at (x, y).
  static std::array<int, 3> pixel(int x, int y) {
    const pixmap_type pm = grab_pixmap(x, y, 1, 1);
    return {pm.rgba[0], pm.rgba[1], pm.rgba[2]};
  }
};

TEST_F(BrowserTest, LibraryListsFoldersInByteOrderWithTheBuiltInJigsawLast) {
  make_entries(0);
  for (const char* n : {"apple", "Zebra", "0000extra", "apple2", "B"}) make_entry(n);
  ASSERT_TRUE(write_lines(gnew + "jigsaws/notes.txt", {"not a jigsaw"}));
  // A link to a folder is a folder of the library.
  std::filesystem::create_directories(root + "/elsewhere");
  std::filesystem::create_directory_symlink(root + "/elsewhere", folder("linked"));
  new_init();
  EXPECT_EQ(names(gnew_list, gnew_last),
            (std::vector<std::string>{"0000extra", "B", "Zebra", "apple", "apple2", "linked",
                                      "0000kelpo"}));
  for (int i = 1; i <= gnew_last; ++i) EXPECT_EQ(gnew_list[i].n, i);
  EXPECT_EQ(gnew_page, 1);

  // Rebuilding starts over: marks go, a folder added meanwhile appears.
  gnew_list[2].marked = 1;
  make_entry("C");
  new_init();
  EXPECT_EQ(gnew_list[2].qv, "B");
  EXPECT_EQ(marked_count(), 0);
  EXPECT_EQ(gnew_last, 8);

  // No library folder at all: the built-in jigsaw alone.
  gnew = root + "/nowhere/";
  new_init();
  EXPECT_EQ(names(gnew_list, gnew_last), std::vector<std::string>{"0000kelpo"});
}

TEST_F(BrowserTest, SavedListTakesThumbnailsOnly) {
  for (const char* f : {"b.png", "A.png", "0000kelpo.png", "b.txt", "lonely.txt", "prefer.txt",
                        "working_on.txt", ".png", "c.PNG", "d.png.tmp"})
    ASSERT_TRUE(write_lines(gsave_dir + f, {"1"}));
  load_init();
  EXPECT_EQ(names(gload_list, gload_last), (std::vector<std::string>{"A", "b", "0000kelpo"}));
  EXPECT_EQ(gload_page, 1);

  std::filesystem::remove(gsave_dir + "0000kelpo.png");
  load_init();
  EXPECT_EQ(names(gload_list, gload_last), (std::vector<std::string>{"A", "b"}));

  std::filesystem::remove_all(gsave_dir);
  load_init();
  EXPECT_EQ(gload_last, 0);
  EXPECT_EQ(gload_page, 1);
}

// Where each entry of a page lands, and how many pages there are, in both sizes.
TEST_F(BrowserTest, PagesAndCellsInBothSizes) {
  make_entries(56);  // 57 with the built-in jigsaw, as the game's own library
  gstate = game_state::new1;
  struct {
    int full, page, pages, first, first_x, first_y, last, last_x, last_y;
  } cases[] = {
      {0, 1, 2, 1, 8, 66, 56, 8 + 7 * 98, 66 + 6 * 74},
      {0, 2, 2, 57, 8, 66, 57, 8, 66},  // the built-in jigsaw alone in the first cell
      {1, 1, 1, 1, 23, 66, 57, 23 + 6 * 98, 66 + 5 * 74},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.full << " page " << c.page);
    show_page(c.full, c.page);
    EXPECT_EQ(gnew_last_page, c.pages);
    EXPECT_EQ(gnew_list[c.first].x, c.first_x);
    EXPECT_EQ(gnew_list[c.first].y, c.first_y);
    EXPECT_EQ(gnew_list[c.last].x, c.last_x);
    EXPECT_EQ(gnew_list[c.last].y, c.last_y);
  }
  // The second row starts in the first column, one row pitch down.
  size(0);
  gnew_page = 1;
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[9].x, 8);
  EXPECT_EQ(gnew_list[9].y, 140);
  size(1);
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[11].x, 23);
  EXPECT_EQ(gnew_list[11].y, 140);
}

TEST_F(BrowserTest, PageCountsOfBothBrowsers) {
  struct {
    int saved, entries, full, pages;
  } cases[] = {
      {0, 1, 0, 1},  {0, 56, 0, 1},  {0, 57, 0, 2},  {0, 90, 1, 1}, {0, 91, 1, 2},
      {1, 0, 0, 0},  {1, 12, 0, 1},  {1, 13, 0, 2},  {1, 20, 1, 1}, {1, 21, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved " << c.saved << " entries " << c.entries << " size "
                                    << c.full);
    std::filesystem::remove_all(gnew + "jigsaws");
    std::filesystem::remove_all(gsave_dir);
    std::filesystem::create_directories(gsave_dir);
    if (c.saved) {
      for (int i = 1; i <= c.entries; ++i)
        write_png(gsave_dir + "s" + std::to_string(100 + i) + ".png", 264, 198, 1, 2, 3);
    } else {
      make_entries(c.entries - 1);
    }
    size(c.full);
    gnew_page = gload_page = 0;
    if (c.saved) {
      load_display();
      EXPECT_EQ(gload_last_page, c.pages);
    } else {
      new_display(game_state::new1);
      EXPECT_EQ(gnew_last_page, c.pages);
    }
  }
}

// Which arrows a page shows: first and previous from page 2 on, next and last before
// the last page.
TEST_F(BrowserTest, ArrowsDrawnOnlyWhereThereIsAPageToGoTo) {
  make_entries(120);  // 121 entries: three pages small, two large
  gstate = game_state::new1;
  const std::array<int, 3> clear = {224, 255, 255};
  struct {
    int full, page;
    bool back, forward;
  } cases[] = {{0, 1, false, true}, {0, 2, true, true}, {0, 3, true, false},
               {1, 1, false, true}, {1, 2, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.full << " page " << c.page);
    show_page(c.full, c.page);
    const int x0 = c.full ? 23 : 9;
    const int x3 = x0 + (c.full ? 806 : 610);
    // A point on each arrow's blue face, beside its white triangle.
    EXPECT_EQ(pixel(x0 + 10, 32) != clear, c.back);
    EXPECT_EQ(pixel(x0 + 87 + 10, 32) != clear, c.back);
    EXPECT_EQ(pixel(x3 + 10, 32) != clear, c.forward);
    EXPECT_EQ(pixel(x3 + 87 + 10, 32) != clear, c.forward);
  }
}

TEST_F(BrowserTest, ArrowRegionsTurnPagesAndTakeTheClick) {
  make_entries(120);  // three pages in the small size
  gstate = game_state::new1;
  new_display(game_state::new1);
  ASSERT_EQ(gnew_last_page, 3);
  struct {
    int page, x, y, taken, after;
  } cases[] = {
      {1, 9, 12, 1, 1},    // first page, its arrow hidden: taken, nothing changes
      {3, 93, 52, 1, 1},   // first page, far corner
      {3, 96, 30, 1, 2},   // previous
      {1, 96, 30, 1, 1},   // previous on page 1: hidden, taken
      {1, 619, 12, 1, 2},  // next
      {3, 703, 52, 1, 3},  // next on the last page: hidden, taken
      {1, 706, 30, 1, 3},  // last
      {1, 790, 52, 1, 3},
      {2, 94, 30, 0, 2},   // between first and previous
      {2, 704, 30, 0, 2},  // between next and last
      {2, 200, 30, 0, 2},
      {2, 9, 53, 0, 2},    // just below
      {2, 9, 11, 0, 2},    // just above
      {2, 8, 30, 0, 2},    // just left
      {2, 791, 30, 0, 2},  // just right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.x << "," << c.y);
    gnew_page = c.page;
    point_at(c.x, c.y);
    EXPECT_EQ(try_arrow(), c.taken);
    EXPECT_EQ(gnew_page, c.after);
  }
  // The large size moves the arrows; the saved browser has its own page.
  size(1);
  new_display(game_state::new1);
  gnew_page = 1;
  point_at(23 + 806, 12);
  EXPECT_EQ(try_arrow(), 1);
  EXPECT_EQ(gnew_page, 2);
  for (int i = 1; i <= 25; ++i)
    write_png(gsave_dir + "s" + std::to_string(100 + i) + ".png", 264, 198, 1, 2, 3);
  gstate = game_state::load1;
  load_display();
  ASSERT_EQ(gload_last_page, 2);
  point_at(23 + 806 + 87, 40);
  EXPECT_EQ(try_arrow(), 1);
  EXPECT_EQ(gload_page, 2);
  EXPECT_EQ(gnew_page, 2);
}

TEST_F(BrowserTest, ArrowKeysTurnThePagesOfTheBrowserShown) {
  make_entries(120);
  for (int i = 1; i <= 13; ++i)
    write_png(gsave_dir + "s" + std::to_string(100 + i) + ".png", 264, 198, 1, 2, 3);
  gstate = game_state::new1;
  new_display(game_state::new1);
  load_display();
  right1();
  right1();
  right1();
  EXPECT_EQ(gnew_page, 3);  // stops at the last page
  left1();
  EXPECT_EQ(gnew_page, 2);
  gstate = game_state::delete1;
  left1();
  left1();
  EXPECT_EQ(gnew_page, 1);
  gstate = game_state::load1;
  right1();
  right1();
  EXPECT_EQ(gload_page, 2);
  EXPECT_EQ(gnew_page, 1);
  for (const game_state s : {game_state::jigsaw, game_state::box, game_state::help}) {
    gstate = s;
    right1();
    left1();
    left1();
  }
  EXPECT_EQ(gnew_page, 1);
  EXPECT_EQ(gload_page, 2);
  // A list not built yet stays unbuilt: the next display builds it on page 1.
  gstate = game_state::new1;
  gnew_page = 0;
  right1();
  EXPECT_EQ(gnew_page, 0);
}

TEST_F(BrowserTest, ClickBoxesShareEdgesAndTheEarlierEntryWins) {
  make_entries(20);
  gstate = game_state::new1;
  new_display(game_state::new1);
  struct {
    int x, y;
    const char* name;
  } cases[] = {
      {8, 66, "j001"},   {106, 66, "j001"}, {107, 66, "j002"}, {106, 140, "j001"},
      {107, 141, "j010"}, {7, 66, ""},      {8, 65, ""},       {8 + 3 * 98, 140 + 74, "j011"},
      {8 + 4 * 98 + 50, 140 + 74 + 30, "j021"},  // the built-in jigsaw, last
      {8 + 5 * 98 + 50, 140 + 74 + 30, ""},      // past the end of the list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    point_at(c.x, c.y);
    const std::string want = std::string(c.name) == "j021" ? "0000kelpo" : c.name;
    EXPECT_EQ(new_which(), want);
  }
  EXPECT_EQ(marked_count(), 0);  // choosing never marks
}

TEST_F(BrowserTest, AnEntryWithoutThumbnailTakesNoCell) {
  make_entries(3);
  std::filesystem::remove(folder("j002") + "/tn.png");
  gstate = game_state::new1;
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[3].x, 106);  // j003 moved up into the second cell
  point_at(150, 100);
  EXPECT_EQ(new_which(), "j003");
  point_at(250, 100);
  EXPECT_EQ(new_which(), "0000kelpo");
  point_at(350, 100);
  EXPECT_EQ(new_which(), "");
  // A broken thumbnail is tried once per list, not on every pass.
  ASSERT_TRUE(write_lines(folder("j002") + "/tn.png", {"not a png"}));
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[2].img, nullptr);
  write_png(folder("j002") + "/tn.png", 264, 198, 1, 2, 3);
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[2].img, nullptr);
  gnew_page = 0;  // a rebuilt list tries again
  new_display(game_state::new1);
  EXPECT_NE(gnew_list[2].img, nullptr);
}

TEST_F(BrowserTest, ThumbnailsLoadOnceForTheLifeOfTheList) {
  make_entries(60);
  gstate = game_state::new1;
  new_display(game_state::new1);
  EXPECT_NE(gnew_list[56].img, nullptr);
  EXPECT_EQ(gnew_list[57].img, nullptr);  // page 2 not shown yet
  const image first = gnew_list[1].img;
  new_display(game_state::new1);
  EXPECT_EQ(gnew_list[1].img, first);
  right1();
  new_display(game_state::new1);
  EXPECT_NE(gnew_list[57].img, nullptr);
}

// Thumbnails larger than the game makes them (a hand-made tn.png, a save's picture
// replaced) are held fitted to thumb_w x thumb_h with their shape, so a full page in
// either size holds at most a page of the game's own thumbnails; smaller ones stay.
TEST_F(BrowserTest, AFullPageHoldsNoMoreThanAPageOfThumbnailsInBothSizes) {
  struct case_type {
    const char* what;
    int w, h;            // the thumbnail file
    int held_w, held_h;  // as the browser holds it
  } cases[] = {
      {"square, larger", 400, 400, 198, 198},
      {"wide, larger", 1000, 150, 264, 40},
      {"the game's own", 264, 198, 264, 198},
      {"smaller", 100, 75, 100, 75},
  };
  for (const case_type& c : cases) {
    // A full page of the largest size in each browser: 90 jigsaws, 20 saves.
    std::filesystem::remove_all(gnew + "jigsaws");
    for (int i = 1; i <= 90; ++i) {
      char name[16];
      snprintf(name, sizeof name, "j%03d", i);
      std::filesystem::create_directories(folder(name));
      write_png(folder(name) + "/tn.png", c.w, c.h, 40, 90, 160);
      if (i <= 20) write_png(gsave_dir + name + ".png", c.w, c.h, 40, 90, 160);
    }
    for (const bool saved : {false, true}) {
      for (const int full : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.what << (saved ? ", saved" : ", library") << ", size "
                                        << full);
        const int page = saved ? (full ? 20 : 12) : (full ? 90 : 56);
        size(full);
        gnew_page = gload_page = 0;  // both lists built afresh
        gstate = saved ? game_state::load1 : game_state::new1;
        for (int pass = 0; pass < 2; ++pass) {  // the first builds the list
          if (saved)
            load_display();
          else
            new_display(game_state::new1);
        }
        const std::vector<tn3_type>& list = saved ? gload_list : gnew_list;
        ASSERT_GE(static_cast<int>(list.size()), page + 1);
        size_t held = 0;
        for (int i = 1; i <= page; ++i) {
          ASSERT_NE(list[i].img, nullptr) << i;
          EXPECT_EQ(image_width(list[i].img), c.held_w);
          EXPECT_EQ(image_height(list[i].img), c.held_h);
          held += static_cast<size_t>(image_width(list[i].img)) * image_height(list[i].img) * 4;
        }
        EXPECT_LE(held, static_cast<size_t>(page) * thumb_w * thumb_h * 4);
      }
    }
  }
}

TEST_F(BrowserTest, SavedBrowserPagesAndHits) {
  for (const char* n : {"b", "a", "0000kelpo"}) write_png(gsave_dir + n + ".png", 264, 198, 9, 9, 9);
  gstate = game_state::load1;
  load_display();
  EXPECT_EQ(gload_last_page, 1);
  struct {
    int x, y;
    const char* name;
  } cases[] = {{8, 66, "a"}, {204, 215, "a"}, {205, 66, "b"}, {401, 100, "0000kelpo"},
               {600, 100, ""}, {8, 216, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    point_at(c.x, c.y);
    EXPECT_EQ(load_which(), c.name);
  }
  size(1);
  load_display();
  EXPECT_EQ(gload_list[2].x, 23 + 196);
}

TEST_F(BrowserTest, MarksOnTheDeleteScreen) {
  make_entries(3);
  make_entry("0000extra");
  gstate = game_state::delete1;
  new_display(game_state::delete1);
  // 0000extra, j001, j002, j003, 0000kelpo
  auto click_cell = [](int cell) { point_at(8 + cell * 98 + 40, 100); };
  click_cell(1);
  EXPECT_EQ(new_which(), "j001");
  EXPECT_EQ(gnew_list[2].marked, 1);
  click_cell(1);
  new_which();
  EXPECT_EQ(gnew_list[2].marked, 0);
  // Names that begin with "0000" answer a click but never take a mark from it.
  click_cell(0);
  EXPECT_EQ(new_which(), "0000extra");
  click_cell(4);
  EXPECT_EQ(new_which(), "0000kelpo");
  EXPECT_EQ(marked_count(), 0);
  // A marks the whole page but the built-in jigsaw; U clears it.
  key_press('A');
  EXPECT_EQ(marked_count(), 4);
  EXPECT_EQ(gnew_list[1].marked, 1);
  EXPECT_EQ(gnew_list[5].marked, 0);
  key_press('U');
  EXPECT_EQ(marked_count(), 0);
  // Marks live in the list: leaving the screen and coming back keeps them.
  click_cell(2);
  new_which();
  key_press(key_escape);
  EXPECT_EQ(gstate, game_state::jigsaw);
  key_press('K');
  EXPECT_EQ(gstate, game_state::delete1);
  new_display(game_state::delete1);
  EXPECT_EQ(marked_count(), 1);
  EXPECT_EQ(gnew_list[3].marked, 1);
  // In the library browser a click chooses and never marks.
  gstate = game_state::new1;
  click_cell(3);
  EXPECT_EQ(new_which(), "j003");
  EXPECT_EQ(marked_count(), 1);
}

TEST_F(BrowserTest, MarkAllWorksOnTheCurrentPageOnly) {
  make_entries(60);  // page 1: j001..j056; page 2: j057..j060 and the built-in one
  gstate = game_state::delete1;
  new_display(game_state::delete1);
  mark_all(1);
  EXPECT_EQ(marked_count(), 56);
  EXPECT_EQ(gnew_list[57].marked, 0);
  right1();
  new_display(game_state::delete1);
  mark_all(0);
  EXPECT_EQ(marked_count(), 56);
  mark_all(1);
  EXPECT_EQ(marked_count(), 60);
  EXPECT_EQ(gnew_list[61].marked, 0);
}

TEST_F(BrowserTest, Headings) {
  make_entries(60);
  write_png(gsave_dir + "a.png", 264, 198, 9, 9, 9);
  gstate = game_state::delete1;
  new_display(game_state::delete1);
  load_display();
  struct {
    const char* state;
    int marked;
    const char* text;
  } cases[] = {
      {"new1", 0, "Page 1 of 2"},
      {"new1", 2, "Page 1 of 2"},
      {"delete1", 0, "Page 1 of 2"},
      {"delete1", 1, "Page 1 of 2   Press K to Kill 1 jigsaw"},
      {"delete1", 2, "Page 1 of 2   Press K to Kill 2 jigsaws"},
      {"load1", 2, "Saved Jigsaws    Page 1 of 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (int i = 1; i <= gnew_last; ++i) gnew_list[i].marked = i <= c.marked;
    EXPECT_EQ(heading_text(named(c.state)), c.text);
  }
}

TEST_F(BrowserTest, ChangingSizeShowsPageOneOfTheSameList) {
  make_entries(200);
  gstate = game_state::new1;
  new_display(game_state::new1);
  gnew_page = 3;
  new_display(game_state::new1);
  const image kept = gnew_list[150].img;
  key_press('F');
  EXPECT_EQ(gnew_page, 1);
  new_display(game_state::new1);
  EXPECT_EQ(gnew_last_page, 3);
  EXPECT_EQ(gnew_list[90].x, 23 + 9 * 98);
  EXPECT_EQ(gnew_list[150].img, kept);  // the list itself stays
}

TEST_F(BrowserTest, TheLibraryCaptionNamesTheJigsawUnderThePointerAndItsPieces) {
  make_entries(2);
  make_jigsaw("j001", 2, 3);
  make_jigsaw("one", 1, 1);
  gstate = game_state::new1;
  new_display(game_state::new1);
  struct {
    int x, y;
    const char* caption;
  } cases[] = {
      {50, 100, "j001 \u2014 6 pieces"},
      {150, 100, "j002"},  // no pieces.txt: the name alone
      {250, 100, "one \u2014 1 piece"},
      {60, 40, ""},    // the arrows' band
      {400, 300, ""},  // past the last entry
  };
  for (const auto& c : cases) {
    point_at(c.x, c.y);
    EXPECT_EQ(browse_label(), c.caption) << c.x << "," << c.y;
  }
  // Read once for the life of the list: a changed file shows after a rebuild only.
  ASSERT_TRUE(write_lines(folder("j001") + "/pieces.txt", {"4", "5"}));
  point_at(50, 100);
  EXPECT_EQ(browse_label(), "j001 \u2014 6 pieces");
  gnew_page = 0;
  new_display(game_state::new1);
  EXPECT_EQ(browse_label(), "j001 \u2014 20 pieces");
  // Neither beneath the help nor on the kill screen.
  for (const char* other : {"help", "delete1", "jigsaw"}) {
    gstate = named(other);
    EXPECT_EQ(browse_label(), "") << other;
  }
}

TEST_F(BrowserTest, TheCaptionLiesBelowTheCellsInsideTheScreen) {
  // A full page in both sizes, the pointer on a cell of its last row, whose
  // name is far too long for one line.
  make_entries(89);
  for (const char* name : {"j056", "j081"}) {
    const std::string long_name = name + std::string(200, 'w');
    std::filesystem::rename(folder(name), folder(long_name));
    make_jigsaw(long_name, 2, 2);
  }
  gstate = game_state::new1;
  for (int full : {0, 1}) {
    SCOPED_TRACE(full ? "large" : "small");
    show_page(full, 1);
    const int w = display_width(), h = display_height();
    point_at(0, 0);
    new_display(game_state::new1);
    ASSERT_EQ(browse_label(), "");
    const pixmap_type plain = grab_pixmap(0, 0, w, h);
    const tn3_type& last = gnew_list[full ? 81 : 56];
    point_at(last.x + 10, last.y + 10);
    ASSERT_EQ(browse_label(), last.qv + " \u2014 4 pieces");
    new_display(game_state::new1);
    const pixmap_type shown = grab_pixmap(0, 0, w, h);
    // Every changed pixel lies inside the screen, clear of the last row of thumbnails
    // by a row at least.
    const int cells_end = last.y + static_cast<int>(image_height(last.img) * 0.36f + 0.5f);
    int top = h, left = w, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        if (std::equal(&plain.rgba[i], &plain.rgba[i] + 3, &shown.rgba[i])) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    ASSERT_GE(bottom, 0) << "no caption drawn";
    EXPECT_GT(top, cells_end);
    EXPECT_LT(bottom, h);
    EXPECT_GT(left, 0);
    EXPECT_LT(right, w - 1);
  }
}

TEST(DateText, LocalTimeWithTheMonthByName) {
  const char* const before = getenv("TZ");
  const std::string kept = before ? before : "";
  struct {
    const char* zone;
    long long seconds;
    const char* text;
  } cases[] = {
      {"UTC0", 1797239100, "14 Dec 2026 09:05"},
      {"UTC0", 0, "1 Jan 1970 00:00"},
      {"XST-2", 1797239100, "14 Dec 2026 11:05"},      // two hours east
      {"XST5", 1798763400, "31 Dec 2026 19:30"},       // back across the year
      {"UTC0", 1772582399, "3 Mar 2026 23:59"},        // seconds are dropped, not rounded
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(date_text(c.seconds), c.text) << c.zone << " " << c.seconds;
  }
  if (before)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(BrowserTest, DeleteScreenIsRedWithCrossesOnMarkedEntries) {
  make_entries(3);
  gstate = game_state::delete1;
  delete1();  // loads the cross on first use
  ASSERT_NE(gcross, nullptr);
  EXPECT_EQ(pixel(790, 590), (std::array<int, 3>{255, 0, 0}));
  const std::array<int, 3> thumb = pixel(8 + 98 + 47, 66 + 35);
  gnew_list[2].marked = 1;
  delete1();
  EXPECT_NE(pixel(8 + 98 + 47, 66 + 35), thumb);  // the cross lies over the thumbnail
  gstate = game_state::new1;
  new1();
  EXPECT_EQ(pixel(790, 590), (std::array<int, 3>{224, 255, 255}));
  EXPECT_EQ(pixel(8 + 98 + 47, 66 + 35), thumb);  // marks show on the delete screen only
}

}  // namespace
