// The picture library as built, and quarvel-cut on small pictures made here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "platform/platform.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------------ helpers

struct jigsaw_type {
  // One jigsaw folder as check_jigsaw reads it. Index k - 1 of pieces, x0 and y0 all belong to
  // piece k, and x0, y0 are that piece's centre on the 800 x 600 table when solved. The lines
  // field holds pieces.txt as read, so tests can also check how many lines it has.
  int rows = 0, cols = 0;
  std::vector<pixmap_type> pieces;  // piece k at index k - 1
  std::vector<int> x0, y0;
  std::vector<std::string> lines;
};

// Reads the whole file as bytes. A file that can't be read gives an empty string, and
// manifest_is_cut_and_credited relies on that to fail.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads a jigsaw folder the way the game does and checks everything the game and the
// player rely on. Returns "" when the folder is good, else what is wrong with it.
std::string check_jigsaw(const std::string& dir, jigsaw_type& j) {
  if (!read_lines(dir + "/pieces.txt", j.lines)) return "no pieces.txt";
  // Six lines is the smallest possible file: the four header lines plus one piece's two.
  if (j.lines.size() < 6) return "pieces.txt too short";
  j.rows = line_int(j.lines[0]);
  j.cols = line_int(j.lines[1]);
  int n = j.rows * j.cols;
  if (j.rows < 1 || j.cols < 1 || n > cut_max_pieces)
    return "bad grid " + std::to_string(j.rows) + " x " + std::to_string(j.cols);
  // For example, a 3 x 4 grid needs 4 + 2 * 12 = 28 lines, or 31 when the three colour lines
  // follow.
  size_t want = 4 + 2 * size_t(n);
  if (j.lines.size() != want && j.lines.size() != want + 3)
    return "pieces.txt has " + std::to_string(j.lines.size()) + " lines";
  for (int k = 1; k <= n; k++) {
    std::string path = dir + "/" + std::to_string(k) + ".png";
    pixmap_type p;
    std::string why;
    if (!png_load(path, p, &why)) return path + " does not load: " + why;
    int x0 = line_int(j.lines[4 + 2 * (k - 1)]), y0 = line_int(j.lines[5 + 2 * (k - 1)]);
    // The box is centred by integer halves. A piece 61 wide at x0 = 100 has left = 70 and right =
    // 131.
    int left = x0 - p.w / 2, top = y0 - p.h / 2;
    if (left < 0 || top < 0 || left + p.w > 800 || top + p.h > 600)
      return "piece " + std::to_string(k) + " at (" + std::to_string(x0) + ", " +
             std::to_string(y0) + ") leaves the 800 x 600 table";
    // Only pixels with alpha 255 count as opaque here. A piece whose pixels are all partly
    // transparent still fails the check below.
    int opaque = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      const uint8_t* px = &p.rgba[i];
      // Any alpha above 0 counts as drawn for this rule, so an anti-aliased edge pixel must not be
      // pure black either.
      if (px[3] == 0 && (px[0] | px[1] | px[2]) != 0)
        return path + ": a transparent pixel is not (0, 0, 0, 0)";
      if (px[3] != 0 && (px[0] | px[1] | px[2]) == 0)
        return path + ": an opaque pixel is pure black, which the game would mask away";
      opaque += px[3] == 255;
    }
    if (opaque == 0) return path + " has no opaque pixel";
    j.pieces.push_back(std::move(p));
    j.x0.push_back(x0);
    j.y0.push_back(y0);
  }
  pixmap_type tn;
  // The thumbnail's size must match one of the two frames exactly. Its pixels are not checked.
  if (!png_load(dir + "/tn.png", tn)) return "tn.png does not load";
  // The thumbnail is a landscape jigsaw's, or an upright one's.
  if (!((tn.w == cut_landscape.thumb_w && tn.h == cut_landscape.thumb_h) ||
        (tn.w == cut_portrait.thumb_w && tn.h == cut_portrait.thumb_h)))
    return "tn.png is " + std::to_string(tn.w) + " x " + std::to_string(tn.h);
  // An empty string is the only success value, and the tests compare against it with EXPECT_EQ.
  return "";
}

