// Start-up, preferences, the message box and the display modes.
#include "game_fixture.h"
#include "platform/headless.h"

using namespace qv;

namespace {

using ShellTest = GameTest;

unsigned mode_of(const std::string& path) {
  return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
}

TEST_F(ShellTest, StartUpFormsFoldersAndTitle) {
  EXPECT_EQ(gtitle, "Quarvel v6");
  EXPECT_EQ(gsave_dir, root + "/home/.local/share/Vellmoor/Quarvel/");
  EXPECT_TRUE(is_dir(gsave_dir));
  EXPECT_EQ(gstate, game_state::title);
  EXPECT_EQ(display_width(), 800);
  EXPECT_EQ(gpop, "");
  EXPECT_EQ(headless_sound_plays("music.ogg"), 1);  // music before the first frame
  // The library is in the data folder, so nothing is copied to the shared tree.
  EXPECT_FALSE(is_dir(gshared_root + "/Vellmoor/Brimsel"));
  // The save folder and its parent are the player's own.
  EXPECT_EQ(mode_of(root + "/home/.local/share/Vellmoor"), 0700u);
  EXPECT_EQ(mode_of(gsave_dir), 0700u);
}

TEST_F(ShellTest, SaveFolderFollowsAnAbsoluteXdgDataHome) {
  std::filesystem::create_directories(root + "/kept");
  std::filesystem::permissions(root + "/kept", std::filesystem::perms(0755));
  const std::string home_share = root + "/home/.local/share";
  struct {
    std::string xdg;   // "-": not set
    std::string base;  // where Vellmoor/Quarvel then lies
  } cases[] = {
      {root + "/xdg/data", root + "/xdg/data"},  // missing levels are made, privately
      {root + "/kept/", root + "/kept"},         // an existing level keeps its mode
      {"relative/data", home_share},             // relative: ignored, as the XDG rules say
      {"", home_share},
      {"-", home_share},
  };
  for (const auto& c : cases) {
    if (c.xdg == "-")
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
    gsave_dir.clear();
    save_dir();
    EXPECT_EQ(gsave_dir, c.base + "/Vellmoor/Quarvel/") << c.xdg;
    EXPECT_TRUE(is_dir(gsave_dir)) << c.xdg;
    EXPECT_EQ(mode_of(c.base + "/Vellmoor"), 0700u) << c.xdg;
    EXPECT_EQ(mode_of(gsave_dir), 0700u) << c.xdg;
  }
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(mode_of(root + "/xdg"), 0700u);
  EXPECT_EQ(mode_of(root + "/xdg/data"), 0700u);
  EXPECT_EQ(mode_of(root + "/kept"), 0755u);
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

// The save folder and the player's library are the player's alone: at start-up a
// folder others may write into is closed to them, and any other keeps its mode.
TEST_F(ShellTest, StartUpClosesThePlayersFoldersToOthers) {
  const std::string lib = player_library();
  std::filesystem::create_directories(lib);
  const struct {
    unsigned before, after;
  } cases[] = {{0777, 0700}, {0770, 0700}, {0702, 0700}, {0755, 0755}, {0700, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    for (const std::string& dir : {gsave_dir, lib}) ASSERT_TRUE(set_mode(dir, c.before));
    start_game();
    EXPECT_EQ(mode_of(gsave_dir), c.after);
    EXPECT_EQ(mode_of(lib), c.after);
  }
}

// What a write or a kill cut short left under the game's own hidden names is gone at
// the next start, in the save folder and in the player's library; anything else of a
// like name (a link, the wrong kind of entry, a name that only looks like one) stays.
TEST_F(ShellTest, StartUpSweepsWhatCutShortWritesAndKillsLeft) {
  const std::string lib = player_library();
  std::filesystem::create_directories(lib);
  const std::string outside = root + "/outside.txt";
  ASSERT_TRUE(write_lines(outside, {"keep"}));
  const struct {
    std::string path;
    char kind;  // f: file, d: folder with a file in it, l: link to outside
    bool swept;
  } cases[] = {
      {gsave_dir + ".A.txt.Xy12Z9", 'f', true},
      {lib + ".pieces.txt.abcdef", 'f', true},
      {lib + ".quarvel-gone-Q1w2E3", 'd', true},
      {gsave_dir + ".quarvel-gone-zzzzzz", 'd', true},
      {gsave_dir + ".A.txt.Xy12Z", 'f', false},        // five letters
      {gsave_dir + ".A.png.abc_de", 'f', false},       // not a letter
      {lib + ".quarvel-gone-abcdefg", 'd', false},     // seven
      {lib + ".quarvel-gone-abcdef", 'f', false},      // a file, where the kill leaves folders
      {lib + ".beach.txt.abcdef", 'd', false},         // a folder, where the writer leaves files
      {gsave_dir + ".B.txt.ABCDEF", 'l', false},
      {lib + ".quarvel-gone-ABCDEF", 'l', false},
      {lib + ".beach.tmp-abcdef", 'd', false},         // a cut under way
      {gsave_dir + "A.txt", 'f', false},
  };
  for (const auto& c : cases) {
    if (c.kind == 'f') {
      ASSERT_TRUE(write_lines(c.path, {"x"}));
    }
    if (c.kind == 'd') {
      std::filesystem::create_directories(c.path);
      ASSERT_TRUE(write_lines(c.path + "/1.png", {"x"}));
    }
    if (c.kind == 'l') std::filesystem::create_symlink(outside, c.path);
  }
  start_game();
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(c.path)), !c.swept) << c.path;
  EXPECT_TRUE(file_exists(outside));
}

TEST_F(ShellTest, FirstRunCopiesTheNamedJigsawsIntoTheSharedTree) {
  // A library without the built-in jigsaw's pieces.txt, and a shared root of our own.
  const std::string lib = root + "/firstrun/";
  std::filesystem::create_directories(lib + "jigsaws/0000kelpo/sub");
  std::filesystem::create_directories(lib + "jigsaws/9995market1");
  ASSERT_TRUE(write_lines(lib + "jigsaws/0000kelpo/1.png", {"x"}));
  ASSERT_TRUE(write_lines(lib + "jigsaws/0000kelpo/.hidden", {"x"}));
  ASSERT_TRUE(write_lines(lib + "jigsaws/0000kelpo/sub/deep.txt", {"x"}));
  ASSERT_TRUE(write_lines(lib + "jigsaws/9995market1/pieces.txt", {"1", "1"}));
  gdata = gnew = lib;
  gshared_root = root + "/shared";
  std::filesystem::create_directories(gshared_root);
  mac_init();
  const std::string j = gshared_root + "/Vellmoor/Brimsel/jigsaws/";
  auto mode = mode_of;
  EXPECT_EQ(mode(gshared_root + "/Vellmoor"), 0777u);
  EXPECT_EQ(mode(j + "0000kelpo"), 0777u);
  EXPECT_EQ(mode(j + "0000kelpo/1.png"), 0666u);
  EXPECT_EQ(mode(j + "0000kelpo/sub"), 0666u);  // the entry itself, not what is in it
  EXPECT_NE(mode(j + "0000kelpo/sub/deep.txt"), 0666u);
  EXPECT_NE(mode(j + "0000kelpo/.hidden"), 0666u);
  EXPECT_EQ(mode(j + "9995market1/pieces.txt"), 0666u);
  // With the library in place the first run does nothing.
  std::filesystem::remove_all(gshared_root + "/Vellmoor");
  ASSERT_TRUE(write_lines(lib + "jigsaws/0000kelpo/pieces.txt", {"1", "1"}));
  mac_init();
  EXPECT_FALSE(is_dir(gshared_root + "/Vellmoor"));
  // Where the tree lies in the player's own data folder, beside the save folder (Linux),
  // nothing in it is opened up to others, least of all the save folder's parent.
  std::filesystem::remove(lib + "jigsaws/0000kelpo/pieces.txt");
  gshared_root = root + "/home/.local/share";
  mac_init();
  const std::string own = gshared_root + "/Vellmoor/Brimsel/jigsaws/";
  EXPECT_TRUE(is_dir(own + "0000kelpo"));
  EXPECT_TRUE(file_exists(own + "9995market1/pieces.txt"));
  EXPECT_EQ(mode(gshared_root + "/Vellmoor"), 0700u);
  EXPECT_EQ(mode(gshared_root + "/Vellmoor/Brimsel"), 0700u);
  EXPECT_EQ(mode(own + "0000kelpo"), 0700u);
  EXPECT_NE(mode(own + "0000kelpo/1.png"), 0666u);
}

TEST_F(ShellTest, PreferencesReadByTheLineRules) {
  struct {
    std::vector<std::string> lines;
    int auto_help, large, sound, window, hint, save, keep, red;
  } cases[] = {
      {{"1", "0", "1"}, 1, 0, 1, 1, 1, 1, 0, 0},
      {{}, 0, 0, 0, 1, 1, 1, 0, 0},                     // empty: rows 1..3 read as 0
      {{"0", "1", "1", "0", "0", "0", "1"}, 0, 1, 1, 0, 0, 0, 1, 0},  // colour lines missing
      {{"0", "0", "1", "1", "1", "1", "1", "7", "8", "9"}, 0, 0, 1, 1, 1, 1, 1, 7},
      {{"garbage\x01\xff", "yes", "-"}, 0, 0, 0, 1, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    prefer_reset();
    gfull_screen0 = 0;
    gwindow0 = 1;
    ghelp_popup = 1;
    gsound = 1;
    gred = 55;
    ASSERT_TRUE(write_lines(gsave_dir + "prefer.txt", c.lines));
    fetch_prefer();
    EXPECT_EQ(gauto_help, c.auto_help);
    EXPECT_EQ(gfull_screen0, c.large);
    EXPECT_EQ(gsound, c.sound);
    EXPECT_EQ(gwindow0, c.window);
    EXPECT_EQ(ghelp_popup, c.hint);
    EXPECT_EQ(gsave, c.save);
    EXPECT_EQ(gbgd_save, c.keep);
    EXPECT_EQ(gred, c.keep ? c.red : 55);
    if (c.keep) {
      EXPECT_EQ(gredk, c.red);
    }
  }
}

TEST_F(ShellTest, SavingPreferencesWritesSevenOrTenLines) {
  gbgd_save = 0;
  save_prefer();
  std::vector<std::string> lines;
  ASSERT_TRUE(read_lines(gsave_dir + "prefer.txt", lines));
  EXPECT_EQ(lines.size(), 7u);
  gbgd_save = 1;
  gred = 12;
  green = 34;
  gblue = 56;
  save_prefer();
  ASSERT_TRUE(read_lines(gsave_dir + "prefer.txt", lines));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[9], "56");
  EXPECT_EQ(greenk, 34);
}

TEST_F(ShellTest, RefreshFileGivesTheFullScreenRate) {
  ASSERT_TRUE(write_lines(gsave_dir + "refresh.txt", {"75"}));
  fetch_prefer();
  EXPECT_EQ(refresh_rate, 75);
}

TEST_F(ShellTest, MessageBoxGeometryAndColours) {
  set_cls_color(0, 0, 0);
  cls();
  const std::string t = "Quarvel v6 odd";
  message(t, 0, 1.0f);
  set_font(gfont1);
  const int w = text_width(t), h = text_height(t);
  const int lx = 400 - w / 2, ty = 300 - h / 2;
  const pixmap_type pm = grab_pixmap(0, 0, 800, 600);
  auto px = [&](int x, int y) {
    int r, g, b, a;
    pixmap_read(pm, x, y, r, g, b, a);
    return std::array<int, 3>{r, g, b};
  };
  EXPECT_EQ(px(lx - 12, ty - 12), (std::array<int, 3>{64, 64, 255}));  // outer rim
  EXPECT_EQ(px(lx - 13, ty - 12), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(px(lx - 10, ty - 10), (std::array<int, 3>{0, 0, 128}));    // navy when opaque
  EXPECT_EQ(px(lx + w + 11, ty + h + 11), (std::array<int, 3>{64, 64, 255}));
  EXPECT_EQ(px(lx + w + 12, ty + h + 12), (std::array<int, 3>{0, 0, 0}));

  cls();
  set_blend(blend_mode::add);
  message(t, 0, 0.5f);
  EXPECT_EQ(get_blend(), blend_mode::add);  // the caller's blend comes back
  const pixmap_type half = grab_pixmap(0, 0, 800, 600);
  int r, g, b, a;
  // Cyan at half over the blue rim at half over black.
  pixmap_read(half, lx - 10, ty - 10, r, g, b, a);
  EXPECT_NEAR(r, 16, 2);
  EXPECT_NEAR(g, 143, 2);
  EXPECT_NEAR(b, 191, 2);
}

// However long, a message fits the screen and keeps its start and its end readable.
TEST_F(ShellTest, LongMessagesFitTheScreen) {
  set_font(gfont2);
  const std::string deep = "/home/" + std::string(4000, 'd') + "/.local";
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "word" + std::to_string(i) + " ";
  many += "end";
  const struct {
    std::string text;
    size_t lines;  // 0: any number that fits
  } cases[] = {
      {"Unable to access /home/x", 1},
      {"Unable to access " + deep + " - press any key", 0},
      {std::string(20000, 'x'), 1},
      {many, 0},
      {"", 1},
  };
  const int w = display_width() - 40, h = display_height() - 40;
  for (const auto& c : cases) {
    const std::vector<std::string> lines = fit_text(c.text, w, h);
    ASSERT_FALSE(lines.empty());
    if (c.lines) {
      EXPECT_EQ(lines.size(), c.lines) << c.text.substr(0, 40);
    }
    EXPECT_LE(static_cast<int>(lines.size()) * text_height("Ag"), h) << c.text.substr(0, 40);
    for (const std::string& l : lines) EXPECT_LE(text_width(l), w) << l;
    EXPECT_EQ(lines.front().substr(0, 4), c.text.substr(0, 4));
    const std::string& last = lines.back();
    EXPECT_EQ(last.substr(last.size() - std::min<size_t>(3, last.size())),
              c.text.substr(c.text.size() - std::min<size_t>(3, c.text.size())));
  }
  // The report itself draws and waits for its key.
  headless_push({ev_kind::key_down, 'A', 0});
  error_exit("Unable to access " + deep);
  EXPECT_EQ(glast_error, "Unable to access " + deep);
}

TEST_F(ShellTest, ScreenSwitchesAndTheModeReport) {
  f2();
  EXPECT_EQ(gmessage, "width:800 height:600 depth:0 freq:60");
  full_screen();
  EXPECT_EQ(display_width(), 1024);
  full_screen();
  EXPECT_EQ(display_width(), 800);
  window();
  EXPECT_EQ(gwindow, 0);
  window();
  EXPECT_EQ(gwindow, 1);
  f2();
  EXPECT_EQ(gmessage, "width:800 height:600 depth:0 freq:60");
}

TEST_F(ShellTest, FullScreenModeChoice) {
  struct {
    std::vector<display_mode> modes;
    int rate;
    int depth, hz, result;
  } cases[] = {
      {{{800, 600, 32, 60}, {800, 600, 32, 75}, {1024, 768, 32, 85}}, 0, 32, 75, 1},
      {{{800, 600, 16, 70}, {800, 600, 16, 60}}, 0, 16, 70, 1},
      {{{800, 600, 32, 0}, {800, 600, 16, 0}}, 0, 32, 60, 1},  // 0 Hz counts as none
      {{}, 0, 32, 60, 1},
      {{{800, 600, 32, 60}}, 85, 32, 85, 0},  // refresh.txt wins and says so
  };
  for (const auto& c : cases) {
    headless_set_modes(c.modes);
    refresh_rate = c.rate;
    gwindow = 0;
    EXPECT_EQ(graphics_set(800, 600), c.result);
    EXPECT_EQ(display_depth(), c.depth);
    EXPECT_EQ(display_hz(), c.hz);
  }
}

// Start-up with a save folder that can't be made, and with no display at all.
class StartFailureTest : public ::testing::Test {
 protected:
  // A fresh start on the headless backend with the given data folder; startup's status.
  static int start(const std::string& data) {
    core_reset();
    main_loop_reset();
    puzzle_reset();
    prefer_reset();
    std::string why;
    if (!platform_init(backend_kind::headless, why)) return -1;
    gdata_override = data;
    return startup();
  }

  void TearDown() override {
    headless_fail_display(false);
    platform_quit();
  }
};

TEST_F(StartFailureTest, SaveFolderThatCantBeMadeIsShownOnceTheDisplayIsOpen) {
  char tmpl[] = "/tmp/qv-home-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // A file where the folder should go: nothing can be created below it.
  const std::string home = tmpl;
  ASSERT_TRUE(write_lines(home + "/.local", {"not a folder"}));
  setenv("HOME", home.c_str(), 1);
  core_reset();
  main_loop_reset();
  puzzle_reset();
  prefer_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why));
  gdata_override = std::string(QV_DATA_DIR) + "/";
  EXPECT_EQ(startup(), 0);
  EXPECT_EQ(glast_error, "Unable to access " + home + "/.local");
  EXPECT_EQ(gstate, game_state::title);  // the game goes on
  std::filesystem::remove_all(home);
}

