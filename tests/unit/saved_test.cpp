// Saving a jigsaw and resuming it: the file, the thumbnail, what comes back, and what
// a save that can't be used leaves alone.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <tuple>

#include "boxes/boxes.h"
#include "game_fixture.h"
#include "library/library.h"
#include "platform/headless.h"

using namespace qv;

namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Everything a resume could change, to tell "restored" and "left alone" exactly.
struct table_type {
  std::vector<std::array<int, 8>> pieces;  // x, y, a, visible, gp, box, edge, image
  std::vector<int> z;
  std::string name;
  int tot, red, grn, blue, counter, full, pic_visible, swatch_visible, width;
  std::string state;

  static table_type now() {
    table_type t;
    for (int k = 1; k <= max_pieces; ++k) {
      const piece_type& p = gpiece[k];
      t.pieces.push_back({p.x, p.y, p.a, p.visible, p.gp, p.box, p.edge,
                          static_cast<int>(reinterpret_cast<uintptr_t>(p.img) & 0x7fffffff)});
      t.z.push_back(gz[k]);
    }
    t.name = gname;
    t.tot = gtot;
    t.red = gred;
    t.grn = green;
    t.blue = gblue;
    t.counter = gp_curr;
    t.full = gfull_screen;
    t.pic_visible = gpic_visible;
    t.swatch_visible = gswatch_visible;
    t.width = display_width();
    t.state = state_name(gstate);
    return t;
  }
  bool operator==(const table_type&) const = default;

  // What a save keeps of each piece: x, y, a, visible, gp, box.
  std::vector<std::array<int, 6>> saved_fields() const {
    std::vector<std::array<int, 6>> out;
    for (int k = 0; k < tot; ++k) {
      const auto& p = pieces[k];
      out.push_back({p[0], p[1], p[2], p[3], p[4], p[5]});
    }
    return out;
  }
};

class SavedTest : public GameTest {
 protected:
  // A state of the table that differs for every i and passes every check: positions
  // all over the table, all four turns, hidden pieces, three groups, pieces in every
  // box, a drawing order turned by i, a colour and a group counter from i.
  static void lay_out(int i) {
    for (int k = 1; k <= gtot; ++k) {
      piece_type& p = gpiece[k];
      p.x = 30 + (k * 37 + i * 11) % 740;
      p.y = 30 + (k * 53 + i * 7) % 540;
      p.a = (k + i) % 4;
      p.visible = (k + i) % 5 != 0 ? 1 : 0;
      p.gp = k % 3 == 0 ? 1 + (k / 3 + i) % 3 : 0;
      p.box = p.gp == 0 ? (k + i) % 6 : 0;
      gz[k] = 1 + (k - 1 + i) % gtot;
    }
    gred = i % 256;
    green = (i * 3) % 256;
    gblue = (i * 7) % 256;
    gp_curr = 10 + i;
  }

  // The saved file as it must be for the table as it stands.
  static std::vector<std::string> expected_lines() {
    std::vector<std::string> lines;
    for (int k = 1; k <= gtot; ++k) {
      const piece_type& p = gpiece[k];
      for (int v : {p.x, p.y, p.a, p.visible, p.gp, gz[k], p.box}) lines.push_back(std::to_string(v));
    }
    for (int v : {gred, green, gblue, gfull_screen, gp_curr}) lines.push_back(std::to_string(v));
    return lines;
  }

  std::string saved(const std::string& name, const std::string& ext = ".txt") {
    return gsave_dir + name + ext;
  }

  // Starts `name` from the library as a player would, scattered, on the table.
  void start(const std::string& name) {
    gname = name;
    reset();
    ASSERT_EQ(load_fixed(name), 1);
    shuffle();
    gstate = game_state::jigsaw;
  }
};

