// The player's own photos: names, piece counts, and the inputs that must not become a
// jigsaw, each leaving the library and the table as they were.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>

#include "cut/cut.h"
#include "game_fixture.h"
#include "hostile_pictures.h"
#include "library/library.h"
#include "platform/headless.h"

using namespace qv;

namespace {

class PhotoTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    make_jigsaw("0001a", 2, 3);
    ASSERT_EQ(load_fixed("0001a"), 1);
    gname = "0001a";
    gstate = game_state::jigsaw;
    gpiece[2].x = 321;
  }

  static std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A drop answered in the size pop-up with `pieces`, as the player would.
  static void drop_and_choose(const std::string& path, int pieces = 96) {
    drop_photo(path);
    if (gpop == "S") choose_photo_size(pieces);
  }

  // What the player's library holds, dot-names (cuts under way) included.
  std::vector<std::string> library_entries() {
    bool ok = false;
    return list_dir(player_library(), ok);
  }
};

TEST_F(PhotoTest, NamesAreTheFileNameMadePlainAndUnique) {
  std::filesystem::create_directories(player_library() + "beach");
  make_jigsaw("harbour", 1, 2);
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"/p/Summer day.jpg", "Summer_day"},
      {"/p/a  b..c.png", "a_b_c"},
      {"/p/Stra\xc3\x9f" "e.jpeg", "Stra_e"},
      {"/p/???.png", "photo"},
      {"/p/.hidden.png", "hidden"},
      {"/p/noext", "noext"},
      {"/p/beach.jpg", "beach_2"},      // the player's own jigsaw has the name
      {"/p/harbour.jpg", "harbour_2"},  // so has one of the game's
      // "0000" marks the game's own jigsaws, which a click never marks for the kill.
      {"/p/0000kelpo.png", "photo_0000kelpo"},
      {"/p/0000.png", "photo_0000"},
      {"/p/000x.png", "000x"},
      {"/p/0000123456789012345678901234567890123456789.png",
       "photo_0000123456789012345678901234567890"},
      {"/p/x_y-z.png", "x_y-z"},
      {"/p/0123456789012345678901234567890123456789012345.png",
       "0123456789012345678901234567890123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(photo_name(c.file), c.name) << c.file;
}

// Only counts that give pieces of at least 16 pixels of the photo are offered, judged
// on the part of the photo its frame keeps.
TEST_F(PhotoTest, CountsOfferedSuitThePictureSize) {
  using counts = std::vector<int>;
  const counts all = {24, 48, 96, 150, 204, 300};
  const struct {
    int w, h;
    counts offered;
  } cases[] = {
      {1024, 768, all},     {4000, 3000, all}, {768, 1024, all},
      {3000, 1000, all},                         // cropped to 1333 x 1000
      {200, 150, {24, 48, 96}},                  // 96 is 8 x 12: pieces of 16 x 18
      {150, 200, {24, 48, 96}},                  // the same standing up: 12 x 8
      {120, 90, {24}},      {1000, 90, {24}},    // 120 x 90 kept of the wide one
      {95, 72, {}},         {30, 30, {}},        // 24 is 4 x 6: under 16 pixels a piece
  };
  for (const auto& c : cases)
    EXPECT_EQ(photo_counts(c.w, c.h), c.offered) << c.w << " x " << c.h;
}

