// quarvel-cut reads whatever photo a player hands it: JPEG, PNG, WebP, HEIC or AVIF.
#include <string>

#include "cut/cut.h"
#include "fuzz_main.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixmap_type pm;
  std::string err;
  if (load_picture(fuzz_scratch_file(data, size), pm, err)) {
    if (pm.rgba.size() != static_cast<size_t>(pm.w) * pm.h * 4) __builtin_trap();
  }
  return 0;
}
