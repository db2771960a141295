// Keeping the player's place: what every way out and every way to another jigsaw
// saves, the saves at rest, animations left by a command, and failed quiet saves. The
// game runs its real main loop here, fed with events.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "game_fixture.h"
#include "library/library.h"

using namespace qv;

namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class KeepPlaceTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    library_reset();
    // Listed in this order, the built-in jigsaw last: cell 0, 1, 2 of the library.
    make_jigsaw("0000kelpo", 2, 2);
    make_jigsaw("a_fresh", 1, 2);
    make_jigsaw("mine", 2, 3);
    make_jigsaw("other", 2, 2);
  }

  std::string saved(const std::string& name, const std::string& ext = ".txt") {
    return gsave_dir + name + ext;
  }

  static void drain() {
    for (int guard = 0; guard < 1000 && !gended && headless_queue_size() > 0; ++guard)
      main_loop_pass();
    if (!gended) main_loop_pass();
  }
  static void key(int code) {
    headless_push({ev_kind::key_down, code, 0});
    headless_push({ev_kind::key_up, code, 0});
    drain();
  }
  static void keys(const std::vector<int>& codes) {
    for (int c : codes) key(c);
  }
  static void click(int x, int y) {
    headless_push_motion(x, y);
    headless_push({ev_kind::mouse_down, 0, 1});
    drain();
  }
  static void run_for(int ms) {
    const int until = millisecs() + ms;
    while (!gended && millisecs() < until) main_loop_pass();
  }

  // The opening under way: the built-in jigsaw flying home, the pointer hidden.
  static void opening() {
    main_loop_pass();
    main_loop_pass();
    ASSERT_EQ(gstate, game_state::anim);
    ASSERT_EQ(gstart, 1);
  }

  // The opening over, `name` started from the library and on the table.
  static void on_table(const std::string& name) {
    gauto_help = 0;
    opening();
    run_for(6000);
    ASSERT_EQ(gstate, game_state::jigsaw);
    ASSERT_EQ(start_jigsaw(name, 0), 1);
    main_loop_pass();
    ASSERT_EQ(place_changed(), 0);
  }

  // A change a save records: piece 2 moved and turned.
  static void play() {
    gpiece[2].x = 333;
    gpiece[2].y = 222;
    gpiece[2].a = 1;
  }

  // "other" (2 x 2) saved, and named in working_on.txt, for the ways that resume it;
  // written here, so that the game itself stays where it is.
  void other_saved() {
    std::vector<std::string> lines;
    for (int k = 1; k <= 4; ++k)
      for (int v : {100 + 50 * k, 300, 0, 1, 0, k, 0}) lines.push_back(std::to_string(v));
    for (int v : {10, 20, 30, 0, 0}) lines.push_back(std::to_string(v));
    ASSERT_TRUE(write_lines(saved("other"), lines));
    write_png(saved("other", ".png"), 264, 198, 1, 2, 3);
    ASSERT_TRUE(write_lines(gsave_dir + "working_on.txt", {"other"}));
  }
};