// Alpha of every piece added up on the table at its solved place, 1.0 = opaque.
std::vector<float> coverage_sum(const jigsaw_type& j) {
  // Precondition: check_jigsaw has passed on j, so every piece lies inside the table. Otherwise
  // the index below would run outside sum.
  std::vector<float> sum(800 * 600, 0.f);
  for (size_t k = 0; k < j.pieces.size(); k++) {
    const pixmap_type& p = j.pieces[k];
    int left = j.x0[k] - p.w / 2, top = j.y0[k] - p.h / 2;
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++)
        sum[size_t(top + y) * 800 + left + x] += p.rgba[(size_t(y) * p.w + x) * 4 + 3] / 255.f;
  }
  return sum;
}

// A picture with detail everywhere, a black band (which must not turn into holes) and
// a non-4:3 shape unless asked otherwise.
pixmap_type synthetic_picture(int w, int h) {
  pixmap_type p;
  p.w = w;
  p.h = h;
  p.rgba.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* px = &p.rgba[(size_t(y) * w + x) * 4];
      // The left fifth is black. With w = 400, columns 0 to 79 are (0, 0, 0).
      bool black = x < w / 5;
      px[0] = black ? 0 : uint8_t(x * 255 / w);
      px[1] = black ? 0 : uint8_t(y * 255 / h);
      // The conversion to uint8_t keeps the low 8 bits, so the product wraps rather than
      // saturating.
      px[2] = black ? 0 : uint8_t(((x / 7) ^ (y / 5)) * 37);
      px[3] = 255;
    }
  return p;
}