TEST_F(SavedTest, AHundredPieceSaveIs705LinesAndComesBackExactly) {
  make_jigsaw("hundred", 10, 10, 20);
  start("hundred");
  lay_out(7);
  const std::vector<std::string> want = expected_lines();
  const table_type before = table_type::now();
  save1();
  std::vector<std::string> lines;
  ASSERT_TRUE(read_lines(saved("hundred"), lines));
  EXPECT_EQ(lines.size(), 705u);
  EXPECT_EQ(lines, want);
  EXPECT_EQ(read_bytes(saved("hundred")).substr(0, 5), lines[0] + "\r\n");
  ASSERT_TRUE(read_lines(gsave_dir + "working_on.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"hundred"}));
  // The player's alone, whatever the umask lets others have.
  for (const std::string& f : {saved("hundred"), saved("hundred", ".png"), gsave_dir + "working_on.txt"})
    EXPECT_EQ(mode_of(f), 0600u) << f;
  pixmap_type thumb;
  ASSERT_TRUE(png_load(saved("hundred", ".png"), thumb));
  EXPECT_EQ(thumb.w, 264);
  EXPECT_EQ(thumb.h, 198);
  EXPECT_EQ(gload_page, 0);

  // Something else on the table, then fetch.
  make_jigsaw("other", 2, 3);
  start("other");
  gpic_visible = 1;
  fetch_working_on();
  EXPECT_EQ(glast_error, "");
  const table_type after = table_type::now();
  EXPECT_EQ(after.saved_fields(), before.saved_fields());
  EXPECT_EQ(after.z, before.z);
  EXPECT_EQ(gname, "hundred");
  EXPECT_EQ(gtot, 100);
  EXPECT_EQ(gp_curr, before.counter);
  EXPECT_EQ(std::tie(gred, green, gblue), std::tie(before.red, before.grn, before.blue));
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gpic_visible, 0);
}

TEST_F(SavedTest, ResumingRestoresTheGroupSwitchAndSpreadsBorderOverGroups) {
  make_jigsaw("grid", 3, 3);
  start("grid");
  // Piece 1 (a corner) and piece 5 (the middle) in one group; piece 6 alone.
  gpiece[1].gp = gpiece[5].gp = 4;
  gpiece[1].visible = gpiece[5].visible = 0;
  gp_curr = 4;
  save1();
  start("grid");
  EXPECT_EQ(gpiece[5].edge, 0);
  EXPECT_EQ(group_vis, 1);
  fetch_working_on();
  EXPECT_EQ(gpiece[5].edge, 1);
  EXPECT_EQ(gpiece[6].edge, 1);  // on the border by itself
  EXPECT_EQ(gpiece[5].visible, 0);
  EXPECT_EQ(group_vis, 0);
  // load_it alone lays the save onto the jigsaw loaded, as it is.
  ASSERT_EQ(load_fixed("grid"), 1);
  load_it();
  EXPECT_EQ(gpiece[5].gp, 4);
  EXPECT_EQ(gp_curr, 4);
  std::filesystem::remove(saved("grid"));
  load_it();
  EXPECT_EQ(glast_error, "Unable to access " + saved("grid"));
}

TEST_F(SavedTest, AFinishedJigsawSavesItsOwnPicture) {
  make_jigsaw("done", 2, 2);
  write_png(folder("done") + "/tn.png", 300, 200, 1, 2, 3);
  load_solved("done");
  gname = "done";
  for (int k = 1; k <= gtot; ++k) gpiece[k].gp = 1;
  ASSERT_EQ(complete(), 1);
  ASSERT_EQ(save(), 1);
  pixmap_type thumb;
  ASSERT_TRUE(png_load(saved("done", ".png"), thumb));
  EXPECT_EQ(std::tie(thumb.w, thumb.h), std::make_tuple(300, 200));
  int r, g, b, a;
  pixmap_read(thumb, 150, 100, r, g, b, a);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(1, 2, 3));
  // Finished by solve, every piece is in group 1 with the counter still at 0: saved
  // with the counter at the group's number, the save loads again.
  gp_curr = 0;
  ASSERT_EQ(save(), 1);
  std::vector<std::string> lines;
  ASSERT_TRUE(read_lines(saved("done"), lines));
  EXPECT_EQ(lines.back(), "1");
  ASSERT_EQ(load_fixed("done"), 1);
  load_it();
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(complete(), 1);
  // Turned, it is not finished: the table is grabbed instead.
  for (int k = 1; k <= gtot; ++k) gpiece[k].a = 1;
  ASSERT_EQ(save(), 1);
  ASSERT_TRUE(png_load(saved("done", ".png"), thumb));
  EXPECT_EQ(std::tie(thumb.w, thumb.h), std::make_tuple(264, 198));
}