// Every way out and every way to another jigsaw, with the table changed or not: a
// changed jigsaw is saved exactly as S saves it, an unchanged one is not saved.
TEST_F(KeepPlaceTest, EveryWayOutAndToAnotherJigsawKeepsAChangedPlace) {
  struct way_type {
    const char* name;
    std::function<void(const std::string& root)> go;
    bool keeps;  // whether a changed "mine" is kept (a killed one is not)
  } ways[] = {
      {"Escape twice", [](auto&) { keys({key_escape, key_escape}); }, true},
      {"the exit pop-up's button",
       [](auto&) {
         key(key_escape);
         click((800 - image_width(gexit_img)) / 2 + 180, (600 - image_height(gexit_img)) / 2 + 50);
       },
       true},
      {"a termination request",
       [](auto&) {
         headless_push({ev_kind::quit, 0, 0});
         drain();
       },
       true},
      {"a library click", [](auto&) { key('N'); click(8 + 2 * 98 + 40, 100); }, true},  // "other"
      {"quick pick", [](auto&) { keys({'Q', 'Y'}); }, true},
      {"do new", [](auto&) { keys({'D', 'Y'}); }, true},
      {"fetch", [](auto&) { keys({key_equals, 'Y'}); }, true},
      {"the saved browser", [](auto&) { key('L'); click(100, 140); }, true},  // "other"
      {"a dropped photo",
       [](const std::string& root) {
         write_png(root + "/0002photo.png", 320, 240, 50, 60, 70);
         headless_push_drop(root + "/0002photo.png");
         drain();
         key('3');  // the size pop-up's 96 pieces
       },
       true},
      {"a kill of another jigsaw", [](auto&) { key('K'); click(8 + 40, 100); key('K'); }, true},
      {"a kill of this jigsaw", [](auto&) { key('K'); click(8 + 98 + 40, 100); key('K'); }, false},
  };
  for (const way_type& w : ways)
    for (const bool changed : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (changed ? ", changed" : ", unchanged"));
      TearDown();
      SetUp();
      other_saved();
      on_table("mine");
      if (changed) play();
      const std::vector<std::string> lines = saved_lines();
      w.go(root);
      EXPECT_EQ(glast_error, "");
      EXPECT_NE(gname == "mine" && !gended, true) << "still on the table";
      if (!changed || !w.keeps) {
        EXPECT_FALSE(std::filesystem::exists(saved("mine")));
        EXPECT_FALSE(std::filesystem::exists(saved("mine", ".png")));
        continue;
      }
      std::vector<std::string> got;
      ASSERT_TRUE(read_lines(saved("mine"), got));
      EXPECT_EQ(got, lines);
      ASSERT_TRUE(read_lines(gsave_dir + "working_on.txt", got));
      EXPECT_EQ(got, std::vector<std::string>{"mine"});
      // Byte for byte what S writes for the same table.
      const std::string txt = read_bytes(saved("mine")), png = read_bytes(saved("mine", ".png"));
      gended = 0;
      ASSERT_EQ(start_jigsaw("mine", 0), 1);
      save1();
      EXPECT_EQ(gmessage, "jigsaw saved");
      EXPECT_EQ(read_bytes(saved("mine")), txt);
      EXPECT_EQ(read_bytes(saved("mine", ".png")), png);
    }
}

// The opening's jigsaw is the game's until it is played: leaving during the opening or
// right after it saves nothing.
TEST_F(KeepPlaceTest, TheOpeningIsNeverSavedUnlessPlayed) {
  opening();
  key(key_escape);
  EXPECT_EQ(gended, 1);
  EXPECT_FALSE(std::filesystem::exists(saved("0000kelpo")));
  TearDown();
  SetUp();
  gauto_help = 0;
  opening();
  run_for(6000);
  ASSERT_EQ(complete(), 1);
  keys({key_escape, key_escape});
  EXPECT_EQ(gended, 1);
  EXPECT_FALSE(std::filesystem::exists(saved("0000kelpo")));
}

