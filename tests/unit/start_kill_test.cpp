// Starting jigsaws (browser click, quick pick, the first one not saved) and killing
// them, on a scratch library of small jigsaws.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "game_fixture.h"
#include "library/library.h"
#include "platform/headless.h"

using namespace qv;

namespace {

class LibraryTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    library_reset();
    for (const char* n : {"0000kelpo", "A", "B", "C"}) make_jigsaw(n, 1, 2);
    gname = "0000kelpo";
    ASSERT_EQ(load_fixed(gname), 1);
    shuffle();
    gstate = game_state::jigsaw;
  }

  void save_files(const std::string& name) {
    ASSERT_TRUE(write_lines(gsave_dir + name + ".txt", {"1"}));
    write_png(gsave_dir + name + ".png", 264, 198, 1, 2, 3);
  }

  // Clicks the n-th cell (from 0) of the library page shown in the current state.
  static void click_cell(int cell) {
    point_at(8 + cell * 98 + 40, 100);
    gleft_click = 1;
  }

  // The table as the player sees it: which jigsaw, and where its pieces lie.
  static std::vector<int> table() {
    std::vector<int> t = {gtot, gnr, gnc, gfinale, gp_curr};
    for (int k = 1; k <= gtot; ++k)
      t.insert(t.end(), {gpiece[k].x, gpiece[k].y, gpiece[k].a, gpiece[k].gp, gpiece[k].visible});
    return t;
  }
};

TEST_F(LibraryTest, ClickingAThumbnailStartsThatJigsaw) {
  gbgd_save = 1;
  gredk = 1, greenk = 2, gbluek = 3;
  gbox_pce_n[2] = 4;
  gpop = "R";
  gpiece[1].gp = gpiece[2].gp = 5;
  gstate = game_state::new1;
  new1();  // builds and shows the list: A, B, C, 0000kelpo
  EXPECT_EQ(gstate, game_state::new1);
  click_cell(1);
  new1();
  EXPECT_EQ(gname, "B");
  EXPECT_EQ(gjigsaw_dir, folder("B"));
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gleft_click, 0);
  EXPECT_EQ(gbox_pce_n[2], 0);
  EXPECT_EQ(gpop, "");
  EXPECT_EQ(gfinale, 0);
  EXPECT_EQ(complete(), 0);
  EXPECT_EQ(gred * 10000 + green * 100 + gblue, 10203);  // the kept colour

  // A click on neither a thumbnail nor an arrow is left for the main loop.
  gstate = game_state::new1;
  point_at(700, 500);
  gleft_click = 1;
  new1();
  EXPECT_EQ(gleft_click, 1);
  EXPECT_EQ(gstate, game_state::new1);
  EXPECT_EQ(gname, "B");
}

// A jigsaw whose folder went after the list was made: reported, and the table, the
// jigsaw on it and its play state stay as they were.
TEST_F(LibraryTest, AStartThatCantLoadLeavesTheTableAsItWas) {
  gstate = game_state::new1;
  new1();
  gpiece[1].gp = gpiece[2].gp = 1;
  gp_curr = 1;
  gfinale = 1;
  const std::vector<int> before = table();
  std::filesystem::remove_all(folder("B"));
  click_cell(1);
  new1();
  EXPECT_NE(glast_error.find("can't find " + folder("B")), std::string::npos) << glast_error;
  EXPECT_EQ(gname, "0000kelpo");
  EXPECT_EQ(table(), before);
  EXPECT_EQ(gstate, game_state::new1);  // back in the browser, to choose another
  new1();
  EXPECT_EQ(gnew_last, 3);  // the vanished jigsaw is no longer offered
  EXPECT_EQ(gnew_list[2].qv, "C");

  // The same through quick pick and the first-not-saved start.
  std::filesystem::remove_all(folder("A"));
  std::filesystem::remove_all(folder("C"));
  glast_error.clear();
  gnew_page = 0;
  new_init();
  std::filesystem::remove_all(folder("0000kelpo"));
  make_jigsaw("A", 1, 2);
  gname = "A";  // the list holds only A and the built-in one, which has gone
  quick_pick();
  EXPECT_NE(glast_error.find("can't find"), std::string::npos);
  EXPECT_EQ(gname, "A");
  EXPECT_EQ(table(), before);
  EXPECT_EQ(gnew_page, 0);
}