class temp_dir_type {
 public:
  temp_dir_type() {
    // mkdtemp replaces the six X's in place, so it needs a writable copy of the template ending in
    // a NUL.
    std::string t = (fs::temp_directory_path() / "qv_library_test_XXXXXX").string();
    std::vector<char> b(t.begin(), t.end());
    b.push_back('\0');
    // If mkdtemp fails, path_ stays empty and the destructor removes nothing.
    path_ = mkdtemp(b.data()) ? b.data() : "";
  }
  ~temp_dir_type() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Wraps s in single quotes for the shell, and turns each quote inside it into '\''. For example,
// it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs quarvel-cut; the exit status, with its stderr in *err.
int run_cut(const std::vector<std::string>& args, const std::string& err_file, std::string* err) {
  // Stdout is thrown away and stderr goes to err_file. The file is written even when err is null.
  std::string cmd = quote(QV_CUT_EXE);
  for (const std::string& a : args) cmd += " " + quote(a);
  cmd += " >/dev/null 2>" + quote(err_file);
  int st = std::system(cmd.c_str());
  if (err) *err = read_file(err_file);
  // If the shell did not exit normally, for example because a signal killed it, the result is -1.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The names are sorted, so tests can compare a listing with a literal vector whatever order the
// file system returns. Iterating a missing folder throws.
std::vector<std::string> folder_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct manifest_entry_type {
  std::string name, picture;
  int pieces = 0;
};

// Each line is whitespace-separated: a name, a picture and a piece count. A blank line fails the
// first read and is skipped, as is any line whose name starts with '#'. Fields that are missing
// keep their defaults.
std::vector<manifest_entry_type> read_manifest() {
  std::vector<manifest_entry_type> out;
  std::ifstream f(QV_MANIFEST);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    manifest_entry_type e;
    if (!(s >> e.name) || e.name[0] == '#') continue;
    s >> e.picture >> e.pieces;
    out.push_back(e);
  }
  return out;
}

// ------------------------------------------------------------------ the built library

TEST(library, the_jigsaws_the_game_names_exist) {
  // These are the folders the game itself names.
  for (const char* name : {"0000kelpo", "9995market1", "4975red_mixer"})
    EXPECT_TRUE(file_exists(std::string(QV_DATA_DIR) + "/jigsaws/" + name + "/pieces.txt"))
        << name;
}

TEST(library, every_jigsaw_folder_is_valid) {
  std::string root = std::string(QV_DATA_DIR) + "/jigsaws";
  int folders = 0;
  for (const std::string& name : folder_names(root)) {
    // A name starting with a dot is the temporary folder of a cut that never finished. It is
    // reported and skipped.
    EXPECT_NE(name[0], '.') << "a half-written folder was left behind: " << name;
    if (name[0] == '.') continue;
    jigsaw_type j;
    std::string why = check_jigsaw(root + "/" + name, j);
    EXPECT_EQ(why, "") << name;
    folders++;
  }
  // At least three folders must exist, matching the three checked by
  // the_jigsaws_the_game_names_exist.
  EXPECT_GE(folders, 3);
}

TEST(library, manifest_is_cut_and_credited) {
  std::vector<manifest_entry_type> m = read_manifest();
  std::string credits = read_file(QV_CREDITS);
  ASSERT_FALSE(credits.empty());
  int full = 0;
  for (const manifest_entry_type& e : m) {
    // Each picture needs a heading line of exactly "## " plus its name in CREDITS.md.
    EXPECT_NE(credits.find("## " + e.picture + "\n"), std::string::npos)
        << e.picture << " has no entry in CREDITS.md";
    // Only when the whole library is built is each folder's grid compared with choose_grid's
    // answer for the manifest's piece count.
    if (QV_FULL_LIBRARY) {
      std::vector<std::string> lines;
      ASSERT_TRUE(read_lines(std::string(QV_DATA_DIR) + "/jigsaws/" + e.name + "/pieces.txt", lines))
          << e.name;
      int rows = 0, cols = 0;
      ASSERT_TRUE(choose_grid(e.pieces, rows, cols)) << e.name;
      EXPECT_EQ(line_int(lines[0]), rows) << e.name;
      EXPECT_EQ(line_int(lines[1]), cols) << e.name;
      full++;
    }
  }
  if (QV_FULL_LIBRARY) {
    EXPECT_GE(full, 40);
  }
}

// ------------------------------------------------------------------ the cutter

TEST(cut, grid_choice) {
  struct case_type {
    int pieces, rows, cols;
  } cases[] = {{1, 1, 1},    {12, 3, 4},   {24, 4, 6},    {35, 5, 7},     {48, 6, 8},
               {70, 7, 10},  {96, 8, 12},  {150, 10, 15}, {204, 12, 17},  {300, 15, 20}};
  for (const case_type& c : cases) {
    int r = 0, k = 0;
    ASSERT_TRUE(choose_grid(c.pieces, r, k)) << c.pieces;
    EXPECT_EQ(r, c.rows) << c.pieces;
    EXPECT_EQ(k, c.cols) << c.pieces;
  }
  for (int n = 1; n <= cut_max_pieces; n++) {
    int r = 0, k = 0;
    ASSERT_TRUE(choose_grid(n, r, k));
    EXPECT_LE(r * k, cut_max_pieces) << n;
    // The allowed error is max(2, n / 5). For n = 7 that is 2, and for n = 150 it is 30.
    EXPECT_LE(std::abs(r * k - n), std::max(2, n / 5)) << n << " gave " << r << " x " << k;
  }
  int r = 0, k = 0;
  // 0 pieces and more than cut_max_pieces are both refused.
  EXPECT_FALSE(choose_grid(0, r, k));
  EXPECT_FALSE(choose_grid(cut_max_pieces + 1, r, k));
}

// Neighbours must fit exactly: all pieces at their solved places cover the jigsaw's
// rectangle once, up to the rounding of anti-aliased alpha, and nothing outside it.
// Several seeds and grids, since knobs of two edges meeting at a corner could collide.
TEST(cut, pieces_tile_the_picture) {
  struct case_type {
    int pic_w, pic_h, rows, cols;
    uint32_t seed;
  } cases[] = {{400, 300, 3, 4, 1},  {500, 220, 4, 6, 2},   {640, 480, 6, 8, 3},
               {900, 500, 7, 10, 4}, {640, 480, 15, 20, 5}, {640, 480, 15, 20, 6},
               {700, 900, 12, 17, 7}, {320, 240, 1, 1, 8},  {640, 480, 1, 12, 9}};
  // Every case cuts into the same folder j, so each cut writes over the folder from the case
  // before.
  temp_dir_type tmp;
  for (const case_type& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + " seed " +
                 std::to_string(c.seed));
    cut_options opt;
    opt.rows = c.rows;
    opt.cols = c.cols;
    opt.seed = c.seed;
    std::string dir = tmp.path() + "/j", err;
    ASSERT_TRUE(cut_jigsaw(synthetic_picture(c.pic_w, c.pic_h), dir, opt, err)) << err;
    jigsaw_type j;
    ASSERT_EQ(check_jigsaw(dir, j), "");
    EXPECT_EQ(j.rows, c.rows);
    EXPECT_EQ(j.cols, c.cols);
    std::vector<float> sum = coverage_sum(j);
    // lo starts at 9, above any sum this test expects, so the first pixel inside the frame
    // replaces it.
    float lo = 9, hi = 0, outside = 0;
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < 800; x++) {
        float s = sum[size_t(y) * 800 + x];
        // A picture taller than wide is cut in the upright frame.
        const cut_frame& f = cut_frame_for(c.pic_w, c.pic_h);
        bool in = x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h;
        if (in) {
          lo = std::min(lo, s);
          hi = std::max(hi, s);
        } else {
          outside = std::max(outside, s);
        }
      }
    // A margin of 0.01 allows for the rounding of anti-aliased seams. Outside the frame, even a
    // faint alpha fails.
    EXPECT_GT(lo, 0.99f);
    EXPECT_LT(hi, 1.01f);
    EXPECT_EQ(outside, 0.f);
  }
}

