// Reading jigsaw folders: pieces.txt parsing, neighbours, colours, and bad folders
// that are reported without disturbing the jigsaw on the table.
#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "game_fixture.h"

namespace {

using FolderTest = GameTest;

// A PNG whose header claims a picture of side x side pixels, with no pixels after it:
// a loader that believed the header would try to allocate gigabytes.
void write_huge_png_header(const std::string& path, uint32_t side) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int sh = 24; sh >= 0; sh -= 8) s += static_cast<char>((v >> sh) & 0xff);
  };
  std::string chunk = "IHDR";
  be32(chunk, side);
  be32(chunk, side);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  be32(png, 13);
  png += chunk;
  be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                                        static_cast<uInt>(chunk.size()))));
  std::ofstream(path, std::ios::binary) << png;
}

TEST_F(FolderTest, ReadsGridNeighboursAndBorderFlags) {
  make_jigsaw("grid", 3, 4);
  ASSERT_EQ(load_fixed("grid"), 1);
  EXPECT_EQ(gtot, 12);
  const piece_type& p5 = gpiece[5];  // row 2, column 1
  EXPECT_EQ(p5.n, 1);
  EXPECT_EQ(p5.e, 6);
  EXPECT_EQ(p5.w, 0);
  EXPECT_EQ(p5.s, 9);
  EXPECT_EQ(p5.edge, 1);
  EXPECT_EQ(gpiece[6].edge, 0);
  EXPECT_EQ(gpiece[6].x0, 100 + 40 * 2);
  EXPECT_EQ(gpiece[6].wd, 40);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(gz[k], k);
  EXPECT_EQ(gjigsaw_dir, folder("grid"));
  EXPECT_EQ(gpic_w, 264);
  EXPECT_EQ(gpic_x, 10);
}

TEST_F(FolderTest, NumbersTakeSignsBlanksAndTrailingText) {
  make_jigsaw("odd", 1, 2);
  const std::string dir = folder("odd");
  ASSERT_TRUE(write_lines(dir + "/pieces.txt",
                          {"  1xyz", "+2", "anything", "", "-5", "  42abc", "abc", "7"}));
  ASSERT_EQ(load_fixed("odd"), 1);
  EXPECT_EQ(gnc, 2);
  EXPECT_EQ(gpiece[1].x0, -5);
  EXPECT_EQ(gpiece[1].y0, 42);
  EXPECT_EQ(gpiece[2].x0, 0);
  EXPECT_EQ(gpiece[2].y0, 7);
}

TEST_F(FolderTest, TableColourFromOptionalLines) {
  struct {
    std::vector<std::string> extra;
    int keep;  // gbgd_save
    int r, g, b;
  } cases[] = {
      {{}, 0, 115, 8, 33},              // no colour lines: the default
      {{}, 1, 1, 2, 3},                 // kept colour: the previous one stays
      {{""}, 0, 0, 0, 0},               // one empty line: three lines read as 0
      {{"10", "20", "30"}, 1, 10, 20, 30},
      {{"10"}, 0, 10, 0, 0},            // missing lines count as 0
  };
  for (const auto& c : cases) {
    make_jigsaw("col", 1, 2, 40, c.extra);
    gbgd_save = c.keep;
    gred = 1;
    green = 2;
    gblue = 3;
    ASSERT_EQ(load_fixed("col"), 1);
    EXPECT_EQ(gred, c.r);
    EXPECT_EQ(green, c.g);
    EXPECT_EQ(gblue, c.b);
  }
}

TEST_F(FolderTest, ColourIsTheUpperMedianOfNonBlackPixels) {
  struct {
    std::vector<std::array<uint8_t, 4>> pixels;
    int r, g, b;
  } cases[] = {
      {{{0, 0, 0, 0}, {0, 0, 0, 255}, {10, 20, 30, 255}}, 10, 20, 30},      // one pixel
      {{{10, 200, 30, 255}, {50, 20, 0, 255}}, 50, 200, 30},                // two: upper
      {{{0, 0, 0, 0}, {0, 0, 0, 255}}, 0, 0, 0},                            // all black
      {{{1, 0, 0, 0}, {3, 9, 9, 255}, {2, 5, 5, 255}}, 2, 5, 5},           // alpha ignored
  };
  for (const auto& c : cases) {
    pixmap_type pm;
    pm.w = static_cast<int>(c.pixels.size());
    pm.h = 1;
    for (const auto& p : c.pixels) pm.rgba.insert(pm.rgba.end(), p.begin(), p.end());
    do_colour(1, pm);
    EXPECT_EQ(gpiece[1].r, c.r);
    EXPECT_EQ(gpiece[1].g, c.g);
    EXPECT_EQ(gpiece[1].b, c.b);
  }
}

