// A jigsaw folder's pieces.txt read by the game itself: whatever it says, loading
// either succeeds within the tables or is refused, the opening flight lands, the table
// draws, and nothing crashes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_main.h"
#include "puzzle/puzzle.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

namespace {

std::string glib;  // a library with one jigsaw "f" whose piece images all exist

void make_library() {
  glib = fuzz_game_library();
  const std::string dir = glib + "jigsaws/f";
  std::filesystem::create_directories(dir);
  pixmap_type pm;
  pm.w = pm.h = 4;
  pm.rgba.assign(4 * 4 * 4, 200);
  for (int k = 1; k <= max_pieces; ++k) png_save(pm, dir + "/" + std::to_string(k) + ".png", 1);
  png_save(pm, dir + "/tn.png", 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_library();
  gnew = glib;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string txt = glib + "jigsaws/f/pieces.txt";
  std::filesystem::copy_file(fuzz_scratch_file(data, size), txt,
                             std::filesystem::copy_options::overwrite_existing);
  if (load_fixed("f")) {
    if (gtot < 1 || gtot > max_pieces || gtot != gnr * gnc) __builtin_trap();
    shuffle();
    display();
    // The opening flight, unpaced: it lands within its step count whatever the
    // positions, then the table is drawn as it stands.
    ganim_delay = 0;
    ganim_int = 0;
    gleft_click = 0;
    ganim_state = 1;
    for (int pass = 0; pass < ganim_k + 10 && ganim_state != 4; ++pass) anim();
    if (ganim_state != 4) __builtin_trap();
    display();
    complete();
  }
  return 0;
}
