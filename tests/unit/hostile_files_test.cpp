// Files that anyone can put where the game looks: folders, FIFOs, devices and huge
// files read as missing, with the report a missing file gets, and the game goes on.
#include <sys/stat.h>

#include <fstream>

#include "game_fixture.h"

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
  shell_reset();
  std::string why;
  ASSERT_TRUE(platform_init(backend_kind::headless, why)) << why;
  gfixed_seed = 1;
  gdata_override = std::string(QV_DATA_DIR) + "/";
  EXPECT_EQ(startup(), 0);
  EXPECT_EQ(gsave_dir, save);
  EXPECT_EQ(gstate, "title");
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

}  // namespace