// The colour rule spelt out the slow way: one list per channel of the pixels that are
// not (0, 0, 0), sorted, the element at n / 2.
std::array<int, 3> sorted_median_colour(const pixmap_type& pm) {
  std::vector<int> ch[3];
  for (size_t i = 0; i + 3 < pm.rgba.size(); i += 4) {
    if (pm.rgba[i] == 0 && pm.rgba[i + 1] == 0 && pm.rgba[i + 2] == 0) continue;
    for (int c = 0; c < 3; ++c) ch[c].push_back(pm.rgba[i + c]);
  }
  std::array<int, 3> out{0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    if (ch[c].empty()) continue;
    std::sort(ch[c].begin(), ch[c].end());
    out[c] = ch[c][ch[c].size() / 2];
  }
  return out;
}

TEST_F(FolderTest, ColourMatchesTheSortedMedianOnVariedPixmaps) {
  // Sizes give odd and even counts, one pixel and a whole piece; the value ranges
  // give many repeats (ties at the median), values at 0 and 255 in a channel, black
  // pixels, and transparent pixels that still carry a colour.
  struct {
    int w, h;
    int range;         // channel values drawn from 0..range-1
    int black_every;   // every n-th pixel is (0, 0, 0); 0: none
    bool transparent;  // alpha 0 on every other pixel
  } cases[] = {
      {1, 1, 256, 0, false},  {2, 1, 256, 0, false},  {3, 1, 2, 0, false},
      {4, 1, 2, 0, true},     {5, 3, 3, 2, false},    {6, 2, 256, 3, true},
      {7, 7, 256, 1, false},  {8, 8, 4, 5, true},     {60, 60, 256, 3, true},
      {61, 59, 16, 7, false}, {2, 2, 1, 0, false},    {9, 1, 256, 0, true},
  };
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
  for (const auto& c : cases) {
    for (int round = 0; round < 4; ++round) {
      pixmap_type pm;
      pm.w = c.w;
      pm.h = c.h;
      for (int i = 0; i < c.w * c.h; ++i) {
        const bool black = c.black_every > 0 && i % c.black_every == 0;
        for (int ch = 0; ch < 3; ++ch)
          pm.rgba.push_back(black ? 0 : static_cast<uint8_t>(255 - next() % c.range));
        pm.rgba.push_back(c.transparent && i % 2 ? 0 : 255);
      }
      do_colour(1, pm);
      const std::array<int, 3> want = sorted_median_colour(pm);
      EXPECT_EQ((std::array<int, 3>{gpiece[1].r, gpiece[1].g, gpiece[1].b}), want)
          << c.w << " x " << c.h << " range " << c.range << " round " << round;
    }
  }
}

TEST_F(FolderTest, APieceFileTooLargeToKeepIsReadAgainAndLoadsTheSame) {
  make_jigsaw("large", 1, 2);
  // Noise stored uncompressed: about 1.4 MB, more than a check keeps of one file.
  pixmap_type pm;
  pm.w = pm.h = 600;
  uint32_t seed = 7;
  for (int i = 0; i < pm.w * pm.h; ++i) {
    for (int c = 0; c < 3; ++c) pm.rgba.push_back(static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24));
    pm.rgba.push_back(255);
  }
  const std::string path = folder("large") + "/2.png";
  ASSERT_TRUE(png_save(pm, path, 0));
  ASSERT_GT(std::filesystem::file_size(path), 1u << 20);
  ASSERT_EQ(load_fixed("large"), 1);
  EXPECT_EQ(gpiece[2].wd, 600);
  const piece_type loaded = gpiece[2];
  do_colour(2, pm);
  EXPECT_EQ(loaded.r, gpiece[2].r);
  EXPECT_EQ(loaded.g, gpiece[2].g);
  EXPECT_EQ(loaded.b, gpiece[2].b);
  EXPECT_EQ(gpiece[1].wd, 40);
}