// Every inner edge is a tab of one piece and a blank of the other: exactly one of the
// two pieces reaches well across the cell boundary between them.
TEST(cut, every_inner_edge_interlocks) {
  temp_dir_type tmp;
  cut_options opt;
  opt.rows = 6;
  opt.cols = 8;
  opt.seed = 11;
  std::string dir = tmp.path() + "/j", err;
  ASSERT_TRUE(cut_jigsaw(synthetic_picture(640, 480), dir, opt, err)) << err;
  jigsaw_type j;
  ASSERT_EQ(check_jigsaw(dir, j), "");
  // cw and ch are one cell's size on the table. A tab must reach past the cell edge by more than a
  // sixth of a cell's width.
  const int cw = cut_jigsaw_w / 8, ch = cut_jigsaw_h / 6, reach = cw / 6;
  // These give the box of the piece at 0-based index k, from its centre and size.
  auto left = [&](int k) { return j.x0[k] - j.pieces[k].w / 2; };
  auto top = [&](int k) { return j.y0[k] - j.pieces[k].h / 2; };
  auto right = [&](int k) { return left(k) + j.pieces[k].w; };
  auto bottom = [&](int k) { return top(k) + j.pieces[k].h; };
  for (int r = 0; r < 6; r++)
    for (int c = 0; c < 8; c++) {
      // k is 0-based, and the messages add 1 to give piece numbers. The piece below k is k + 8.
      int k = r * 8 + c;
      if (c + 1 < 8) {
        int edge = cut_table_x + (c + 1) * cw;
        // tab means piece k's box crosses the edge into its neighbour's cell. blank means the
        // neighbour's box crosses back into k's cell. EXPECT_NE asks for exactly one of the two.
        bool tab = right(k) > edge + reach, blank = left(k + 1) < edge - reach;
        EXPECT_NE(tab, blank) << "between pieces " << k + 1 << " and " << k + 2;
      }
      if (r + 1 < 6) {
        int edge = cut_table_y + (r + 1) * ch;
        bool tab = bottom(k) > edge + reach, blank = top(k + 8) < edge - reach;
        EXPECT_NE(tab, blank) << "between pieces " << k + 1 << " and " << k + 9;
      }
    }
}