TEST_F(LibraryTest, QuickPickNeverTheCurrentJigsaw) {
  for (int i = 0; i < 40; ++i) {
    const std::string current = gname;
    quick_pick();
    EXPECT_NE(gname, current);
    EXPECT_EQ(gjigsaw_dir, folder(gname));
    EXPECT_EQ(gstate, game_state::jigsaw);
  }
  EXPECT_EQ(glast_error, "");
}

TEST_F(LibraryTest, QuickPickKeepsTheFoldersColour) {
  gbgd_save = 1;
  gredk = 1, greenk = 2, gbluek = 3;
  gred = green = gblue = 77;
  quick_pick();
  // The folder gives no colour, so it is the one the preference keeps: the previous.
  EXPECT_EQ(gred * 10000 + green * 100 + gblue, 777777);
  gbgd_save = 0;
  quick_pick();
  EXPECT_EQ(gred * 10000 + green * 100 + gblue, 1150833);
}

TEST_F(LibraryTest, QuickPickWithTwoOrOneJigsaws) {
  std::filesystem::remove_all(folder("B"));
  std::filesystem::remove_all(folder("C"));
  for (int i = 0; i < 10; ++i) {
    quick_pick();
    EXPECT_EQ(gname, i % 2 ? "0000kelpo" : "A");
  }
  // The current jigsaw alone in the library: it starts afresh.
  std::filesystem::remove_all(folder("A"));
  gnew_page = 0;
  gpiece[1].gp = gpiece[2].gp = 1;
  gfinale = 1;
  quick_pick();
  EXPECT_EQ(gname, "0000kelpo");
  EXPECT_EQ(gnew_last, 1);
  EXPECT_EQ(gpiece[1].gp, 0);
  EXPECT_EQ(gfinale, 0);
}

TEST_F(LibraryTest, QuickPickAfterAKillNeverDrawsAKilledJigsaw) {
  gstate = game_state::delete1;
  delete1();
  for (int cell : {0, 2}) {  // A and C
    click_cell(cell);
    delete1();
  }
  ASSERT_EQ(marked_count(), 2);
  delete_k();
  for (int i = 0; i < 20; ++i) {
    quick_pick();
    EXPECT_TRUE(gname == "B" || gname == "0000kelpo") << gname;
  }
  EXPECT_EQ(glast_error, "");
}

// The first library jigsaw without a saved game; both lists sorted alike, the built-in
// jigsaw last in each.
TEST_F(LibraryTest, FirstJigsawNotSaved) {
  struct {
    std::vector<std::string> saved;
    const char* chosen;  // "" = quick pick, which never chooses the current one
  } cases[] = {
      {{}, "A"},
      {{"A", "B"}, "C"},
      {{"A", "C"}, "B"},
      {{"B"}, "A"},
      {{"A", "B", "C"}, "0000kelpo"},
      {{"A", "B", "C", "0000kelpo"}, ""},
      {{"A", "0000kelpo"}, "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.saved));
    std::filesystem::remove_all(gsave_dir);
    std::filesystem::create_directories(gsave_dir);
    for (const std::string& s : c.saved) save_files(s);
    gname = "C";
    gnew_page = gload_page = 0;
    gstate = game_state::new1;
    gbgd_save = 1;
    gredk = 1, greenk = 2, gbluek = 3;
    dont_look_first();
    EXPECT_EQ(gstate, game_state::jigsaw);
    if (*c.chosen) {
      EXPECT_EQ(gname, c.chosen);
      EXPECT_EQ(gred * 10000 + green * 100 + gblue, 10203);
    } else {
      EXPECT_NE(gname, "C");
    }
  }
  // With nothing but the built-in jigsaw and nothing saved, that is the first.
  for (const char* n : {"A", "B", "C"}) std::filesystem::remove_all(folder(n));
  std::filesystem::remove_all(gsave_dir);
  gnew_page = gload_page = 0;
  dont_look_first();
  EXPECT_EQ(gname, "0000kelpo");
}

TEST_F(LibraryTest, KTwiceWithNothingMarkedLeavesTheTableAlone) {
  make_jigsaw("D", 2, 2);
  gname = "D";
  ASSERT_EQ(load_fixed("D"), 1);
  shuffle();
  gpiece[1].gp = gpiece[2].gp = 1;
  gstate = game_state::jigsaw;
  const std::vector<int> before = table();
  key_press('K');
  EXPECT_EQ(gstate, game_state::delete1);
  delete1();
  key_press('K');
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gname, "D");
  EXPECT_EQ(table(), before);
  for (const char* n : {"A", "B", "C", "D"}) EXPECT_TRUE(is_dir(folder(n)));
}