// The pop-up takes its answer by click or key: each offered count cuts the photo into
// it and starts it, a count the photo is too small for is no answer, Escape writes
// nothing, and the last choice is remembered in a file of its own, read back by the
// next game and marked for Return.
TEST_F(PhotoTest, TheSizePopUpChoosesCancelsAndRemembers) {
  write_png(root + "/beach.png", 1024, 768, 30, 120, 200);
  write_png(root + "/small.png", 200, 150, 30, 120, 200);
  for (int k = 0; k < 6; ++k) {
    const int pieces = photo_sizes[k];
    SCOPED_TRACE(pieces);
    const std::string before = gname;
    drop_photo(root + "/beach.png");
    ASSERT_EQ(gpop, "S");
    EXPECT_EQ(gname, before);  // nothing is cut before the answer
    EXPECT_EQ(size_key('1' + k), pieces);
    const std::string name = choose_photo_size(pieces);
    EXPECT_EQ(gpop, "");
    EXPECT_EQ(gname, name);
    EXPECT_EQ(gtot, pieces) << name;
    EXPECT_EQ(gphoto_size, pieces);
  }
  EXPECT_EQ(read_all(gsave_dir + "photo_size.list"), "300\r\n");

  // Escape: no jigsaw, and the remembered choice stays.
  const std::string on_table = gname;
  const size_t made = library_entries().size();
  drop_photo(root + "/beach.png");
  EXPECT_EQ(gphoto.marked, 300);
  EXPECT_EQ(size_key(key_escape), -1);
  EXPECT_EQ(size_key('A'), 0);
  cancel_photo();
  EXPECT_EQ(gpop, "");
  EXPECT_EQ(gname, on_table);
  EXPECT_EQ(library_entries().size(), made);
  EXPECT_EQ(read_all(gsave_dir + "photo_size.list"), "300\r\n");

  // A photo too small for the last choice: Return gets the nearest it can be, and the
  // keys of the counts it can't are no answer.
  drop_photo(root + "/small.png");
  EXPECT_EQ(gphoto.counts, (std::vector<int>{24, 48, 96}));
  EXPECT_EQ(size_key(key_return), 96);
  EXPECT_EQ(size_key('4'), 0);
  EXPECT_EQ(choose_photo_size(300), "");
  EXPECT_EQ(gpop, "S");
  EXPECT_NE(choose_photo_size(48), "");
  EXPECT_EQ(gtot, 48);

  // The next game reads the choice back; a file that is not ours is ignored.
  photos_reset();
  drop_photo(root + "/beach.png");
  EXPECT_EQ(gphoto.marked, 48);
  cancel_photo();
  for (const char* text : {"", "12\n", "banana\n", "300000000000000000000\n"}) {
    write_all(gsave_dir + "photo_size.list", text);
    photos_reset();
    drop_photo(root + "/beach.png");
    EXPECT_EQ(gphoto.marked, 96) << text;
    cancel_photo();
  }
}

