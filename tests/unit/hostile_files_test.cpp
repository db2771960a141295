// Files that anyone can put where the game looks: folders, FIFOs, devices and huge
// files read as missing, with the report a missing file gets, and the game goes on.
#include <sys/stat.h>

#include <fstream>

#include "game_fixture.h"
#include "library/library.h"

using namespace qv;

namespace {

using HostileFiles = GameTest;

struct kind_type {
  const char* name;
  // Makes the thing at path; `huge` is the size just past the reader's cap.
  std::function<void(const std::string& path, size_t huge)> make;
};

const std::vector<kind_type>& kinds() {
  static const std::vector<kind_type> k = {
      {"folder", [](const std::string& p, size_t) { std::filesystem::create_directories(p); }},
      {"FIFO", [](const std::string& p, size_t) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero",
       [](const std::string& p, size_t) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"oversized",
       [](const std::string& p, size_t huge) {
         std::ofstream(p, std::ios::binary) << std::string(huge, '1');
       }},
      {"missing", [](const std::string&, size_t) {}},
  };
  return k;
}

void replace_with(const std::string& path, const kind_type& kind, size_t huge) {
  std::filesystem::remove_all(path);
  kind.make(path, huge);
}

TEST_F(HostileFiles, PreferencesAndRefreshRateKeepTheirStartValues) {
  for (const kind_type& kind : kinds()) {
    replace_with(gsave_dir + "prefer.txt", kind, max_prefs_bytes + 1);
    replace_with(gsave_dir + "refresh.txt", kind, max_prefs_bytes + 1);
    prefer_reset();
    gsound = 1;
    gfull_screen0 = 0;
    refresh_rate = 0;
    fetch_prefer();
    EXPECT_EQ(gsound, 1) << kind.name;
    EXPECT_EQ(gsave, 1) << kind.name;
    EXPECT_EQ(refresh_rate, 0) << kind.name;
    EXPECT_EQ(glast_error, "") << kind.name;
  }
}

TEST_F(HostileFiles, AStartWithAPreferencesFifoNeitherBlocksNorFails) {
  platform_quit();
  const std::string save = gsave_dir;
  replace_with(save + "prefer.txt", kinds()[1], 0);
  replace_with(save + "refresh.txt", kinds()[0], 0);
  core_reset();
  main_loop_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
  gfixed_seed = 1;
  gdata_override = std::string(QV_DATA_DIR) + "/";
  EXPECT_EQ(startup(), 0);
  EXPECT_EQ(gsave_dir, save);
  EXPECT_EQ(gstate, game_state::title);
}

// A jigsaw folder with one of its files replaced: the report of a missing file, and
// the jigsaw on the table stays.
TEST_F(HostileFiles, JigsawFilesReadAsMissing) {
  make_jigsaw("table", 2, 2);
  ASSERT_EQ(load_fixed("table"), 1);
  struct target_type {
    const char* file;
    size_t huge;
    int loads;  // 1: the folder loads without it (the picture)
  } targets[] = {{"pieces.txt", max_text_bytes + 1, 0}, {"3.png", max_image_bytes + 1, 0},
                 {"tn.png", max_image_bytes + 1, 1}};
  for (const target_type& t : targets) {
    for (const kind_type& kind : kinds()) {
      std::filesystem::remove_all(folder("bad"));
      make_jigsaw("bad", 2, 3);
      const std::string path = folder("bad") + "/" + t.file;
      replace_with(path, kind, t.huge);
      ASSERT_EQ(load_fixed("table"), 1);
      const image kept = gpiece[1].img;
      glast_error.clear();
      EXPECT_EQ(load_fixed("bad"), t.loads) << t.file << ", " << kind.name;
      EXPECT_EQ(glast_error, "can't find " + path) << t.file << ", " << kind.name;
      EXPECT_EQ(gtot, t.loads ? 6 : 4) << t.file << ", " << kind.name;
      if (!t.loads) {
        EXPECT_EQ(gpiece[1].img, kept) << t.file << ", " << kind.name;
      }
    }
  }
}

// A folder the loader must refuse, with the report it gives; the jigsaw on the table
// stays as it was.
struct refusal_type {
  const char* what;
  std::function<void(GameTest& t, const std::string& dir)> spoil;  // on a 2 x 3 jigsaw
  std::function<std::string(const std::string& dir)> message;
};

// PNG bytes: a real w x h image, or only the signature and a header claiming w x h.
std::string png_bytes(int w, int h, bool header_only) {
  if (!header_only) {
    pixmap_type pm;
    pm.w = w;
    pm.h = h;
    pm.rgba.assign(static_cast<size_t>(w) * h * 4, 90);
    std::string b;
    EXPECT_TRUE(png_encode(pm, 1, b));
    return b;
  }
  std::string b = png_bytes(1, 1, false);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(16, static_cast<uint32_t>(w));
  put32(20, static_cast<uint32_t>(h));
  return b;
}

void put(const std::string& path, const std::string& bytes) {
  std::filesystem::remove_all(path);
  std::ofstream(path, std::ios::binary) << bytes;
}

// pieces.txt with piece k's solved centre replaced.
void place(const std::string& dir, int k, const std::string& x, const std::string& y) {
  std::vector<std::string> lines;
  ASSERT_TRUE(read_lines(dir + "/pieces.txt", lines));
  lines[2 + 2 * k] = x;
  lines[3 + 2 * k] = y;
  ASSERT_TRUE(write_lines(dir + "/pieces.txt", lines));
}

TEST_F(HostileFiles, FoldersThatDontFitTheTableAreRefused) {
  auto off = [](int k, const std::string& x, const std::string& y) {
    return [=](const std::string& dir) {
      return "can't use " + dir + "/pieces.txt: piece " + std::to_string(k) + " at " + x + ", " +
             y + " is off the table";
    };
  };
  auto at = [](int k, const std::string& x, const std::string& y) {
    return [=](GameTest&, const std::string& dir) { place(dir, k, x, y); };
  };
  const std::vector<refusal_type> cases = {
      {"least int", at(2, "-2147483648", "100"), off(2, "-2147483648", "100")},
      {"greatest int", at(6, "100", "2147483647"), off(6, "100", "2147483647")},
      {"saturated", at(1, "99999999999999", "100"), off(1, "2147483647", "100")},
      {"far left", at(3, "-600000", "300"), off(3, "-600000", "300")},
      {"far down", at(4, "300", "600000"), off(4, "300", "600000")},
      {"just past the right", at(5, "1537", "300"), off(5, "1537", "300")},
      {"just past the top", at(5, "300", "-513"), off(5, "300", "-513")},
      {"just past the bottom", at(5, "300", "1281"), off(5, "300", "1281")},
      {"a side over 1024",
       [](GameTest&, const std::string& dir) { put(dir + "/3.png", png_bytes(1025, 4, false)); },
       [](const std::string& dir) {
         return "can't use " + dir + "/3.png: 1025 x 4 is larger than 1024 pixels on a side";
       }},
      {"a PNG header that lies",
       [](GameTest&, const std::string& dir) { put(dir + "/2.png", png_bytes(4, 20000, true)); },
       [](const std::string& dir) {
         return "can't use " + dir + "/2.png: 4 x 20000 is larger than 1024 pixels on a side";
       }},
      {"a BMP header of 20000 x 20000",
       [](GameTest&, const std::string& dir) {
         std::string b(54, '\0');
         b[0] = 'B';
         b[1] = 'M';
         b[14] = 40;
         for (size_t at : {18u, 22u}) {  // 20000 little-endian
           b[at] = static_cast<char>(20000 & 0xff);
           b[at + 1] = static_cast<char>(20000 >> 8);
         }
         b[26] = 1;
         b[28] = 24;
         put(dir + "/1.png", b);
       },
       [](const std::string& dir) {
         return "can't use " + dir + "/1.png: 20000 x 20000 is larger than 1024 pixels on a side";
       }},
      {"pieces past the pixel budget",
       [](GameTest&, const std::string& dir) {
         // Headers of 1024 x 1024: each piece is within its own cap, but twenty of
         // them, 20 M pixels, are past the budget, refused before any is decoded.
         std::vector<std::string> lines = {"5", "4", "", ""};
         for (int k = 1; k <= 20; ++k) {
           lines.push_back("500");
           lines.push_back("400");
           put(dir + "/" + std::to_string(k) + ".png", png_bytes(1024, 1024, true));
         }
         ASSERT_TRUE(write_lines(dir + "/pieces.txt", lines));
       },
       [](const std::string& dir) {
         return "can't use " + dir + ": its pieces hold 20971520 pixels, more than 16777216";
       }},
      {"a text chunk claiming 1.29 GB",
       [](GameTest&, const std::string& dir) {
         std::string b = png_bytes(4, 4, false);
         // After the header chunk: a tEXt chunk whose length says 0x4d000000 bytes.
         b.insert(33, std::string("\x4d\x00\x00\x00tEXtComment\0", 16) + std::string(64, 'a'));
         put(dir + "/4.png", b);
       },
       [](const std::string& dir) { return "can't find " + dir + "/4.png"; }},
  };
  make_jigsaw("table", 2, 2);
  for (const refusal_type& c : cases) {
    std::filesystem::remove_all(folder("bad"));
    make_jigsaw("bad", 2, 3);
    c.spoil(*this, folder("bad"));
    ASSERT_EQ(load_fixed("table"), 1);
    shuffle();
    const image kept = gpiece[1].img;
    const int x = gpiece[1].x, y = gpiece[1].y;
    glast_error.clear();
    EXPECT_EQ(load_fixed("bad"), 0) << c.what;
    EXPECT_EQ(glast_error, c.message(folder("bad"))) << c.what;
    EXPECT_EQ(gtot, 4) << c.what;
    EXPECT_EQ(gpiece[1].img, kept) << c.what;
    EXPECT_EQ(gpiece[1].x, x) << c.what;
    EXPECT_EQ(gpiece[1].y, y) << c.what;
    EXPECT_EQ(gjigsaw_dir, folder("table")) << c.what;
  }
}

// The edges of the table are inside it: a jigsaw may lie right up to them, and its
// opening flight lands in the number of steps it is given, from anywhere.
TEST_F(HostileFiles, TheFarthestPlacesStillLoadAndFlyHome) {
  make_jigsaw("edge", 2, 2);
  place(folder("edge"), 1, "-512", "-512");
  place(folder("edge"), 2, "1536", "-512");
  place(folder("edge"), 3, "-512", "1280");
  place(folder("edge"), 4, "1536", "1280");
  ASSERT_EQ(load_fixed("edge"), 1);
  EXPECT_EQ(glast_error, "");
  for (int k = 1; k <= 4; ++k) {
    gpiece[k].x = k % 2 ? 1536 : -512;  // as far from home as the table allows
    gpiece[k].y = k < 3 ? 1280 : -512;
  }
  ganim_delay = 0;
  ganim_state = 1;
  int passes = 0;
  for (; passes < ganim_k + 10 && ganim_state != 4; ++passes) anim();
  EXPECT_EQ(ganim_state, 4);
  EXPECT_LE(passes, ganim_k / 3 + 5);
  EXPECT_EQ(gpiece[4].x, 1536);
  EXPECT_EQ(gpiece[4].y, 1280);
}

// A table colour out of 0..255, from the kept colour of prefer.txt or a jigsaw's colour
// lines, is held in range where it enters: the save made of it resumes with that colour
// instead of being refused ("a colour is 0 to 255") and the player's progress lost.
TEST_F(HostileFiles, ColoursOutOfRangeAreHeldInRangeAndTheirSavesResume) {
  library_reset();
  struct case_type {
    const char* what;
    bool kept;  // from prefer.txt's kept colour, else from the jigsaw's colour lines
    std::array<const char*, 3> written;
    std::array<int, 3> table;
  } cases[] = {
      {"kept, above and below", true, {"999", "-5", "128"}, {255, 0, 128}},
      {"kept, past int", true, {"99999999999", "-99999999999", "256"}, {255, 0, 255}},
      {"jigsaw's lines, above and below", false, {"-1", "256", "7"}, {0, 255, 7}},
      {"jigsaw's lines, past int", false, {"2147483648", "-2147483649", "255"}, {255, 0, 255}},
  };
  int n = 0;
  for (const case_type& c : cases) {
    const std::string name = "colour" + std::to_string(++n);
    const std::vector<std::string> rgb(c.written.begin(), c.written.end());
    make_jigsaw(name, 2, 2, 40, c.kept ? std::vector<std::string>{} : rgb);
    if (c.kept) {
      std::vector<std::string> prefer = {"0", "0", "1", "1", "1", "1", "1"};
      prefer.insert(prefer.end(), rgb.begin(), rgb.end());
      ASSERT_TRUE(write_lines(gsave_dir + "prefer.txt", prefer));
      fetch_prefer();
    }
    ASSERT_EQ(start_jigsaw(name, c.kept ? 1 : 0), 1) << c.what;
    EXPECT_EQ((std::array<int, 3>{gred, green, gblue}), c.table) << c.what;
    gpiece[1].x += 40;  // changed, so that it is saved
    ASSERT_EQ(save_place(1), 1) << c.what;
    gred = green = gblue = 1;
    EXPECT_EQ(resume(name), resume_result::resumed) << c.what << ": " << glast_error;
    EXPECT_EQ((std::array<int, 3>{gred, green, gblue}), c.table) << c.what;
    prefer_reset();
    gbgd_save = 0;
  }
}

}  // namespace
