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

TEST_F(PhotoTest, PieceCountSuitsTheSmallScreenAndThePictureSize) {
  const struct {
    int w, h, pieces;
  } cases[] = {
      {1024, 768, 96}, {4000, 3000, 96}, {3000, 1000, 96},  // cropped to 1333 x 1000
      {200, 150, 96},  {120, 90, 35},    {48, 36, 6},       {22, 16, 1},
      {16, 16, 0},  // cropped to 16 x 12: too small for even one piece
  };
  for (const auto& c : cases)
    EXPECT_EQ(photo_pieces(c.w, c.h), c.pieces) << c.w << " x " << c.h;
}

TEST_F(PhotoTest, BadInputLeavesLibraryAndTableAlone) {
  const std::string dir = root + "/photos/";
  std::filesystem::create_directories(dir + "folder.png");
  write_all(dir + "notes.jpg", "these are words, not a picture\n");
  write_all(dir + "empty.png", "");
  write_png(dir + "tiny.png", 12, 9, 200, 10, 10);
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
  drop_photo(root + "/beach.png");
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
  // The looks each photo costs, counted on the cutter's own calls: those of the decode,
  // then those of the cut.
  struct looks_type {
    int decode = 0, all = 0;
  };
  auto count = [&](const std::string& path) {
    looks_type n;
    pixmap_type pic;
    std::string err;
    const cut_cancel counting = [&] { return ++n.all, false; };
    EXPECT_TRUE(load_picture(path, pic, err, counting)) << err;
    n.decode = n.all;
    cut_options opt;
    opt.pieces = photo_pieces(pic.w, pic.h);
    EXPECT_TRUE(cut_jigsaw(pic, root + "/counted", opt, err, counting)) << err;
    return n;
  };
  for (const char* file : {"beach.png", "beach.jpg"}) {
    const std::string path = root + "/" + file;
    const looks_type n = count(path);
    ASSERT_GT(n.decode, 2) << file;
    ASSERT_GT(n.all, n.decode + 2) << file;
    for (const int at : {1, n.decode / 2, n.decode, n.decode + 1, n.all - 1, n.all}) {
      SCOPED_TRACE(std::string(file) + ", look " + std::to_string(at));
      glast_error.clear();
      gmessage.clear();
      headless_busy_escape(at);
      drop_photo(path);
      EXPECT_EQ(gmessage, "Photo not made");
      EXPECT_EQ(glast_error, "");
      EXPECT_TRUE(library_entries().empty());
      EXPECT_EQ(gname, "0001a");
      EXPECT_EQ(gstate, game_state::jigsaw);
      EXPECT_EQ(gpiece[2].x, 321);
    }
    // An Escape that comes after the last look is not seen: the photo is made.
    headless_busy_escape(n.all + 1);
    drop_photo(path);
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
  drop_photo(root + "/beach.png");
  EXPECT_EQ(glast_error, "Can't make a jigsaw of beach: can't make the folder " + player_library());
  EXPECT_EQ(gname, "0001a");
}

TEST_F(PhotoTest, APhotoStartsAndIsListedAndKilledFromThePlayersLibrary) {
  write_png(root + "/Zoo trip.png", 640, 480, 30, 120, 200);
  drop_photo(root + "/Zoo trip.png");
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
  for (int pass = 0; pass < 100 && !gended && library_entries().size() < 2; ++pass)
    main_loop_pass();
  for (int pass = 0; pass < 5 && !gended; ++pass) main_loop_pass();
  EXPECT_EQ(gname, "First");
  EXPECT_EQ(gstate, game_state::jigsaw);
  EXPECT_EQ(gstart, 0);
  EXPECT_EQ(gmouse_visible, 1);
  std::vector<std::string> made = library_entries();
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(glast_error.rfind("Can't make a jigsaw of bad: ", 0), 0u) << glast_error;
}

// The "0000" that keeps the game's own jigsaws from a click's mark is theirs alone: a
// dropped photo never gets it, and a player's jigsaw that has it (dropped in an older
// game) is marked and killed like any other.
TEST_F(PhotoTest, APlayersJigsawIsNeverNamedLikeTheGamesOwnAndAlwaysKillable) {
  write_png(root + "/0000beach.png", 640, 480, 30, 120, 200);
  drop_photo(root + "/0000beach.png");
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