TEST_F(SavedTest, ALargeSaveShowsTheWholeTableAndSwitchesASmallScreen) {
  make_jigsaw("big", 2, 2);
  start("big");
  full_screen();
  ASSERT_EQ(display_width(), 1024);
  gred = green = gblue = 0;
  // Piece 4 in the bottom-right corner, beyond what the small size would show.
  gpiece[4].x = 1000;
  gpiece[4].y = 740;
  gpiece[4].a = 0;
  save1();
  pixmap_type thumb;
  ASSERT_TRUE(png_load(saved("big", ".png"), thumb));
  int r, g, b, a;
  pixmap_read(thumb, 1000 * 264 / 1024, 740 * 198 / 768, r, g, b, a);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(80, 100, 200));
  EXPECT_EQ(expected_lines()[7 * 4 + 3], "1");

  full_screen();
  ASSERT_EQ(display_width(), 800);
  gnew_page = 3;
  gload_page = 2;
  fetch_working_on();
  EXPECT_EQ(gfull_screen, 1);
  EXPECT_EQ(display_width(), 1024);
  EXPECT_EQ(gnew_page, 1);
  EXPECT_EQ(gload_page, 1);
  EXPECT_EQ(gpiece[4].x, 1000);
  // Unbuilt lists stay unbuilt.
  full_screen();
  gnew_page = gload_page = 0;
  fetch_working_on();
  EXPECT_EQ(gfull_screen, 1);
  EXPECT_EQ(gnew_page, 0);
  EXPECT_EQ(gload_page, 0);
}

TEST_F(SavedTest, FetchResumesTheLastSavedAfterAnotherWasStarted) {
  // Sizes where lay_out's groups have two pieces each: a group of one is read as loose.
  make_jigsaw("first", 4, 5);
  make_jigsaw("second", 5, 4);
  start("second");
  lay_out(4);
  const table_type want = table_type::now();
  start("first");
  lay_out(3);
  save1();
  start("second");
  lay_out(4);
  save1();
  start("first");  // another jigsaw since, never saved
  fetch_working_on();
  EXPECT_EQ(gname, "second");
  EXPECT_EQ(gtot, 20);
  EXPECT_EQ(table_type::now().saved_fields(), want.saved_fields());
  EXPECT_EQ(table_type::now().z, want.z);
}

TEST_F(SavedTest, SavingConfirmsWithMessageAndSound) {
  make_jigsaw("ok", 2, 2);
  start("ok");
  struct {
    int save, sound;
    const char* message;
    int plays;
  } cases[] = {{1, 1, "jigsaw saved", 1}, {0, 1, "", 1}, {1, 0, "jigsaw saved", 0}, {0, 0, "", 0}};
  int played = headless_sound_plays("magic.wav");
  for (const auto& c : cases) {
    gsave = c.save;
    gsound = c.sound;
    gmessage.clear();
    save1();
    EXPECT_EQ(gmessage, c.message) << c.save << c.sound;
    EXPECT_EQ(headless_sound_plays("magic.wav") - played, c.plays) << c.save << c.sound;
    played = headless_sound_plays("magic.wav");
  }
  EXPECT_LE(headless_sound_loads("magic.wav"), 1);  // loaded once, then held
}

