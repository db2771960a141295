// BMP files stand in jigsaw folders anyone may have edited, and SDL decodes them. Every
// input is given the "BM" a BMP starts with, so the fuzzer spends its time in SDL's
// decoder and the size checks before it, not in the one test that tells formats apart.
#include <string>

#include "platform/platform.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 2, "BM") != 0) bytes.insert(0, "BM");
  pixmap_type pm;
  std::string why;
  if (pixmap_decode(bytes, "fuzz.bmp", pm, &why)) {
    // What loads must be whole and within the side cap the game decodes to.
    if (pm.w <= 0 || pm.h <= 0 || pm.w > 8192 || pm.h > 8192 ||
        pm.rgba.size() != static_cast<size_t>(pm.w) * pm.h * 4)
      __builtin_trap();
  }
  return 0;
}