// A command that leaves the opening or the celebration before its end lands the flight
// first: the pointer comes back, the music stops, a celebrated jigsaw stays finished,
// and one that is replaced is kept finished.
TEST_F(KeepPlaceTest, LeavingAnAnimationLandsIt) {
  struct command_type {
    const char* name;
    std::vector<int> keys;
    const char* pop;  // a pop-up up before the keys, as one opened earlier would be
    bool replaces;    // the jigsaw on the table is replaced by another
  } commands[] = {
      {"L", {'L'}, "", false},          {"N", {'N'}, "", false},
      {"K", {'K'}, "", false},          {"Y on Q", {'Q', 'Y'}, "", true},
      {"Y on D", {'D', 'Y'}, "", true}, {"Y on =", {'Y'}, "=", true},
  };
  for (const command_type& c : commands)
    for (const bool celebration : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (celebration ? " in the celebration" : " in the opening"));
      TearDown();
      SetUp();
      other_saved();
      std::string flying = "0000kelpo";
      if (celebration) {
        on_table("mine");
        flying = "mine";
        solve();
        main_loop_pass();
        ASSERT_EQ(gstate, game_state::anim);
        ASSERT_EQ(gfinale, 1);
      } else {
        opening();
      }
      run_for(500);
      ASSERT_EQ(gstate, game_state::anim);
      ASSERT_NE(complete(), 1);  // mid-flight, scattered and ungrouped
      gpop = c.pop;
      keys(c.keys);
      EXPECT_NE(gstate, game_state::anim);
      EXPECT_EQ(gstart, 0);
      EXPECT_EQ(gmouse_visible, 1);
      EXPECT_FALSE(channel_playing(gmusic_chn));
      EXPECT_EQ(glast_error, "");
      if (!c.replaces) {
        EXPECT_EQ(gname, flying);
        EXPECT_EQ(complete(), 1);
        EXPECT_EQ(gfinale, 1);
      }
      // The opening's jigsaw is never kept; the celebrated one is kept finished.
      EXPECT_EQ(has_saved_game(flying), celebration && c.replaces ? 1 : 0);
      if (celebration && c.replaces) {
        ASSERT_EQ(start_jigsaw("mine", 0), 1);
        EXPECT_EQ(complete(), 1);
      }
      // Escape now asks first, whatever was under way.
      key(key_escape);
      EXPECT_EQ(gended, 0);
    }
}

// At rest: a changed jigsaw is saved once nothing has been carried for 10 s, then at
// most once a minute; an unchanged one never.
TEST_F(KeepPlaceTest, AChangedTableIsSavedAtRestOnceAMinute) {
  on_table("mine");
  run_for(70000);
  EXPECT_FALSE(std::filesystem::exists(saved("mine")));
  // Carried for a while, then put down.
  gmov = 2;
  run_for(3000);
  gmov = 0;
  play();
  run_for(9000);
  EXPECT_FALSE(std::filesystem::exists(saved("mine"))) << "10 s after the carry have not passed";
  run_for(2500);
  std::vector<std::string> got;
  ASSERT_TRUE(read_lines(saved("mine"), got));
  EXPECT_EQ(got, saved_lines());
  EXPECT_EQ(gmessage, "");  // quiet: no message, no sound
  EXPECT_EQ(headless_sound_plays("magic.wav"), 0);
  EXPECT_EQ(place_changed(), 0);
  // Changed again: not before a minute has passed since that save.
  gpiece[3].x = 444;
  run_for(40000);
  ASSERT_TRUE(read_lines(saved("mine"), got));
  EXPECT_NE(got, saved_lines());
  run_for(22000);
  ASSERT_TRUE(read_lines(saved("mine"), got));
  EXPECT_EQ(got, saved_lines());
}

// On the desktop a save at rest is written by the worker thread; the files it leaves
// are the same, and a failure comes back to be reported once.
TEST_F(KeepPlaceTest, ASaveAtRestOffTheGamesThreadWritesTheSameFiles) {
  background_threaded(true);
  on_table("mine");
  play();
  run_for(11000);
  background_wait();
  const std::string txt = read_bytes(saved("mine")), png = read_bytes(saved("mine", ".png"));
  ASSERT_FALSE(txt.empty());
  EXPECT_EQ(place_changed(), 0);
  save1();
  EXPECT_EQ(read_bytes(saved("mine")), txt);
  EXPECT_EQ(read_bytes(saved("mine", ".png")), png);
  // The next one fails: said once, and the table counts as changed again.
  gpiece[3].x = 444;
  std::filesystem::remove(saved("mine", ".png"));
  std::filesystem::create_directories(saved("mine", ".png") + "/x");
  // Keys to answer reports with: the report takes one, the pass's event one more.
  auto keys_taken = [] {
    background_wait();
    for (int i = 0; i < 3; ++i) headless_push({ev_kind::key_down, 'X', 0});
    main_loop_pass();
    const int taken = 3 - headless_queue_size();
    while (headless_queue_size() > 0) main_loop_pass();
    return taken;
  };
  run_for(61000);
  EXPECT_EQ(keys_taken(), 2);
  EXPECT_EQ(glast_error, "Unable to save to " + saved("mine", ".png"));
  EXPECT_EQ(place_changed(), 1);
  // Failing again a minute later, it is not said again.
  run_for(61000);
  EXPECT_EQ(keys_taken(), 1);
  EXPECT_EQ(place_changed(), 1);
  background_threaded(false);
}

