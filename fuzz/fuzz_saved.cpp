// A saved jigsaw resumed by the game itself: whatever the file says, the game either
// resumes it within the rules of the table or refuses it and leaves the table as it
// was, and never crashes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boxes/boxes.h"
#include "fuzz_main.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table_check.h"

using namespace qv;

namespace {

std::string glib;  // a library with one 4 x 5 jigsaw "f"

void make_library() {
  glib = fuzz_game_library();
  const std::string dir = glib + "jigsaws/f";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(glib + "save");
  pixmap_type pm;
  pm.w = pm.h = 4;
  pm.rgba.assign(4 * 4 * 4, 200);
  std::vector<std::string> lines = {"4", "5", "", ""};
  for (int k = 1; k <= 20; ++k) {
    png_save(pm, dir + "/" + std::to_string(k) + ".png", 1);
    lines.push_back(std::to_string(100 + 4 * k));
    lines.push_back("100");
  }
  png_save(pm, dir + "/tn.png", 1);
  write_lines(dir + "/pieces.txt", lines);
  write_lines(glib + "save/working_on.txt", {"f"});
}

// What a refused save must leave exactly as it was.
std::vector<int> table() {
  std::vector<int> t = {gtot, gp_curr, gred, green, gblue, gfull_screen};
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    t.insert(t.end(), {p.x, p.y, p.a, p.visible, p.gp, p.box, p.edge, gz[k]});
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_library();
  gnew = glib;
  gsave_dir = glib + "save/";
  gname = "f";
  load_fixed("f");
  shuffle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::copy_file(fuzz_scratch_file(data, size), gsave_dir + "f.txt",
                             std::filesystem::copy_options::overwrite_existing);
  // Back to a scattered table in the small size, so every run starts alike.
  if (gfull_screen) full_screen();
  shuffle();
  const std::vector<int> before = table();
  glast_error.clear();
  fetch_working_on();
  if (!glast_error.empty()) {
    if (table() != before) __builtin_trap();  // refused, yet the table changed
    return 0;
  }
  // A save may hold a group that `just` had pulled out of shape; every other rule holds.
  loosened_groups loose;
  loose.any = true;
  if (!table_check(&loose, true).empty()) __builtin_trap();
  save();  // and what was resumed saves again
  return 0;
}