// A save that can't be written whole is reported and lands nothing of itself: the last
// save of that jigsaw, both its files, and working_on.txt stay as they were, and S says
// nothing more. The picture goes first and the text last, so each can be what fails.
TEST_F(SavedTest, ASaveThatCantBeWrittenIsReportedAndLandsNothing) {
  make_jigsaw("ok", 2, 2);
  make_jigsaw("blocked", 2, 2);
  const struct {
    const char* in_the_way;  // the file a folder stands in place of
    const char* reported;
  } cases[] = {{".txt", ".txt"}, {".png", ".png"}, {"", ".png"}};  // "": no save folder
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("in the way: ") + c.in_the_way);
    const std::string save_folder = gsave_dir;
    start("blocked");
    lay_out(1);
    save1();
    start("ok");
    save1();
    std::string kept_txt = read_bytes(saved("blocked")), kept_png = read_bytes(saved("blocked", ".png"));
    if (*c.in_the_way) {
      std::filesystem::remove(saved("blocked", c.in_the_way));
      std::filesystem::create_directories(saved("blocked", c.in_the_way));
      (std::string(c.in_the_way) == ".txt" ? kept_txt : kept_png).clear();
    }
    start("blocked");
    lay_out(2);
    if (!*c.in_the_way) gsave_dir = root + "/gone/";
    gsave = 1;
    gmessage.clear();
    glast_error.clear();
    const int played = headless_sound_plays("magic.wav");
    save1();
    EXPECT_EQ(glast_error, "Unable to save to " + saved("blocked", c.reported));
    EXPECT_EQ(gmessage, "");
    EXPECT_EQ(headless_sound_plays("magic.wav"), played);
    EXPECT_EQ(save(), 0);
    gsave_dir = save_folder;
    // The folder in the way reads as nothing.
    for (const auto& [ext, kept] : {std::pair{".txt", kept_txt}, std::pair{".png", kept_png}})
      EXPECT_EQ(is_dir(saved("blocked", ext)) ? "" : read_bytes(saved("blocked", ext)), kept) << ext;
    std::vector<std::string> lines;
    ASSERT_TRUE(read_lines(gsave_dir + "working_on.txt", lines));
    EXPECT_EQ(lines, std::vector<std::string>{"ok"});
    bool ok = false;
    for (const std::string& n : list_dir(gsave_dir, ok)) EXPECT_FALSE(is_writer_temp(n)) << n;
    std::filesystem::remove_all(saved("blocked"));
    std::filesystem::remove_all(saved("blocked", ".png"));
  }
}

// A file-size limit (ulimit -f) below a save's size: the save fails and says so, as on
// a full disk, and the game goes on; the signal such a write raises would end it. Run
// in a child that starts the game with the signal's default action, as a shell gives it.
TEST_F(SavedTest, ASaveOverTheFileSizeLimitIsReportedNotFatal) {
  make_jigsaw("limited", 2, 2);
  start("limited");
  lay_out(1);
  save1();
  const std::string old_txt = read_bytes(saved("limited")), old_png = read_bytes(saved("limited", ".png"));
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_DFL);
        start_game();
        start("limited");
        lay_out(2);
        // Far below either file of the pair.
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        const int wrote = save();
        // The report goes to a file as well, which must take it.
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        fprintf(stderr, "%s\n", glast_error.c_str());
        _exit(wrote == 0 && glast_error.rfind("Unable to save to " + gsave_dir, 0) == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Unable to save to .*/limited\\.png");
  EXPECT_EQ(read_bytes(saved("limited")), old_txt);
  EXPECT_EQ(read_bytes(saved("limited", ".png")), old_png);
}

TEST_F(SavedTest, ALinkInTheSaveFolderIsReplacedNotFollowed) {
  make_jigsaw("linked", 2, 2);
  start("linked");
  const std::string outside = root + "/outside.txt";
  ASSERT_TRUE(write_lines(outside, {"precious"}));
  std::filesystem::create_symlink(outside, saved("linked"));
  std::filesystem::create_symlink(outside, saved("linked", ".png"));
  std::filesystem::create_symlink(outside, gsave_dir + "working_on.txt");
  save1();
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(read_bytes(outside), "precious\r\n");
  for (const std::string& f : {saved("linked"), saved("linked", ".png"), gsave_dir + "working_on.txt"})
    EXPECT_FALSE(std::filesystem::is_symlink(f)) << f;
}