// Jobs handed off run in order, away from the caller; waiting sees them all done, and
// the first failure is kept until asked for.
TEST(Background, JobsRunInOrderOffTheCallersThread) {
  background_threaded(true);
  std::vector<int> ran;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = true;
  for (int i = 0; i < 50; ++i)
    background_run([&, i] {
      elsewhere = elsewhere && std::this_thread::get_id() != caller;
      ran.push_back(i);
      return i == 7 ? std::string("seven") : i == 9 ? std::string("nine") : std::string();
    });
  background_wait();
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(elsewhere);
  EXPECT_EQ(background_failure(), "seven");
  EXPECT_EQ(background_failure(), "");
  // Stopping runs what is still queued.
  background_run([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ran.push_back(50);
    return std::string();
  });
  background_quit();
  EXPECT_EQ(ran.size(), 51u);
  background_threaded(false);
}

// A quiet save that fails says so once: it never holds the way out for more than one
// key, and not at all when the game is asked to end.
TEST_F(KeepPlaceTest, AFailedQuietSaveIsReportedOnce) {
  struct case_type {
    const char* name;
    std::vector<const char*> blocked;  // folders standing where files go
    const char* report;                // the file the report names
  } cases[] = {
      {"the saved file", {"mine.txt"}, "mine.txt"},
      {"the thumbnail and working_on.txt", {"mine.png", "working_on.txt"}, "mine.png"},
  };
  for (const case_type& c : cases)
    for (const bool quit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quit ? ", quit" : ", Escape twice"));
      TearDown();
      SetUp();
      on_table("mine");
      play();
      for (const char* b : c.blocked) std::filesystem::create_directories(gsave_dir + b + "/x");
      headless_push({ev_kind::key_down, key_escape, 0});
      headless_push({ev_kind::key_down, quit ? int{'A'} : int{key_escape}, 0});
      if (quit) headless_push({ev_kind::quit, 0, 0});
      // Keys to answer reports with; what is left shows how many were asked for.
      for (int i = 0; i < 3; ++i) headless_push({ev_kind::key_down, 'A', 0});
      drain();
      EXPECT_EQ(gended, 1);
      EXPECT_EQ(glast_error, "Unable to save to " + gsave_dir + c.report);
      EXPECT_EQ(headless_queue_size(), quit ? 3 : 2);
    }
}

