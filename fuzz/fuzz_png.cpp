// PNG files come from jigsaw folders and save folders anyone may have edited.
#include <cstdio>
#include <string>

#include "fuzz_main.h"
#include "platform/platform.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_scratch_file(data, size);
  pixmap_type pm;
  std::string why;
  if (png_load(path, pm, &why)) {
    // What loads must be whole: every pixel readable.
    if (pm.rgba.size() != static_cast<size_t>(pm.w) * pm.h * 4) __builtin_trap();
    pixmap_resize(pm, 7, 5);
  }
  return 0;
}