// A save that can't be used is reported and changes nothing: not the table, not the
// file, not the state.
TEST_F(SavedTest, ABadSaveLeavesTheTableAndTheFileAlone) {
  make_jigsaw("sav", 4, 5);
  make_jigsaw("cur", 2, 3);
  start("sav");
  lay_out(2);
  save1();
  const std::vector<std::string> good = expected_lines();
  const std::string path = saved("sav");

  using edit = std::function<void(std::vector<std::string>&)>;
  auto set = [](size_t line, const std::string& v) {
    return edit([=](std::vector<std::string>& l) { l[line - 1] = v; });
  };
  struct bad_case {
    const char* name;
    edit change;
    const char* report;  // what the report says after the path
  } cases[] = {
      {"a line short", [](auto& l) { l.pop_back(); }, ": 144 lines where a jigsaw of 20 pieces has 145"},
      {"a line more", [](auto& l) { l.push_back("0"); }, ": 146 lines"},
      {"empty file", [](auto& l) { l.clear(); }, ": 0 lines"},
      {"turn 4", set(3, "4"), ": line 3: a turn is 0 to 3"},
      {"turn -1", set(7 + 3, "-1"), ": line 10: a turn is 0 to 3"},
      {"shown 2", set(4, "2"), ": line 4: shown is 0 or 1"},
      {"negative group", set(5, "-3"), ": line 5: a group number"},
      {"order twice", set(13, good[5]), ": line 13: the drawing order"},
      {"order 0", set(6, "0"), ": line 6: the drawing order"},
      {"order past the end", set(6, "21"), ": line 6: the drawing order"},
      {"box 6", set(7, "6"), ": line 7: a box is 0 to 5"},
      {"box -1", set(7, "-1"), ": line 7: a box is 0 to 5"},
      {"negative counter", set(145, "-1"), ": line 145: the group counter -1 is out of range"},
      {"counter overflowing", set(145, "2147483647"), ": line 145: the group counter"},
      {"not a number", set(2, "12abc"), ": line 2 is not a number"},
      {"blank line", set(9, ""), ": line 9 is not a number"},
      {"colour 256", set(141, "256"), ": a colour is 0 to 255"},
      {"size 2", set(144, "2"), ": line 144: the size is 0 or 1"},
      {"far off the table", set(1, "-2147483648"), ": piece 1 lies far off the table"},
  };
  for (const bad_case& c : cases) {
    std::vector<std::string> lines = good;
    c.change(lines);
    ASSERT_TRUE(write_lines(path, lines));
    const std::string bytes = read_bytes(path);
    start("cur");
    lay_out(5);
    gpiece[2].edge = 1;
    gpic_visible = 1;
    gswatch_visible = 1;
    const table_type before = table_type::now();
    glast_error.clear();
    fetch_working_on();
    EXPECT_EQ(glast_error.rfind("can't use " + path + c.report, 0), 0u) << c.name << ": " << glast_error;
    EXPECT_TRUE(table_type::now() == before) << c.name;
    EXPECT_EQ(read_bytes(path), bytes) << c.name;
  }
}

// A group of one piece (a damaged or hand-made save) resumes as a loose piece, within
// the table's rules, instead of costing the player the save.
TEST_F(SavedTest, AGroupOfOnePieceResumesLoose) {
  make_jigsaw("sav", 4, 5);
  start("sav");
  lay_out(2);
  save1();
  std::vector<std::string> lines = expected_lines();
  lines[7 * (3 - 1) + 4] = "7";  // piece 3 alone in group 7
  lines[144] = "7";              // and the counter past it
  ASSERT_TRUE(write_lines(saved("sav"), lines));
  gpiece[3].gp = 5;
  glast_error.clear();
  fetch_working_on();
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(gpiece[3].gp, 0);
  loosened_groups loose;
  loose.any = true;
  EXPECT_EQ(table_fault(&loose), "");
}