TEST(cut, folder_format_and_seeds) {
  temp_dir_type tmp;
  pixmap_type pic = synthetic_picture(480, 360);
  cut_options opt;
  // Twelve pieces gives a 3 x 4 grid. has_colour adds three lines at the end of pieces.txt.
  opt.pieces = 12;
  opt.seed = 42;
  opt.has_colour = true;
  opt.colour[0] = 10;
  opt.colour[1] = 200;
  opt.colour[2] = 255;
  std::string a = tmp.path() + "/a", b = tmp.path() + "/b", c = tmp.path() + "/c", err;
  ASSERT_TRUE(cut_jigsaw(pic, a, opt, err)) << err;
  ASSERT_TRUE(cut_jigsaw(pic, b, opt, err)) << err;
  opt.seed = 43;
  ASSERT_TRUE(cut_jigsaw(pic, c, opt, err)) << err;

  std::string text = read_file(a + "/pieces.txt");
  // Lines end in CR LF, and the rows come before the columns.
  EXPECT_EQ(text.substr(0, 6), "3\r\n4\r\n");
  // The last 16 bytes are the three colour values, each on its own CR LF line.
  EXPECT_EQ(text.substr(text.size() - 16), "\r\n10\r\n200\r\n255\r\n");
  jigsaw_type j;
  ASSERT_EQ(check_jigsaw(a, j), "");
  // 4 header lines, plus 2 * 12 centre lines, plus 3 colour lines, is 31.
  EXPECT_EQ(j.lines.size(), 4u + 24u + 3u);

  // the same seed cuts the same jigsaw; another seed cuts other shapes
  EXPECT_EQ(text, read_file(b + "/pieces.txt"));
  // Counts the pieces that are byte-identical between seeds 42 and 43. At most one may be.
  int same = 0;
  for (int k = 1; k <= 12; k++) {
    std::string f = "/" + std::to_string(k) + ".png";
    EXPECT_EQ(read_file(a + f), read_file(b + f)) << k;
    same += read_file(a + f) == read_file(c + f);
  }
  EXPECT_LT(same, 2);
}

TEST(cut, reads_jpeg_and_png) {
  temp_dir_type tmp;
  pixmap_type pic;
  std::string err;
  std::string jpeg = std::string(QV_MANIFEST);
  // kelpo.jpg is found in the pictures folder next to the manifest.
  jpeg = jpeg.substr(0, jpeg.rfind('/')) + "/pictures/kelpo.jpg";
  ASSERT_TRUE(load_picture(jpeg, pic, err)) << err;
  EXPECT_EQ(pic.w, 1024);
  EXPECT_EQ(pic.h, 768);

  std::string png = tmp.path() + "/pic.png";
  ASSERT_TRUE(png_save(synthetic_picture(300, 200), png, 1));
  std::string out = tmp.path() + "/out";
  // 4294967295 is the largest value a uint32_t holds. The errors test shows that -1 is refused.
  EXPECT_EQ(run_cut({png, out, "--rows", "2", "--cols", "3", "--seed", "4294967295"},
                    tmp.path() + "/err", nullptr),
            0);
  jigsaw_type j;
  EXPECT_EQ(check_jigsaw(out, j), "");
  EXPECT_EQ(j.rows * j.cols, 6);
}

// A failed run says why, exits non-zero and writes nothing: no folder, no leftovers.
TEST(cut, errors_leave_no_folder) {
  temp_dir_type tmp;
  std::string png = tmp.path() + "/pic.png", tiny = tmp.path() + "/tiny.png",
              junk = tmp.path() + "/junk.png", out = tmp.path() + "/out";
  ASSERT_TRUE(png_save(synthetic_picture(400, 300), png, 1));
  ASSERT_TRUE(png_save(synthetic_picture(120, 90), tiny, 1));
  std::ofstream(junk) << "not a picture";
  // Each case must fail. tiny gets 300 pieces, which makes cells of about 6 x 6 pixels, too small
  // to cut.
  const std::vector<std::vector<std::string>> cases = {
      {tmp.path() + "/missing.png", out},
      {junk, out},
      {tiny, out, "--pieces", "300"},             // pieces of 6 x 6 pixels
      {png, out, "--pieces", "301"},
      {png, out, "--pieces", "0"},
      {png, out, "--pieces", "12x"},
      {png, out, "--rows", "16", "--cols", "20"},  // 320 pieces
      {png, out, "--rows", "3"},
      {png, out, "--pieces", "12", "--rows", "3", "--cols", "4"},
      {png, out, "--seed", "-1"},
      {png, out, "--colour", "1,2"},
      {png, out, "--colour", "1,2,256"},
      {png, out, "--bogus", "1"},
      {png, out, "--pieces"},
      {},
      {png, tmp.path() + "/no/such/folder/out"},
  };
  for (const auto& args : cases) {
    std::string what;
    for (const std::string& a : args) what += a + " ";
    std::string err;
    EXPECT_NE(run_cut(args, tmp.path() + "/err", &err), 0) << what;
    EXPECT_NE(err.find("quarvel-cut: "), std::string::npos) << what;
    // After each failure the folder holds only err and the three inputs: no out folder and no
    // hidden temporary folder.
    EXPECT_EQ(folder_names(tmp.path()), (std::vector<std::string>{"err", "junk.png", "pic.png",
                                                                  "tiny.png"}))
        << what;
  }
}