TEST_F(LibraryTest, KillingDeletesTheFoldersAndTheirSavedGames) {
  save_files("B");
  save_files("C");
  ASSERT_TRUE(write_lines(gsave_dir + "working_on.txt", {"B"}));
  gname = "C";
  ASSERT_EQ(load_fixed("C"), 1);
  gmov = 2;
  gbox_pce_n[3] = 2;
  load_display();  // a saved list built before the kill
  ASSERT_EQ(gload_last, 2);
  gstate = game_state::delete1;
  delete1();
  click_cell(0);  // A: never saved
  delete1();
  click_cell(1);  // B: saved
  delete1();
  key_press('K');
  EXPECT_EQ(glast_error, "");
  EXPECT_FALSE(file_exists(folder("A")));
  EXPECT_FALSE(file_exists(folder("B")));
  EXPECT_FALSE(file_exists(gsave_dir + "B.png"));
  EXPECT_FALSE(file_exists(gsave_dir + "B.txt"));
  EXPECT_TRUE(file_exists(gsave_dir + "C.png"));
  EXPECT_TRUE(file_exists(gsave_dir + "C.txt"));
  EXPECT_TRUE(file_exists(gsave_dir + "working_on.txt"));  // fetching reports it
  EXPECT_TRUE(is_dir(folder("C")));
  // The built-in jigsaw follows, scattered, with the boxes empty.
  EXPECT_EQ(gname, "0000kelpo");
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gmov, 0);
  EXPECT_EQ(gbox_pce_n[3], 0);
  // Both browsers are built again when next shown: the killed jigsaws are gone from
  // each, and the library starts on page 1 with no marks.
  EXPECT_EQ(gnew_page, 0);
  EXPECT_EQ(gload_page, 0);
  gstate = game_state::load1;
  load_display();
  EXPECT_EQ(gload_last, 1);
  EXPECT_EQ(gload_list[1].qv, "C");
  gstate = game_state::new1;
  new_display(game_state::new1);
  EXPECT_EQ(gnew_last, 2);
  EXPECT_EQ(gnew_page, 1);
  EXPECT_EQ(marked_count(), 0);
}

TEST_F(LibraryTest, TheBuiltInJigsawIsNeverKilled) {
  make_jigsaw("0000extra", 1, 2);
  gstate = game_state::delete1;
  delete1();  // 0000extra, A, B, C, 0000kelpo
  for (int cell : {0, 4}) {
    click_cell(cell);
    delete1();
  }
  EXPECT_EQ(marked_count(), 0);
  key_press('A');  // marks 0000extra too, never the built-in one
  EXPECT_EQ(marked_count(), 4);
  gnew_list[5].marked = 1;  // even marked by hand
  key_press('K');
  EXPECT_FALSE(file_exists(folder("0000extra")));
  EXPECT_TRUE(is_dir(folder("0000kelpo")));
  EXPECT_EQ(gname, "0000kelpo");
  EXPECT_EQ(gtot, 2);
}