// What stands where a save or its jigsaw should be: reported, nothing changed.
TEST_F(SavedTest, MissingSavesAndJigsawsLeaveTheTableAlone) {
  make_jigsaw("cur", 2, 3);
  const std::string working_on = gsave_dir + "working_on.txt";
  const std::string fetch_none = "I can't find any saved jigsaws to fetch";
  struct case_type {
    const char* name;
    std::function<void()> make;
    std::string error;    // the report, "" for none
    std::string message;  // gmessage afterwards
  };
  const std::string sav = gsave_dir + "sav.txt";
  const std::vector<case_type> cases = {
      {"no working_on.txt", [&] { std::filesystem::remove(working_on); }, "", fetch_none},
      {"empty working_on.txt", [&] { write_lines(working_on, {}); }, "", fetch_none},
      {"working_on.txt a folder",
       [&] {
         std::filesystem::remove(working_on);
         std::filesystem::create_directories(working_on);
       },
       "", fetch_none},
      {"working_on.txt a FIFO",
       [&] {
         std::filesystem::remove_all(working_on);
         ::mkfifo(working_on.c_str(), 0600);
       },
       "", fetch_none},
      {"working_on.txt too long",
       [&] {
         std::filesystem::remove_all(working_on);
         write_lines(working_on, {"sav", std::string(5000, 'x')});
       },
       "", fetch_none},
      {"a path up", [&] { write_lines(working_on, {"../jigsaws/sav"}); }, "", fetch_none},
      {"a path down", [&] { write_lines(working_on, {"sav/."}); }, "", fetch_none},
      {"dot dot", [&] { write_lines(working_on, {".."}); }, "", fetch_none},
      {"no such jigsaw", [&] { write_lines(working_on, {"nothing"}); }, "", fetch_none},
      {"the jigsaw killed",
       [&, this] {
         write_lines(working_on, {"sav"});
         std::filesystem::remove_all(folder("sav"));
       },
       "", fetch_none},
      {"the save gone", [&] { std::filesystem::remove(sav); }, "Unable to access " + sav, ""},
      {"the save a folder", [&] {
         std::filesystem::remove(sav);
         std::filesystem::create_directories(sav);
       },
       "Unable to access " + sav, ""},
      {"the save a link to /dev/zero",
       [&] {
         std::filesystem::remove(sav);
         std::filesystem::create_symlink("/dev/zero", sav);
       }, "Unable to access " + sav, ""},
      {"the save huge",
       [&] { write_lines(sav, std::vector<std::string>(20000, "123456789")); },
       "Unable to access " + sav, ""},
      {"the jigsaw now of 6 pieces",
       [&, this] { make_jigsaw("sav", 3, 2); },
       "can't use " + sav + ": 145 lines where a jigsaw of 6 pieces has 47", ""},
      {"the jigsaw without pieces.txt",
       [&, this] { std::filesystem::remove(folder("sav") + "/pieces.txt"); },
       "can't find " + folder("sav") + "/pieces.txt", ""},
      {"the jigsaw with a piece missing",
       [&, this] { std::filesystem::remove(folder("sav") + "/20.png"); },
       "can't find " + folder("sav") + "/20.png", ""},
  };
  for (const case_type& c : cases) {
    std::filesystem::remove_all(folder("sav"));
    std::filesystem::remove_all(gsave_dir);
    std::filesystem::create_directories(gsave_dir);
    make_jigsaw("sav", 4, 5);
    start("sav");
    save1();
    c.make();
    start("cur");
    lay_out(1);
    gpic_visible = 1;
    const table_type before = table_type::now();
    glast_error.clear();
    gmessage.clear();
    fetch_working_on();
    EXPECT_EQ(glast_error, c.error) << c.name;
    EXPECT_EQ(gmessage, c.message) << c.name;
    EXPECT_TRUE(table_type::now() == before) << c.name;
    // Not a single save was lost on the way.
    if (std::string(c.name).find("save") == std::string::npos) {
      EXPECT_TRUE(file_exists(sav)) << c.name;
    }
    EXPECT_TRUE(file_exists(gsave_dir + "sav.png")) << c.name;
    // The next save is of the jigsaw on the table, under its own name.
    save1();
    EXPECT_TRUE(file_exists(gsave_dir + "cur.txt")) << c.name;
  }
}