// A HOME that does not exist, however deep or long, is reported and not built: the
// game makes the missing levels of its data home below the home folder, never the home
// folder or anything above it.
TEST_F(StartFailureTest, AMissingHomeIsReportedNotMade) {
  char tmpl[] = "/tmp/qv-home-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string top = tmpl;
  for (const std::string& home : {top + "/gone", top + "/gone/" + std::string(3000, 'h'), std::string()}) {
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(start(std::string(QV_DATA_DIR) + "/"), 0) << home.size();
    EXPECT_EQ(glast_error, "Unable to access " + (home.empty() ? "/.local" : top + "/gone"))
        << home.size();
    EXPECT_EQ(gstate, game_state::title) << home.size();
    EXPECT_FALSE(std::filesystem::exists(top + "/gone")) << home.size();
    platform_quit();
  }
  EXPECT_FALSE(std::filesystem::exists("/.local/share/Vellmoor"));
  std::filesystem::remove_all(top);
}

// Without its data folder the game says so, and where it looked, and ends with a
// failure status instead of showing a black screen.
TEST_F(StartFailureTest, AMissingDataFolderEndsTheGame) {
  char tmpl[] = "/tmp/qv-nodata-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string top = tmpl;
  std::filesystem::create_directories(top + "/home");
  std::filesystem::create_directories(top + "/empty");
  setenv("HOME", (top + "/home").c_str(), 1);
  for (const std::string& data : {top + "/none/", top + "/empty/"}) {
    testing::internal::CaptureStderr();
    EXPECT_NE(start(data), 0) << data;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string m = "The data folder is missing: it was looked for at " + data;
    EXPECT_EQ(glast_error, m);
    EXPECT_NE(err.find(m), std::string::npos) << err;
    platform_quit();
  }
  std::filesystem::remove_all(top);
}

TEST_F(StartFailureTest, NoDisplayEndsWithAStatus) {
  core_reset();
  main_loop_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why));
  headless_fail_display(true);
  gdata_override = std::string(QV_DATA_DIR) + "/";
  EXPECT_NE(startup(), 0);
  EXPECT_FALSE(gdisplay_why.empty());
}

}  // namespace