TEST_F(LibraryTest, KillingStaysInsideTheLibraryAndTheSaveFolder) {
  // Outside: a folder a library entry links to, a file a saved game links to.
  const std::string out = root + "/outside/";
  std::filesystem::create_directories(out + "pics");
  ASSERT_TRUE(write_lines(out + "pics/keep.txt", {"keep"}));
  ASSERT_TRUE(write_lines(out + "keep.png", {"keep"}));
  std::filesystem::create_directory_symlink(out + "pics", folder("L"));
  write_png(out + "pics/tn.png", 264, 198, 1, 1, 1);
  // A real jigsaw folder holding a link out, with saved files that are links.
  std::filesystem::create_directory_symlink(out + "pics", folder("A") + "/more");
  std::filesystem::create_symlink(out + "keep.png", gsave_dir + "A.png");
  std::filesystem::create_symlink(out + "gone.txt", gsave_dir + "A.txt");  // dangling
  gstate = game_state::delete1;
  delete1();  // A, B, C, L, 0000kelpo
  for (int cell : {0, 3}) {
    click_cell(cell);
    delete1();
  }
  ASSERT_EQ(marked_count(), 2);
  delete_k();
  EXPECT_EQ(glast_error, "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder("L"))));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder("A"))));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gsave_dir + "A.png")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gsave_dir + "A.txt")));
  EXPECT_TRUE(file_exists(out + "pics/keep.txt"));
  EXPECT_TRUE(file_exists(out + "pics/tn.png"));
  EXPECT_TRUE(file_exists(out + "keep.png"));

  // Names that are not plain names of the library are refused, whoever asks.
  struct {
    const char* name;
  } bad[] = {{"../outside/pics"}, {".."}, {"."}, {""}, {"A/../../outside"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    glast_error.clear();
    delete0(b.name);
    EXPECT_EQ(glast_error, "Unable to delete " + gnew + "jigsaws/" + b.name);
  }
  EXPECT_TRUE(file_exists(out + "pics/keep.txt"));
  EXPECT_TRUE(is_dir(gnew + "jigsaws"));

  // A saved game in the way of its own deletion (a folder by the thumbnail's name):
  // reported, the rest of that jigsaw's files stay.
  std::filesystem::create_directories(gsave_dir + "B.png/x");
  ASSERT_TRUE(write_lines(gsave_dir + "B.txt", {"1"}));
  glast_error.clear();
  delete0("B");
  EXPECT_EQ(glast_error, "Unable to delete " + gsave_dir + "B.png");
  EXPECT_TRUE(file_exists(gsave_dir + "B.txt"));
  EXPECT_FALSE(file_exists(folder("B")));
}

// A kill cut short at any moment (a crash, a power cut, the player's own kill -9) leaves
// every jigsaw the library lists whole: it starts. Each round cuts two jigsaws of many
// pieces, kills both in a child and ends the child at a random moment of that kill.
// QV_KILLS sets the number of rounds for a long run.
TEST_F(LibraryTest, KillsCutShortAtRandomMomentsLeaveNoTornJigsaw) {
  const char* env = std::getenv("QV_KILLS");
  const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 20;
  auto cut_round = [&](int round) {
    std::vector<std::string> names;
    for (const char* suffix : {"a", "b"}) {
      names.push_back("r" + std::to_string(round) + suffix);
      make_jigsaw(names.back(), 8, 8, 20);
    }
    return names;
  };
  auto mark = [](const std::vector<std::string>& names) {
    gstate = game_state::delete1;
    gnew_page = 0;
    new_init();
    for (size_t i = 1; i < gnew_list.size(); ++i)
      gnew_list[i].marked = std::find(names.begin(), names.end(), gnew_list[i].qv) != names.end();
  };
  // How long a whole kill of a round takes here, so the kills spread over all of it.
  mark(cut_round(-1));
  const auto t0 = std::chrono::steady_clock::now();
  delete_k();
  const auto per_kill = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(glast_error, "");

  std::mt19937 rng(20260517);
  int torn = 0, killed = 0, whole = 0, set_aside = 0;
  for (int round = 0; round < kills; ++round) {
    const std::vector<std::string> names = cut_round(round);
    mark(names);
    const auto wait = std::uniform_int_distribution<long>(0, per_kill.count() * 3 / 2)(rng);
    const bool started = kill_child_after(
        [](int ready) {
          if (write(ready, "k", 1) != 1) _exit(1);
          delete_k();
        },
        std::chrono::steady_clock::duration(wait));
    ASSERT_TRUE(started) << "round " << round;

    // Start-up sweeps what the cut-short kill left; then every listed jigsaw starts.
    bool ok = false;
    for (const std::string& n : list_dir(gnew + "jigsaws", ok)) set_aside += is_set_aside(n);
    sweep_leftovers();
    gnew_page = 0;
    new_init();
    for (int i = 1; i <= gnew_last; ++i) {
      glast_error.clear();
      if (load_fixed(gnew_list[i].qv) != 1) {
        ++torn;
        ADD_FAILURE() << "round " << round << ": " << glast_error;
      }
    }
    for (const std::string& n : names) {
      if (is_dir(folder(n))) {
        ++whole;
        delete_tree(folder(n));
      } else {
        ++killed;
      }
    }
    for (const std::string& n : list_dir(gnew + "jigsaws", ok))
      EXPECT_NE(n[0], '.') << "round " << round << ": " << n << " left after start-up";
  }
  EXPECT_EQ(torn, 0);
  RecordProperty("kills", kills);
  RecordProperty("torn", torn);
  std::printf("%d kills cut short: %d jigsaws killed (%d cut short while deleting), %d left "
              "whole, %d torn\n",
              kills, killed, set_aside, whole, torn);
}

// The library installed where the player can't write: each marked jigsaw is reported,
// nothing is deleted, and the jigsaw on the table stays. Run in a child process as a
// user who is not the files' owner (root can write anywhere).
TEST_F(LibraryTest, AReadOnlyLibraryIsReportedPerJigsaw) {
  save_files("B");
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const bool dir = e.is_directory() && !e.is_symlink();
    chmod(e.path().c_str(), dir ? 0555 : 0444);
  }
  chmod(root.c_str(), 0755);
  const std::string b = folder("B");
  // B itself can be written, only the library folder above it can't: nothing of B may
  // go either, or a kill would leave a broken jigsaw behind.
  chmod(b.c_str(), 0755);
  for (const auto& e : std::filesystem::directory_iterator(b))
    if (geteuid() == 0 && chown(e.path().c_str(), 65534, 65534) != 0) FAIL();
  if (geteuid() == 0 && chown(b.c_str(), 65534, 65534) != 0) FAIL();
  const std::string c = folder("C");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        gstate = game_state::delete1;
        delete1();
        gnew_list[2].marked = gnew_list[3].marked = 1;  // B and C
        gname = "A";
        delete_k();
        const bool ok = glast_error == "Unable to delete " + c && gname == "A" &&
                        gstate == game_state::jigsaw && marked_count() == 2 && is_dir(b) &&
                        file_exists(b + "/1.png") && file_exists(b + "/tn.png") &&
                        file_exists(c + "/pieces.txt") && file_exists(gsave_dir + "B.png");
        fprintf(stderr, "%s\n", glast_error.c_str());
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Unable to delete .*/C");
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    chmod(e.path().c_str(), 0755);
}

// ---------------------------------------------------------------- pop-ups

class PopupTest : public LibraryTest {
 protected:
  // The built-in jigsaw finished on the table, its celebration over.
  void SetUp() override {
    LibraryTest::SetUp();
    gstate = game_state::jigsaw;
    gstart = 0;
    gmouse_visible = 1;
    solve();
  }

  static void solve() {
    gname = "0000kelpo";
    ASSERT_EQ(load_fixed(gname), 1);
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].x = gpiece[k].x0;
      gpiece[k].y = gpiece[k].y0;
      gpiece[k].a = 0;
      gpiece[k].gp = 1;
    }
    gfinale = 1;
    gpop = "";
    gended = 0;
    gstate = game_state::jigsaw;
  }

  // Runs the main loop until it has taken every queued event, and one pass more.
  static void run() {
    for (int guard = 0; headless_queue_size() > 0 && guard < 1000 && !gended; ++guard)
      main_loop_pass();
    main_loop_pass();
  }
  static void send_key(int key) {
    headless_push({ev_kind::key_down, key, 0});
    headless_push({ev_kind::key_up, key, 0});
    run();
  }
  static void send_click(int x, int y) {
    headless_push_motion(x, y);
    headless_push({ev_kind::mouse_down, 0, 1});
    run();
  }
};