TEST_F(PhotoTest, BadInputLeavesLibraryAndTableAlone) {
  const std::string dir = root + "/photos/";
  std::filesystem::create_directories(dir + "folder.png");
  write_all(dir + "notes.jpg", "these are words, not a picture\n");
  write_all(dir + "empty.png", "");
  write_png(dir + "tiny.png", 12, 9, 200, 10, 10);
  write_png(dir + "small.png", 90, 60, 200, 10, 10);
  // A PNG whose header claims 9000 x 40 pixels: refused before anything is decoded.
  write_png(dir + "wide.png", 90, 40, 1, 2, 3);
  std::string wide = read_all(dir + "wide.png");
  wide[16] = 0, wide[17] = 0, wide[18] = 0x23, wide[19] = 0x28;  // 9000
  write_all(dir + "wide.png", wide);
  write_png(dir + "whole.png", 400, 300, 30, 120, 200);
  const std::string png = read_all(dir + "whole.png");
  write_all(dir + "cut_png.png", png.substr(0, png.size() / 2));
  const std::string jpeg = read_all(std::string(QV_SOURCE_DIR) + "/data-src/pictures/bison.jpg");
  write_all(dir + "cut_jpeg.jpg", jpeg.substr(0, jpeg.size() / 2));
  // 54 bytes whose text chunk claims 2 GB: libpng would allocate and clear it all.
  write_all(dir + "text_chunk.png", hostile::png_with_chunk("tEXt", 0x7fffffff, 13));
  write_all(dir + "big_profile.png", hostile::png_with_chunk("iCCP", (1 << 20) + 1, (1 << 20) + 5));
  write_all(dir + "short_idat.png", hostile::png_with_chunk("IDAT", 1000, 10));
  write_all(dir + "rescanned.jpg", hostile::progressive_jpeg(640, 480, 150, hostile::rescan::full));
  write_all(dir + "rerefined.jpg",
            hostile::progressive_jpeg(640, 480, 3, hostile::rescan::refinement));

  const struct {
    const char* file;
    const char* why;  // what the message says
  } cases[] = {
      {"missing.jpg", "can't open"},
      {"folder.png", "not a picture file"},
      {"notes.jpg", "not a JPEG, PNG, WebP or HEIC picture"},
      {"empty.png", "not a JPEG, PNG, WebP or HEIC picture"},
      {"tiny.png", "too small"},
      {"small.png", "the picture is too small (90 x 60)"},
      {"wide.png", "larger than 8192 pixels on a side"},
      {"cut_png.png", "damaged or cut short"},
      {"cut_jpeg.jpg", "cut short"},
      {"text_chunk.png", "damaged or cut short"},
      {"big_profile.png", "damaged or cut short"},
      {"short_idat.png", "damaged or cut short"},
      {"rescanned.jpg", "bad JPEG: more than 100 scans"},
      {"rerefined.jpg", "bad JPEG: Inconsistent progression sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    glast_error.clear();
    drop_photo(dir + c.file);
    EXPECT_EQ(gpop, "");  // nothing to ask about
    EXPECT_EQ(glast_error.rfind("Can't make a jigsaw of ", 0), 0u) << glast_error;
    EXPECT_NE(glast_error.find(c.why), std::string::npos) << glast_error;
    EXPECT_TRUE(library_entries().empty());
    EXPECT_EQ(gname, "0001a");
    EXPECT_EQ(gstate, game_state::jigsaw);
    EXPECT_EQ(gtot, 6);
    EXPECT_EQ(gpiece[2].x, 321);
  }
}

TEST_F(PhotoTest, AFullDiskLeavesNothingHalfWritten) {
  write_png(root + "/beach.png", 1024, 768, 30, 120, 200);
  std::filesystem::create_directories(player_library());
  // Files may grow to 2000 bytes and no further: every piece's write fails as on a
  // full disk (the signal that would end the process is ignored, so write reports it).
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 2000;
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  drop_and_choose(root + "/beach.png");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(glast_error.rfind("Can't make a jigsaw of beach: can't write", 0), 0u) << glast_error;
  EXPECT_TRUE(library_entries().empty());
  EXPECT_EQ(gname, "0001a");
  EXPECT_EQ(gpiece[2].x, 321);
}

// Escape, seen at any look while the photo decodes or is cut, stops it: no jigsaw, no
// folder left aside, the table as it was, and a notice instead of a report to wait on.
TEST_F(PhotoTest, EscapeStopsAPhotoAtAnyPointWithNothingWritten) {
  write_png(root + "/beach.png", 400, 300, 30, 120, 200);
  write_all(root + "/beach.jpg",
            read_all(std::string(QV_SOURCE_DIR) + "/data-src/pictures/bison.jpg"));
  // The looks each step costs, counted on the cutter's own calls: the decode's (the
  // offer looks twice more, after the crop and the scaling), then the cut's.
  struct looks_type {
    int decode = 0, cut = 0;
  };
  auto count = [&](const std::string& path) {
    looks_type n;
    pixmap_type pic;
    std::string err;
    const cut_cancel counting = [&] { return ++n.decode, false; };
    EXPECT_TRUE(load_picture(path, pic, err, counting)) << err;
    n.decode += 2;
    cut_options opt;
    opt.pieces = 96;
    const cut_cancel counting_cut = [&] { return ++n.cut, false; };
    EXPECT_TRUE(cut_jigsaw(pic, root + "/counted", opt, err, counting_cut)) << err;
    return n;
  };
  auto table_as_it_was = [&] {
    EXPECT_EQ(gmessage, "Photo not made");
    EXPECT_EQ(glast_error, "");
    EXPECT_TRUE(library_entries().empty());
    EXPECT_EQ(gname, "0001a");
    EXPECT_EQ(gstate, game_state::jigsaw);
    EXPECT_EQ(gpiece[2].x, 321);
    EXPECT_EQ(gpop, "");
  };
  for (const char* file : {"beach.png", "beach.jpg"}) {
    const std::string path = root + "/" + file;
    const looks_type n = count(path);
    ASSERT_GT(n.decode, 4) << file;
    ASSERT_GT(n.cut, 2) << file;
    for (const int at : {1, n.decode / 2, n.decode - 2, n.decode}) {
      SCOPED_TRACE(std::string(file) + ", decode look " + std::to_string(at));
      glast_error.clear();
      gmessage.clear();
      headless_busy_escape(at);
      drop_photo(path);
      table_as_it_was();
    }
    for (const int at : {1, n.cut / 2, n.cut}) {
      SCOPED_TRACE(std::string(file) + ", cut look " + std::to_string(at));
      glast_error.clear();
      gmessage.clear();
      drop_photo(path);
      ASSERT_EQ(gpop, "S");
      headless_busy_escape(at);
      choose_photo_size(96);
      table_as_it_was();
    }
    // An Escape that comes after the last look is not seen: the photo is made.
    drop_photo(path);
    headless_busy_escape(n.cut + 1);
    choose_photo_size(96);
    headless_busy_escape(0);
    EXPECT_EQ(glast_error, "") << file;
    EXPECT_EQ(gname, "beach") << file;
    delete0("beach");
    ASSERT_TRUE(library_entries().empty()) << file;
    ASSERT_EQ(load_fixed("0001a"), 1);
    gname = "0001a";
    gstate = game_state::jigsaw;
    gpiece[2].x = 321;
  }
}

TEST_F(PhotoTest, ALibraryThatCantBeMadeIsReported) {
  write_png(root + "/beach.png", 400, 300, 30, 120, 200);
  // Where the library folder should be, a file is.
  write_all(gsave_dir + "jigsaws", "in the way");
  drop_and_choose(root + "/beach.png");
  EXPECT_EQ(glast_error, "Can't make a jigsaw of beach: can't make the folder " + player_library());
  EXPECT_EQ(gname, "0001a");
}

TEST_F(PhotoTest, APhotoStartsAndIsListedAndKilledFromThePlayersLibrary) {
  write_png(root + "/Zoo trip.png", 640, 480, 30, 120, 200);
  drop_and_choose(root + "/Zoo trip.png");
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(gname, "Zoo_trip");
  EXPECT_EQ(gtot, 96);
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(library_entries(), std::vector<std::string>{"Zoo_trip"});
  new_init();
  ASSERT_EQ(gnew_last, 3);
  EXPECT_EQ(gnew_list[1].qv, "0001a");
  EXPECT_EQ(gnew_list[2].qv, "Zoo_trip");
  EXPECT_EQ(gnew_list[3].qv, "0000kelpo");
  delete0("Zoo_trip");
  EXPECT_EQ(glast_error, "");
  EXPECT_TRUE(library_entries().empty());
  EXPECT_TRUE(is_dir(folder("0001a")));
}

// Photos named on the command line ("Open with"): the opening is cut short, every photo
// becomes a jigsaw in the player's library, the first is on the table, and one that
// can't be made is reported without stopping the others.
TEST_F(PhotoTest, PhotosGivenAtStartAreMadeAndTheFirstIsStarted) {
  write_png(root + "/First.png", 640, 480, 30, 120, 200);
  write_all(root + "/bad.png", "not a picture");
  write_png(root + "/Second.png", 400, 300, 200, 120, 30);
  start_game();
  open_photos({root + "/First.png", root + "/bad.png", root + "/Second.png"});
  // Each photo is asked about in turn, answered with its key for 48 pieces.
  int asked = 0;
  for (int pass = 0; pass < 100 && !gended && library_entries().size() < 2; ++pass) {
    main_loop_pass();
    if (gpop == "S") key_press('2'), ++asked;
  }
  for (int pass = 0; pass < 5 && !gended; ++pass) main_loop_pass();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(gname, "First");
  EXPECT_EQ(gtot, 48);
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gstart, 0);
  EXPECT_EQ(gmouse_visible, 1);
  std::vector<std::string> made = library_entries();
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(glast_error.rfind("Can't make a jigsaw of bad: ", 0), 0u) << glast_error;
}