TEST_F(SavedTest, SavedFactsTellWhenAndHowFarAndNothingOfABadFile) {
  make_jigsaw("facts", 2, 3);
  start("facts");
  gpiece[1].gp = gpiece[2].gp = gpiece[4].gp = 3;
  const long long before = time(nullptr);
  ASSERT_EQ(save(), 1);
  long long when = 0;
  int done = 0;
  saved_facts("facts", when, done);
  EXPECT_GE(when, before - 1);
  EXPECT_LE(when, static_cast<long long>(time(nullptr)) + 1);
  EXPECT_EQ(done, 50);

  struct {
    const char* what;
    std::vector<std::string> lines;  // the saved file; empty: none
    bool dated;
    int done;
  } cases[] = {
      {"no file", {}, false, -1},
      {"too few lines", {"1", "2", "3"}, true, -1},
      {"a line short of a piece", std::vector<std::string>(7 * 2 + 4, "0"), true, -1},
      {"a word for a group", [] {
         std::vector<std::string> l(7 * 2 + 5, "0");
         l[4] = "two";
         return l;
       }(), true, -1},
      {"a negative group", [] {
         std::vector<std::string> l(7 * 2 + 5, "0");
         l[4] = "-1";
         return l;
       }(), true, -1},
      {"two loose pieces", std::vector<std::string>(7 * 2 + 5, "0"), true, 0},
      {"two pieces joined", [] {
         std::vector<std::string> l(7 * 2 + 5, "0");
         l[4] = l[11] = "8";
         return l;
       }(), true, 100},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(saved("facts"));
    if (!c.lines.empty()) {
      ASSERT_TRUE(write_lines(saved("facts"), c.lines)) << c.what;
    }
    saved_facts("facts", when, done);
    EXPECT_EQ(when >= before - 1, c.dated) << c.what;
    EXPECT_EQ(done, c.done) << c.what;
  }
  // A name that is no plain name is never read, even with a save where it leads.
  ASSERT_TRUE(write_lines(gsave_dir + "../facts.txt", std::vector<std::string>(7 * 2 + 5, "0")));
  saved_facts("../facts", when, done);
  EXPECT_EQ(when, -1);
  EXPECT_EQ(done, -1);
}

TEST_F(SavedTest, TheSavedBrowserWithNothingSavedGoesBackToTheTable) {
  gstate = game_state::load1;
  load1();
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gmessage, "I can't find any saved jigsaws to load");
}

