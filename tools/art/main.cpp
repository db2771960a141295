// quarvel-art --icons OUT_DIR: the desktop icons, nothing else.
// quarvel-art OUT_DATA_DIR [FONT_DIR]: writes every image, sound and the music of the
// data folder under OUT_DATA_DIR. FONT_DIR holds Tahoma.ttf and courbi.ttf (default:
// the repository's data-src/fonts, known at build time).
#include <cstdio>
#include <filesystem>

#include "art.h"

#ifndef QV_FONT_DIR
#define QV_FONT_DIR "data-src/fonts"
#endif

static bool make_folders(const std::string& data, std::string& why) {
  for (const char* sub : {"images/flash/1", "sounds"}) {
    std::error_code ec;
    std::filesystem::create_directories(data + sub, ec);
    if (ec || !std::filesystem::is_directory(data + sub)) {
      why = "can't make the folder " + data + sub;
      return false;
    }
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icons") {
    std::string dir = argv[2];
    if (dir.empty() || dir.back() != '/') dir += '/';
    std::string why;
    if (!make_app_icons(dir, why)) {
      fprintf(stderr, "quarvel-art: %s\n", why.c_str());
      return 1;
    }
    return 0;
  }
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: quarvel-art OUT_DATA_DIR [FONT_DIR]\n");
    return 2;
  }
  std::string data = argv[1];
  if (data.empty() || data.back() != '/') data += '/';
  std::string fonts = argc == 3 ? argv[2] : QV_FONT_DIR;
  // The build makes the data folder afresh whenever it is lost; syncing every one of
  // its files would only slow the build.
  file_sync(false);
  std::string why;
  bool ok = make_folders(data, why) && fonts_open(fonts, why) && make_popups(data, why) &&
            make_preferences(data, why) && make_help(data, why) && make_sprites(data, why) &&
            make_trays(data, why) && make_flash(data, why) && make_sounds(data, why) &&
            make_music(data, why);
  fonts_close();
  if (!ok) {
    fprintf(stderr, "quarvel-art: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
