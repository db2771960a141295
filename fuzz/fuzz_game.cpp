// Starting the game for the fuzz targets that run it.
#include <cstdlib>
#include <filesystem>

#include "fuzz_main.h"
#include "platform/platform.h"
#include "app/app.h"

using namespace qv;

std::string fuzz_game_library() {
  setenv("HOME", "/tmp", 1);
  std::string why;
  if (!platform_init(backend_kind::headless, why)) abort();
  gdata_override = std::string(QV_DATA_DIR) + "/";
  if (startup() != 0) abort();
  static std::string lib;
  char tmpl[] = "/tmp/qv-fuzz-lib-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  lib = std::string(tmpl) + "/";
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(lib, ec);
  });
  std::filesystem::create_directories(lib + "jigsaws");
  file_sync(false);  // scratch files, and the game's own writes into them
  return lib;
}