// A photo taller than wide makes a jigsaw standing up: a 3:4 frame as tall as the
// landscape one, centred on the table, cut into rows and columns that keep the pieces
// near square, with a thumbnail of the same shape.
TEST_F(PhotoTest, AnUprightPhotoMakesAnUprightJigsaw) {
  write_png(root + "/tower.png", 600, 1000, 30, 120, 200);
  drop_and_choose(root + "/tower.png", 48);
  ASSERT_EQ(gname, "tower");
  ASSERT_EQ(gtot, 48);
  std::vector<std::string> lines;
  ASSERT_TRUE(read_lines(player_library() + "tower/pieces.txt", lines, 1 << 16));
  EXPECT_EQ(lines[0], "8");  // rows
  EXPECT_EQ(lines[1], "6");  // columns
  for (int k = 1; k <= gtot; ++k) {
    EXPECT_GT(gpiece[k].x0, cut_portrait.x) << k;
    EXPECT_LT(gpiece[k].x0, cut_portrait.x + cut_portrait.w) << k;
    EXPECT_GT(gpiece[k].y0, cut_portrait.y) << k;
    EXPECT_LT(gpiece[k].y0, cut_portrait.y + cut_portrait.h) << k;
  }
  pixmap_type thumb;
  ASSERT_TRUE(png_load(player_library() + "tower/tn.png", thumb));
  EXPECT_EQ(thumb.w, cut_portrait.thumb_w);
  EXPECT_EQ(thumb.h, cut_portrait.thumb_h);
}