// The game killed (SIGKILL) at random moments while it plays and saves quietly at rest:
// the save left is always one whole state the table was in, and it resumes.
TEST_F(KeepPlaceTest, KilledWhileSavingAtRestLeavesAWholeSave) {
  make_jigsaw("hundred", 10, 10, 20);
  on_table("hundred");
  // State i of the table, told apart by its colour.
  auto lay_out = [](int i) {
    for (int k = 1; k <= gtot; ++k) {
      gpiece[k].x = 30 + (k * 37 + i * 11) % 740;
      gpiece[k].y = 30 + (k * 53 + i * 7) % 540;
      gpiece[k].a = (k + i) % 4;
    }
    gred = i & 255, green = i >> 8 & 255, gblue = i >> 16 & 255;
  };
  // State after state, the clock jumping a minute between them: the pass after each
  // change saves it at rest. Returns after `n` states; a child never gets that far.
  auto play = [&](int first, int n, int told) {
    for (int i = first; i < first + n; ++i) {
      lay_out(i);
      delay(61000);
      main_loop_pass();
      if (told >= 0) {  // the first save is on the disk
        (void)!::write(told, "s", 1);
        ::close(told);
        told = -1;
      }
    }
  };
  const auto t0 = std::chrono::steady_clock::now();
  play(1, 10, -1);
  const auto per_save = (std::chrono::steady_clock::now() - t0) / 10;
  ASSERT_TRUE(has_saved_game("hundred"));
  std::mt19937 rng(20261213);
  const int kills = 200;
  int newer = 0, torn = 0, unusable = 0;
  for (int round = 1; round <= kills; ++round) {
    const auto wait = std::uniform_int_distribution<long>(0, 3 * per_save.count())(rng);
    const bool told = kill_child_after([&](int ready) { play(round * 1000, 1000, ready); },
                                       std::chrono::steady_clock::duration(wait));
    ASSERT_TRUE(told) << "the child saved nothing before it was killed";
    // Exactly the lines of one state, the child's first save or a later one.
    std::vector<std::string> lines;
    ASSERT_TRUE(read_lines(saved("hundred"), lines));
    const int i = lines.size() == 705 ? line_int(lines[700]) + 256 * line_int(lines[701]) +
                                            65536 * line_int(lines[702])
                                      : -1;
    lay_out(i);
    if (i < round * 1000 || lines != saved_lines()) {
      ++torn;
      continue;
    }
    newer += i > round * 1000;
    pixmap_type thumb;
    std::vector<std::string> working;
    if (!png_load(saved("hundred", ".png"), thumb) || thumb.w != 264 ||
        !read_lines(gsave_dir + "working_on.txt", working) ||
        working != std::vector<std::string>{"hundred"})
      ++torn;
    glast_error.clear();
    fetch_working_on();
    if (!glast_error.empty() || gname != "hundred" || saved_lines() != lines) ++unusable;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(unusable, 0);
  // What the kills cut short is cleared at the next start.
  bool ok = false;
  int leftovers = 0;
  for (const std::string& n : list_dir(gsave_dir, ok)) leftovers += is_writer_temp(n);
  remove_leftovers(gsave_dir);
  for (const std::string& n : list_dir(gsave_dir, ok)) EXPECT_FALSE(is_writer_temp(n)) << n;
  std::printf("%d kills: %d after a later save than the first, %d temporaries left behind\n",
              kills, newer, leftovers);
  RecordProperty("kills", kills);
  RecordProperty("newer", newer);
}

// Stale temporaries of the writer go at start-up, in the save folder and the player's
// library; nothing else there is touched.
TEST_F(KeepPlaceTest, StartUpRemovesTheWritersLeftovers) {
  const std::string lib = player_library();
  std::filesystem::create_directories(lib + "photo");
  const std::vector<std::string> stale = {gsave_dir + ".mine.txt.aB3xYz",
                                          gsave_dir + ".working_on.txt.000000",
                                          lib + ".pieces.txt.Qq9Zz1"};
  const std::vector<std::string> kept = {gsave_dir + "mine.txt", gsave_dir + ".mine.txt.abc",
                                         gsave_dir + ".hidden", lib + "photo/.x.txt.aB3xYz"};
  for (const std::string& f : stale) ASSERT_TRUE(write_lines(f, {"1"}));
  for (const std::string& f : kept) ASSERT_TRUE(write_lines(f, {"1"}));
  std::filesystem::create_directories(gsave_dir + ".folder.txt.aB3xYz");
  platform_quit();
  core_reset();
  main_loop_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
  gdata_override = std::string(QV_DATA_DIR) + "/";
  ASSERT_EQ(startup(), 0);
  for (const std::string& f : stale) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::is_directory(gsave_dir + ".folder.txt.aB3xYz"));
}

}  // namespace
