// quarvel-art --icons OUT_DIR: the desktop icons, nothing else.
// quarvel-art OUT_DATA_DIR [FONT_DIR [LOCALE_DIR]]: writes every image, sound and the
// music of the data folder under OUT_DATA_DIR. FONT_DIR holds Tahoma.ttf and courbi.ttf
// (default: the repository's data-src/fonts, known at build time). For each language
// with a catalogue LOCALE_DIR/LANG/LC_MESSAGES/quarvel.mo (LOCALE_DIR defaults to
// OUT_DATA_DIR/locale), the pictures with words are drawn again in that language under
// OUT_DATA_DIR/locale/LANG/, beside the catalogue the game reads its run-time words from.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "art.h"

#ifndef QV_FONT_DIR
#define QV_FONT_DIR "data-src/fonts"
#endif

static bool make_folders(const std::string& data, std::initializer_list<const char*> subs,
                         std::string& why) {
  for (const char* sub : subs) {
    std::error_code ec;
    std::filesystem::create_directories(data + sub, ec);
    if (ec || !std::filesystem::is_directory(data + sub)) {
      why = "can't make the folder " + data + sub;
      return false;
    }
  }
  return true;
}

// The pictures with words in them, in the language of the catalogue loaded (English
// when none is).
static bool make_worded(const std::string& data, std::string& why) {
  return make_popups(data, why) && make_preferences(data, why) && make_help(data, why) &&
         make_jigsaw_icon(data, why);
}

// The languages with a catalogue in dir, in a fixed order so two runs match.
static std::vector<std::string> languages(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (std::filesystem::is_regular_file(e.path() / "LC_MESSAGES" / "quarvel.mo", ec))
      found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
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
  if (argc < 2 || argc > 4) {
    fprintf(stderr, "usage: quarvel-art OUT_DATA_DIR [FONT_DIR [LOCALE_DIR]]\n");
    return 2;
  }
  std::string data = argv[1];
  if (data.empty() || data.back() != '/') data += '/';
  std::string fonts = argc >= 3 ? argv[2] : QV_FONT_DIR;
  std::string locales = argc == 4 ? argv[3] : data + "locale";
  if (locales.back() != '/') locales += '/';
  // The build makes the data folder afresh whenever it is lost; syncing every one of
  // its files would only slow the build.
  file_sync(false);
  std::string why;
  bool ok = make_folders(data, {"images/flash/1", "sounds"}, why) && fonts_open(fonts, why) &&
            make_worded(data, why) && make_sprites(data, why) && make_trays(data, why) &&
            make_flash(data, why) && make_sounds(data, why) && make_music(data, why);
  for (const std::string& language : languages(locales)) {
    if (!ok) break;
    const std::string out = data + "locale/" + language + "/";
    ok = catalogue_load(locales + language + "/LC_MESSAGES/quarvel.mo", why) &&
         make_folders(out, {"images"}, why) && make_worded(out, why);
  }
  catalogue_clear();
  fonts_close();
  if (!ok) {
    fprintf(stderr, "quarvel-art: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