// Without an output folder the jigsaw goes into the player's library, named after the
// picture's file, beside (never over) a jigsaw of the same name.
TEST(cut, writes_into_the_players_library_by_default) {
  temp_dir_type tmp;
  const std::string png = tmp.path() + "/Sea view.png";
  ASSERT_TRUE(png_save(synthetic_picture(400, 300), png, 1));
  // HOME points at the temp folder and XDG_DATA_HOME is removed, so the library lands under
  // HOME/.local/share. HOME is put back after both runs.
  const std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", tmp.path().c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run_cut({png, "--pieces", "12"}, tmp.path() + "/err", nullptr), 0);
  EXPECT_EQ(run_cut({png, "--pieces", "6"}, tmp.path() + "/err", nullptr), 0);
  setenv("HOME", old_home.c_str(), 1);
  const std::string library = tmp.path() + "/.local/share/Vellmoor/Quarvel/jigsaws";
  // The space in the file's name becomes an underscore. The second cut gets the suffix _2 rather
  // than replacing the first.
  EXPECT_EQ(folder_names(library), (std::vector<std::string>{"Sea_view", "Sea_view_2"}));
  jigsaw_type j;
  EXPECT_EQ(check_jigsaw(library + "/Sea_view", j), "");
  EXPECT_EQ(j.rows * j.cols, 12);
  EXPECT_EQ(check_jigsaw(library + "/Sea_view_2", j), "");
  EXPECT_EQ(j.rows * j.cols, 6);
}

TEST(cut, existing_folder_is_kept_on_failure_and_replaced_on_success) {
  temp_dir_type tmp;
  std::string png = tmp.path() + "/pic.png", tiny = tmp.path() + "/tiny.png",
              out = tmp.path() + "/out";
  ASSERT_TRUE(png_save(synthetic_picture(400, 300), png, 1));
  ASSERT_TRUE(png_save(synthetic_picture(120, 90), tiny, 1));
  // An existing out folder with a file in it, to see whether a cut keeps or replaces it.
  ASSERT_TRUE(create_dir(out));
  std::ofstream(out + "/keep.txt") << "old";

  // 300 pieces from tiny is refused, and the old folder must come through untouched.
  EXPECT_NE(run_cut({tiny, out, "--pieces", "300"}, tmp.path() + "/err", nullptr), 0);
  EXPECT_EQ(read_file(out + "/keep.txt"), "old");

  // what a cut killed half-way leaves behind goes with the next cut of the same folder
  ASSERT_TRUE(create_dir(tmp.path() + "/.out.tmp-stale"));
  EXPECT_EQ(run_cut({png, out, "--pieces", "12"}, tmp.path() + "/err", nullptr), 0);
  // A successful cut replaces out as a whole, so keep.txt is gone.
  EXPECT_FALSE(file_exists(out + "/keep.txt"));
  jigsaw_type j;
  EXPECT_EQ(check_jigsaw(out, j), "");
  // Neither the stale folder nor a new temporary one may remain next to out.
  EXPECT_EQ(folder_names(tmp.path()), (std::vector<std::string>{"err", "out", "pic.png", "tiny.png"}));
}

}  // namespace