// A save killed at any moment leaves every file of the save folder whole: the save
// before or the save after, never a mixture, and the folder always loads. The child
// tells when its first save of the round is whole, so every kill must find that one
// or a later one, however fast or slow the machine saves.
TEST_F(SavedTest, SavesKilledAtRandomMomentsLeaveOldOrNewNeverTorn) {
  make_jigsaw("crash", 4, 5, 30);
  start("crash");
  lay_out(0);
  save1();
  // How long one save takes here, so the kills spread over the next few saves.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= 5; ++i) {
    lay_out(i);
    save1();
  }
  const auto per_save = (std::chrono::steady_clock::now() - t0) / 5;
  std::mt19937 rng(20261213);
  const int kills = 200;
  int newer = 0, torn = 0, unusable = 0, lost = 0;
  for (int round = 0; round < kills; ++round) {
    const int first = (round + 1) * 100000;
    const auto wait = std::uniform_int_distribution<long>(0, 2 * per_save.count())(rng);
    // Saves as fast as it can until it is killed; bounded in case nobody does.
    const bool saved_once = kill_child_after(
        [&](int ready) {
          for (int i = first; i < first + 5000; ++i) {
            lay_out(i);
            save1();
            if (i == first && write(ready, "s", 1) != 1) _exit(1);
          }
        },
        std::chrono::steady_clock::duration(wait));
    ASSERT_TRUE(saved_once) << "round " << round << ": the child never finished a save";

    // The text: exactly the file of one whole state, this round's first or a later one.
    std::vector<std::string> lines;
    ASSERT_TRUE(read_lines(saved("crash"), lines));
    const int i = lines.size() == 145 ? line_int(lines[144]) - 10 : -1;
    lay_out(i);
    if (lines != expected_lines()) {
      ++torn;
      continue;
    }
    lost += i < first;
    newer += i > first;
    pixmap_type thumb;
    std::vector<std::string> working;
    if (!png_load(saved("crash", ".png"), thumb) || thumb.w != 264 ||
        !read_lines(gsave_dir + "working_on.txt", working) || working != std::vector<std::string>{"crash"})
      ++torn;
    // And the game takes it back.
    glast_error.clear();
    start("crash");
    fetch_working_on();
    if (!glast_error.empty() || gp_curr != 10 + i) ++unusable;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(lost, 0) << "a kill found a save older than one already whole";
  EXPECT_EQ(unusable, 0);
  bool ok = false;
  int leftovers = 0;
  for (const std::string& n : list_dir(gsave_dir, ok)) leftovers += n[0] == '.';
  RecordProperty("kills", kills);
  RecordProperty("newer", newer);
  RecordProperty("leftover_temporaries", leftovers);
  std::printf("%d kills: %d found a later save than the round's first, %d the first; %d temporaries left\n", kills,
              newer, kills - newer, leftovers);
}

}  // namespace

// The saved browser as the player uses it: a click on an entry resumes it, a click on an
// entry whose jigsaw has left the library is reported and changes nothing, and the
// arrows of a list that fits on one page go nowhere and take the click.
TEST_F(SavedTest, AClickInTheSavedBrowserResumesOrReportsAndKeepsTheTable) {
  make_jigsaw("a", 4, 5);
  make_jigsaw("b", 2, 3);
  make_jigsaw("cur", 2, 3);
  start("a");
  lay_out(1);
  const table_type saved_a = table_type::now();
  save1();
  start("b");
  lay_out(2);
  save1();
  const std::string b_txt = read_bytes(saved("b"));
  // In the small size the saved browser's cells are 196 x 149 from (8, 66): "a", "b".
  auto click = [](int x, int y) {
    gstate = game_state::load1;
    point_at(x, y);
    gleft_click = 1;
    load1();
  };

  start("cur");
  lay_out(3);
  gstate = game_state::load1;
  const table_type before = table_type::now();
  for (int x : {9 + 40, 9 + 87 + 40, 9 + 610 + 40, 9 + 610 + 87 + 40}) {
    SCOPED_TRACE(x);
    click(x, 30);
    EXPECT_EQ(gload_last, 2);
    EXPECT_EQ(gload_page, 1);
    EXPECT_EQ(gleft_click, 0);
    EXPECT_TRUE(table_type::now() == before);
  }

  click(100, 140);
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gname, "a");
  const table_type resumed = table_type::now();
  EXPECT_EQ(resumed.saved_fields(), saved_a.saved_fields());
  EXPECT_EQ(resumed.z, saved_a.z);
  EXPECT_EQ(resumed.counter, saved_a.counter);
  EXPECT_EQ(std::make_tuple(resumed.red, resumed.grn, resumed.blue),
            std::make_tuple(saved_a.red, saved_a.grn, saved_a.blue));

  start("cur");
  lay_out(4);
  const table_type kept = table_type::now();
  std::filesystem::remove_all(folder("b"));
  click(300, 140);
  EXPECT_EQ(glast_error, "can't use " + saved("b") + ": its jigsaw b is no longer in the library");
  EXPECT_TRUE(table_type::now() == kept);
  EXPECT_EQ(read_bytes(saved("b")), b_txt);
  EXPECT_TRUE(file_exists(saved("b", ".png")));
  // The next save is of the jigsaw on the table, under its own name.
  save1();
  EXPECT_EQ(read_bytes(saved("b")), b_txt);
  EXPECT_TRUE(file_exists(saved("cur")));
}