TEST_F(FolderTest, BadFoldersAreReportedAndLeaveTheTableAsItWas) {
  make_jigsaw("good", 2, 2);
  ASSERT_EQ(load_fixed("good"), 1);
  gpiece[3].x = 321;

  struct {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* report;
  } cases[] = {
      {"nofile", [](const std::string& d) { std::filesystem::remove(d + "/pieces.txt"); },
       "can't find "},
      {"toobig", [](const std::string& d) { write_lines(d + "/pieces.txt", {"20", "16"}); },
       "can't use "},
      {"zero", [](const std::string& d) { write_lines(d + "/pieces.txt", {"0", "5"}); },
       "can't use "},
      {"negative", [](const std::string& d) { write_lines(d + "/pieces.txt", {"-3", "-4"}); },
       "can't use "},
      {"nopiece", [](const std::string& d) { std::filesystem::remove(d + "/5.png"); },
       "can't find "},
      {"notpng", [](const std::string& d) { write_lines(d + "/6.png", {"not a picture"}); },
       "can't find "},
      {"truncated", [](const std::string& d) { std::filesystem::resize_file(d + "/6.png", 60); },
       "can't find "},
      {"huge", [](const std::string& d) { write_huge_png_header(d + "/2.png", 30000); },
       "can't use "},
  };
  for (const auto& c : cases) {
    make_jigsaw(c.name, 2, 3);
    c.spoil(folder(c.name));
    glast_error.clear();
    EXPECT_EQ(load_fixed(c.name), 0) << c.name;
    EXPECT_EQ(glast_error.rfind(c.report, 0), 0u) << c.name << ": " << glast_error;
    EXPECT_EQ(gtot, 4) << c.name;
    EXPECT_EQ(gnc, 2) << c.name;
    EXPECT_EQ(gjigsaw_dir, folder("good")) << c.name;
    EXPECT_EQ(gpiece[3].x, 321) << c.name;
    EXPECT_NE(gpiece[4].img, nullptr) << c.name;
  }
}

TEST_F(FolderTest, PieceCountComesFromTheHeadOfPiecesTxt) {
  struct {
    const char* name;
    std::string text;  // pieces.txt as written
    int count;
  } cases[] = {
      {"plain", "3\r\n4\r\n200\r\n", 12},
      {"no line end after the columns", "6\n5", 30},
      {"the largest", "15\n20\n", 300},
      {"too many", "20\n16\n", 0},
      {"no rows", "0\n5\n", 0},
      {"negative", "-3\n-4\n", 0},
      {"words", "rows\ncolumns\n", 0},
      {"the rows alone", "12\n", 0},
      {"empty", "", 0},
      // The columns past the head: never read from a line cut short.
      {"padded past the head", std::string(300, ' ') + "3\n4\n", 0},
  };
  for (const auto& c : cases) {
    const std::string dir = folder("count");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(write_file(dir + "/pieces.txt", c.text)) << c.name;
    EXPECT_EQ(folder_piece_count(dir), c.count) << c.name;
  }
  EXPECT_EQ(folder_piece_count(folder("nowhere")), 0);
  // A folder where the file should be reads as missing, not as a count.
  std::filesystem::create_directories(folder("dir") + "/pieces.txt");
  EXPECT_EQ(folder_piece_count(folder("dir")), 0);
  // A real jigsaw's count agrees with the one loading it gives.
  make_jigsaw("real", 2, 3);
  EXPECT_EQ(folder_piece_count(folder("real")), 6);
}

TEST_F(FolderTest, MissingThumbnailLoadsWithoutAPicture) {
  make_jigsaw("notn", 1, 2);
  std::filesystem::remove(folder("notn") + "/tn.png");
  ASSERT_EQ(load_fixed("notn"), 1);
  EXPECT_EQ(gpic_img, nullptr);
  EXPECT_EQ(glast_error, "can't find " + folder("notn") + "/tn.png");
  EXPECT_EQ(gtot, 2);
}

TEST_F(FolderTest, ShuffleKeepsPiecesOnTheSmallTable) {
  make_jigsaw("grid", 3, 3, 100);
  ASSERT_EQ(load_fixed("grid"), 1);
  gpiece[2].gp = 4;
  gpiece[2].box = 3;
  for (int round = 0; round < 50; ++round) {
    shuffle();
    for (int k = 1; k <= 9; ++k) {
      EXPECT_GE(gpiece[k].x, 50);
      EXPECT_LE(gpiece[k].x, 750);
      EXPECT_GE(gpiece[k].y, 50);
      EXPECT_LE(gpiece[k].y, 550);
      EXPECT_EQ(gpiece[k].gp, 0);
      EXPECT_EQ(gpiece[k].box, 0);
    }
  }
  EXPECT_EQ(complete(), 0);
}

}  // namespace