// The "0000" that keeps the game's own jigsaws from a click's mark is theirs alone: a
// dropped photo never gets it, and a player's jigsaw that has it (dropped in an older
// game) is marked and killed like any other.
TEST_F(PhotoTest, APlayersJigsawIsNeverNamedLikeTheGamesOwnAndAlwaysKillable) {
  write_png(root + "/0000beach.png", 640, 480, 30, 120, 200);
  drop_and_choose(root + "/0000beach.png");
  EXPECT_EQ(glast_error, "");
  EXPECT_EQ(gname, "photo_0000beach");
  std::filesystem::copy(player_library() + "photo_0000beach", player_library() + "0000older");
  make_jigsaw("0000game", 1, 2);
  make_jigsaw("0000kelpo", 1, 2);
  gstate = game_state::delete1;
  gnew_page = 0;
  delete1();  // 0000game, 0000older, 0001a, photo_0000beach, 0000kelpo
  ASSERT_EQ(gnew_last, 5);
  for (int cell = 0; cell < 5; ++cell) {
    point_at(8 + cell * 98 + 40, 100);
    gleft_click = 1;
    delete1();
  }
  std::vector<std::string> marked;
  for (int i = 1; i <= gnew_last; ++i)
    if (gnew_list[i].marked) marked.push_back(gnew_list[i].qv);
  EXPECT_EQ(marked, (std::vector<std::string>{"0000older", "0001a", "photo_0000beach"}));
  delete_k();
  EXPECT_EQ(glast_error, "");
  EXPECT_TRUE(library_entries().empty());
  EXPECT_TRUE(is_dir(folder("0000game")));
  EXPECT_FALSE(file_exists(folder("0001a")));
}

}  // namespace