// Every pop-up is drawn centred; its button region counts both edges. A click on the
// button or Y does the pop-up's action (the exit pop-up: a click or Escape); any other
// click or key only closes it, and the click goes no further.
TEST_F(PopupTest, ConfirmedOnTheButtonOrByYDismissedByAnythingElse) {
  // 394 x 116 pictures sit at (203, 242), the 376 x 110 exit picture at (212, 245).
  struct popup_case {
    const char* pop;
    int key;
    int x1, y1, x2, y2;           // button region on the screen
    std::function<bool()> acted;  // nullptr: the action leaves nothing to see here
  } pops[] = {
      {"R", 'R', 357, 310, 442, 341, [] { return complete() == 0; }},
      {"Q", 'Q', 357, 310, 442, 341, [] { return gname != "0000kelpo"; }},
      {"D", 'D', 357, 310, 442, 341, [] { return gname == "A"; }},
      {"=", key_equals, 357, 310, 442, 341, nullptr},
      {"X", key_escape, 361, 274, 438, 324, [] { return gended == 1; }},
  };
  for (const popup_case& p : pops) {
    struct {
      const char* how;
      std::function<void()> act;
      bool confirms;
    } triggers[] = {
        {"top-left edge", [&] { send_click(p.x1, p.y1); }, true},
        {"bottom-right edge", [&] { send_click(p.x2, p.y2); }, true},
        {"Y", [] { send_key('Y'); }, std::string(p.pop) != "X"},
        {"left of it", [&] { send_click(p.x1 - 1, p.y1); }, false},
        {"above it", [&] { send_click(p.x1, p.y1 - 1); }, false},
        {"right of it", [&] { send_click(p.x2 + 1, p.y2); }, false},
        {"below it", [&] { send_click(p.x2, p.y2 + 1); }, false},
        {"far away", [] { send_click(5, 590); }, false},
        {"key 9", [] { send_key('9'); }, false},
        {"Control", [] { send_key(key_lcontrol); }, false},
    };
    for (const auto& t : triggers) {
      SCOPED_TRACE(testing::Message() << "pop-up " << p.pop << ", " << t.how);
      solve();
      const std::vector<int> before = table();
      send_key(p.key);
      ASSERT_EQ(gpop, p.pop);
      t.act();
      EXPECT_EQ(gpop, "");
      EXPECT_EQ(gleft_click, 0);
      if (p.acted) {
        EXPECT_EQ(p.acted(), t.confirms);
      }
      if (!t.confirms || !p.acted) {
        EXPECT_EQ(table(), before);
        EXPECT_EQ(gname, "0000kelpo");
        EXPECT_EQ(gstate, game_state::jigsaw);  // no click went on to open the help
      }
    }
    // Its own key again closes it; another pop-up's key replaces it.
    solve();
    send_key(p.key);
    send_key(p.key);
    if (std::string(p.pop) == "X")
      EXPECT_EQ(gended, 1);  // Escape twice ends the game
    else
      EXPECT_EQ(gpop, "");
    solve();
    send_key(p.key);
    send_key('Q');
    EXPECT_EQ(gpop, std::string(p.pop) == "Q" ? "" : "Q");
  }
}

}  // namespace
