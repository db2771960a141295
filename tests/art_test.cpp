// The generated data folder against the geometry the game relies on: buttons where the
// game tests clicks, help rows where the hotspots are, spots left free for what the
// game draws itself, masks that key out only what should vanish, sounds that decode.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

using namespace qv;

namespace {

const std::string k_data = std::string(QV_DATA_DIR) + "/";

struct pixel_type {
  int r = 0, g = 0, b = 0, a = 0;
};

// Inclusive pixel rectangle, as the game states its click regions.
struct region_type {
  int x1, y1, x2, y2;
};

}  // namespace

// The data folder's own pictures first, then each language's worded ones, which keep
// every region the game tests exactly where the English pictures have it.
static std::vector<std::string> picture_folders() {
  std::vector<std::string> out{""};
  std::error_code ec;
  std::vector<std::string> languages;
  for (const auto& e : std::filesystem::directory_iterator(k_data + "locale", ec))
    if (std::filesystem::is_directory(e.path() / "images", ec))
      languages.push_back("locale/" + e.path().filename().string() + "/");
  std::sort(languages.begin(), languages.end());
  out.insert(out.end(), languages.begin(), languages.end());
  return out;
}

static pixmap_type load_png_file(const std::string& name) {
  pixmap_type pm;
  std::string why;
  EXPECT_TRUE(png_load(k_data + name, pm, &why)) << name << ": " << why;
  return pm;
}

static pixmap_type load_bmp_file(const std::string& name) {
  pixmap_type pm;
  SDL_Surface* s = SDL_LoadBMP((k_data + name).c_str());
  EXPECT_NE(s, nullptr) << name << ": " << SDL_GetError();
  if (!s) return pm;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return pm;
  pm.w = c->w;
  pm.h = c->h;
  pm.rgba.resize(static_cast<size_t>(pm.w) * pm.h * 4);
  for (int y = 0; y < pm.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch;
    std::copy(row, row + pm.w * 4, pm.rgba.begin() + static_cast<size_t>(y) * pm.w * 4);
  }
  SDL_FreeSurface(c);
  return pm;
}

static pixel_type at(const pixmap_type& pm, int x, int y) {
  pixel_type p;
  pixmap_read(pm, x, y, p.r, p.g, p.b, p.a);
  return p;
}

static int difference(const pixel_type& p, const pixel_type& q) {
  return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
}

// Dark enough to be text on the light panels.
static bool ink(const pixel_type& p) {
  return p.r * 299 + p.g * 587 + p.b * 114 < 110 * 1000;
}

static int ink_count(const pixmap_type& pm, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += ink(at(pm, x, y)) ? 1 : 0;
  return n;
}

// A button lies on an inclusive region when, along each side, the pixels just inside
// differ from the panel and the panel resumes a few pixels outside (below, past the
// button's drop shadow). The panel colour of a row is read near the image's left edge.
static void expect_button_on(const pixmap_type& pm, const region_type& r, const std::string& what) {
  ASSERT_GE(r.x1, 6) << what;
  ASSERT_LT(r.x2 + 9, pm.w) << what;
  ASSERT_GE(r.y1, 5) << what;
  ASSERT_LT(r.y2 + 10, pm.h) << what;
  auto panel = [&](int y) { return at(pm, 6, y); };
  auto is_panel = [&](int x, int y) { return difference(at(pm, x, y), panel(y)) < 40; };
  auto is_button = [&](int x, int y) { return difference(at(pm, x, y), panel(y)) > 90; };
  for (int k = 1; k <= 4; ++k) {
    int y = r.y1 + (r.y2 - r.y1) * k / 5;
    EXPECT_TRUE(is_button(r.x1 + 2, y)) << what << ": left side, y " << y;
    EXPECT_TRUE(is_button(r.x2 - 2, y)) << what << ": right side, y " << y;
    EXPECT_TRUE(is_panel(r.x1 - 4, y)) << what << ": left of the region, y " << y;
    EXPECT_TRUE(is_panel(r.x2 + 4, y)) << what << ": right of the region, y " << y;
    int x = r.x1 + (r.x2 - r.x1) * k / 5;
    EXPECT_TRUE(is_button(x, r.y1 + 2)) << what << ": top side, x " << x;
    EXPECT_TRUE(is_button(x, r.y2 - 2)) << what << ": bottom side, x " << x;
    EXPECT_TRUE(is_panel(x, r.y1 - 4)) << what << ": above the region, x " << x;
    EXPECT_TRUE(is_panel(x, r.y2 + 9)) << what << ": below the region, x " << x;
  }
}

// Masked images are keyed on pure black: black must mean transparent and nothing else.
static void expect_clean_mask(const pixmap_type& pm, const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < pm.h; ++y) {
    for (int x = 0; x < pm.w; ++x) {
      pixel_type p = at(pm, x, y);
      bool black = p.r == 0 && p.g == 0 && p.b == 0;
      if (black != (p.a == 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << what << ": pixels that are black but shown, or hidden but not black";
}

TEST(art_popups, each_button_lies_on_its_click_region) {
  const struct {
    const char* file;
    region_type button;
  } popups[] = {
      {"images/exit.png", {149, 29, 226, 79}},        {"images/reload.png", {154, 68, 239, 99}},
      {"images/quick_pick.png", {154, 68, 239, 99}},  {"images/do_new.png", {154, 68, 239, 99}},
      {"images/fetch.png", {154, 68, 239, 99}},
  };
  for (const std::string& folder : picture_folders())
  for (const auto& p : popups) {
    SCOPED_TRACE(folder);
    pixmap_type pm = load_png_file(folder + p.file);
    // The game centres a pop-up by its picture's size: another size would move the
    // button off the region the game tests.
    if (!folder.empty()) {
      pixmap_type english = load_png_file(p.file);
      EXPECT_EQ(pm.w, english.w) << p.file;
      EXPECT_EQ(pm.h, english.h) << p.file;
    }
    ASSERT_GT(pm.w, 0) << p.file;
    EXPECT_LE(pm.w, 800) << p.file;
    EXPECT_LE(pm.h, 600) << p.file;
    expect_button_on(pm, p.button, p.file);
    // There is a question to confirm: text above the button.
    EXPECT_GT(ink_count(pm, 8, 4, pm.w - 8, p.button.y1 - 2), 100) << p.file;
  }
}

TEST(art_help, rows_sit_on_the_hotspots) {
  const struct {
    const char* file;
    const char* letters;
    int first_top;
    int in_col1;
  } sheets[] = {
      {"images/help0.png", "ABCDEFGHIJKLMNO=PQRSTUVWZ123459<> -", 12, 18},
      {"images/help1.png", "BDFHIKLMNPQSZ0123459<>-", 14, 12},
      {"images/help2.png", "DFHKNQS-", 16, 4},
      {"images/help3.png", "DFHKLQS-", 16, 4},
      {"images/help4.png", "ADFHKLNQSU-", 16, 6},
  };
  for (const std::string& folder : picture_folders())
  for (const auto& s : sheets) {
    SCOPED_TRACE(folder + s.file);
    pixmap_type pm = load_png_file(folder + s.file);
    if (!folder.empty()) {
      pixmap_type english = load_png_file(s.file);
      EXPECT_EQ(pm.w, english.w);
      EXPECT_EQ(pm.h, english.h);
    }
    int n = static_cast<int>(std::string(s.letters).size());
    int col2 = n - s.in_col1;
    int rows = std::max(s.in_col1, col2);
    ASSERT_GE(pm.w, 630);
    ASSERT_GE(pm.h, s.first_top + 29 * rows + 5);
    EXPECT_LE(pm.w, 800);
    EXPECT_LE(pm.h, 600);
    for (int i = 1; i <= n; ++i) {
      bool first = i <= s.in_col1;
      int left = first ? 15 : 327;
      int top = s.first_top + 29 * (first ? i - 1 : i - s.in_col1 - 1);
      // The key on the left, what it does beside it, and clear lines at the row's top
      // and bottom: text that strayed across a row boundary would sit on the wrong
      // hotspot.
      EXPECT_GT(ink_count(pm, left, top, left + 44, top + 28), 10) << "key of row " << i;
      EXPECT_GT(ink_count(pm, left + 46, top, left + 301, top + 28), 40) << "text of row " << i;
      EXPECT_EQ(ink_count(pm, left, top, left + 301, top + 1), 0) << "top of row " << i;
      EXPECT_EQ(ink_count(pm, left, top + 27, left + 301, top + 28), 0) << "bottom of row " << i;
    }
    int bottom = s.first_top + 29 * rows - 1;
    EXPECT_EQ(ink_count(pm, 318, s.first_top, 326, bottom), 0) << "between the columns";
    EXPECT_EQ(ink_count(pm, 3, s.first_top, 14, bottom), 0) << "left of column 1";
    EXPECT_EQ(ink_count(pm, 630, s.first_top, pm.w - 3, bottom), 0) << "right of column 2";
    for (int slot = col2; slot < s.in_col1; ++slot) {
      int top = s.first_top + 29 * slot;
      EXPECT_EQ(ink_count(pm, 327, top, 628, top + 28), 0) << "empty slot " << slot + 1;
    }
  }
}

TEST(art_preferences, buttons_on_their_regions_and_answer_spots_free) {
  for (const std::string& folder : picture_folders()) {
  SCOPED_TRACE(folder);
  pixmap_type pm = load_png_file(folder + "images/prefer.png");
  ASSERT_GT(pm.w, 0);
  EXPECT_LE(pm.w, 800);
  EXPECT_LE(pm.h, 600);
  expect_button_on(pm, {202, 443, 256, 476}, "accept");
  expect_button_on(pm, {273, 443, 348, 476}, "cancel");

  pixmap_type yes = load_png_file(folder + "images/yes.png");
  pixmap_type no = load_png_file(folder + "images/no.png");
  if (!folder.empty()) {
    pixmap_type english = load_png_file("images/prefer.png");
    EXPECT_EQ(pm.w, english.w);
    EXPECT_EQ(pm.h, english.h);
    EXPECT_EQ(yes.w, load_png_file("images/yes.png").w);
    EXPECT_EQ(no.h, load_png_file("images/no.png").h);
  }
  ASSERT_GT(yes.w, 0);
  ASSERT_GT(no.h, 0);
  const int offsets[7] = {44, 100, 156, 212, 268, 324, 380};
  for (int row = 0; row < 7; ++row) {
    int top = offsets[row];
    // The game hit-tests x .. x + width and y .. y + height, both ends included, and
    // draws its own buttons there: the picture must be one flat colour in that spot.
    for (int x0 : {400, 462}) {
      ASSERT_LT(x0 + yes.w, pm.w);
      ASSERT_LT(top + no.h, pm.h);
      pixel_type first = at(pm, x0, top);
      int off = 0;
      for (int y = top; y <= top + no.h; ++y)
        for (int x = x0; x <= x0 + yes.w; ++x) off += difference(at(pm, x, y), first) > 6 ? 1 : 0;
      EXPECT_EQ(off, 0) << "row " << row + 1 << " at x " << x0;
    }
    EXPECT_GT(ink_count(pm, 16, top, 390, top + 36), 100) << "label of row " << row + 1;
    EXPECT_EQ(ink_count(pm, 392, top - 4, pm.w - 3, top + 40), 0) << "row " << row + 1;
  }
  }
}

TEST(art_preferences, answers_share_one_size_and_fit_between_yes_and_no) {
  const char* files[] = {"images/yes.png", "images/no.png", "images/yes_grey.png",
                         "images/no_grey.png"};
  pixmap_type first = load_png_file(files[0]);
  ASSERT_GT(first.w, 0);
  EXPECT_LE(first.w, 58);
  // The chosen answer shows in colour, the other greyed: colour means saturation.
  auto saturation = [](const pixmap_type& pm) {
    long sum = 0;
    for (int y = 0; y < pm.h; ++y)
      for (int x = 0; x < pm.w; ++x) {
        pixel_type p = at(pm, x, y);
        sum += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
      }
    return sum / (pm.w * pm.h);
  };
  for (const char* f : files) {
    pixmap_type pm = load_png_file(f);
    EXPECT_EQ(pm.w, first.w) << f;
    EXPECT_EQ(pm.h, first.h) << f;
  }
  EXPECT_GT(saturation(load_png_file("images/yes.png")),
            2 * saturation(load_png_file("images/yes_grey.png")));
  EXPECT_GT(saturation(load_png_file("images/no.png")),
            2 * saturation(load_png_file("images/no_grey.png")));
}

TEST(art_pointer, tip_at_the_origin_and_no_black_inside) {
  pixmap_type pm = load_bmp_file("images/pointer.bmp");
  ASSERT_GE(pm.w, 10);
  ASSERT_GE(pm.h, 16);
  auto black = [&](int x, int y) {
    pixel_type p = at(pm, x, y);
    return p.r == 0 && p.g == 0 && p.b == 0;
  };
  EXPECT_FALSE(black(0, 0)) << "the tip must be the pointer's hot pixel";
  // Pure black is see-through; any black pixel that the outside can't reach through
  // black would be a hole in the arrow.
  std::vector<char> outside(static_cast<size_t>(pm.w) * pm.h, 0);
  std::vector<std::pair<int, int>> todo;
  for (int x = 0; x < pm.w; ++x) todo.insert(todo.end(), {{x, 0}, {x, pm.h - 1}});
  for (int y = 0; y < pm.h; ++y) todo.insert(todo.end(), {{0, y}, {pm.w - 1, y}});
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= pm.w || y >= pm.h) continue;
    char& seen = outside[static_cast<size_t>(y) * pm.w + x];
    if (seen || !black(x, y)) continue;
    seen = 1;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  int holes = 0, shown = 0;
  for (int y = 0; y < pm.h; ++y)
    for (int x = 0; x < pm.w; ++x) {
      if (black(x, y) && !outside[static_cast<size_t>(y) * pm.w + x]) ++holes;
      if (!black(x, y)) ++shown;
    }
  EXPECT_EQ(holes, 0);
  EXPECT_GT(shown, 60) << "an arrow, not a speck";
}

TEST(art_pointer, hit_image_is_one_white_pixel) {
  pixmap_type pm = load_bmp_file("images/white.bmp");
  ASSERT_EQ(pm.w, 1);
  ASSERT_EQ(pm.h, 1);
  pixel_type p = at(pm, 0, 0);
  EXPECT_EQ(p.r + p.g + p.b, 3 * 255);
}

TEST(art_masked, page_arrows_fill_their_click_regions) {
  for (int n = 1; n <= 4; ++n) {
    std::string f = "images/arrow" + std::to_string(n) + ".png";
    pixmap_type pm = load_png_file(f);
    EXPECT_EQ(pm.w, 85) << f;
    EXPECT_EQ(pm.h, 41) << f;
    expect_clean_mask(pm, f);
    EXPECT_GT(at(pm, 10, 20).a, 0) << f << ": the button covers its region";
    EXPECT_GT(at(pm, 75, 20).a, 0) << f;
  }
}

TEST(art_masked, trays_frame_the_piece_strip) {
  const struct {
    const char* file;
    int strip;
  } trays[] = {{"images/box.png", 712}, {"images/boxf.png", 936}};
  for (const auto& t : trays) {
    pixmap_type pm = load_png_file(t.file);
    EXPECT_EQ(pm.w, t.strip + 12) << t.file;
    EXPECT_EQ(pm.h, 70) << t.file;
    expect_clean_mask(pm, t.file);
    // Drawn at (70, 5), the pieces' clip rectangle (76, 11) S x 58 falls on (6, 6):
    // all of it must be tray, not see-through table.
    int holes = 0;
    for (int y = 6; y < 64; ++y)
      for (int x = 6; x < 6 + t.strip; ++x) holes += at(pm, x, y).a == 255 ? 0 : 1;
    EXPECT_EQ(holes, 0) << t.file;
  }
}

TEST(art_masked, cross_marks_a_thumbnail) {
  pixmap_type pm = load_png_file("images/cross.png");
  EXPECT_GE(pm.w, 80);
  EXPECT_LE(pm.w, 110);
  EXPECT_GE(pm.h, 60);
  EXPECT_LE(pm.h, 80);
  expect_clean_mask(pm, "cross");
  pixel_type centre = at(pm, pm.w / 2, pm.h / 2);
  EXPECT_GT(centre.a, 0);
  EXPECT_GT(centre.r, centre.g + 100) << "a red mark";
  EXPECT_EQ(at(pm, pm.w / 2, 2).a, 0) << "the thumbnail shows between the arms";
}

TEST(art_images, jigsaw_icon_stays_clear_of_label_and_pieces) {
  pixmap_type pm = load_png_file("images/jigsaw.png");
  ASSERT_GT(pm.w, 16);
  ASSERT_GT(pm.h, 16);
  // Drawn at (7, 41): the tray starts at x 70 and the loose pieces at y 77.
  EXPECT_LE(7 + pm.w, 70);
  EXPECT_LE(41 + pm.h, 77);
}

TEST(art_images, swatch_is_flat_blocks_with_the_default_table_colour) {
  pixmap_type pm = load_bmp_file("images/swatch.bmp");
  ASSERT_GT(pm.w, 0);
  EXPECT_LE(463 + pm.h, 600) << "must fit under its place on the small table";
  EXPECT_LE(10 + pm.w, 800);
  std::vector<uint32_t> colours;
  int defaults = 0;
  for (int y = 0; y < pm.h; ++y)
    for (int x = 0; x < pm.w; ++x) {
      pixel_type p = at(pm, x, y);
      colours.push_back(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
      defaults += p.r == 115 && p.g == 8 && p.b == 33 ? 1 : 0;
    }
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_GE(colours.size(), 20u) << "a useful choice of colours";
  EXPECT_LE(colours.size(), 64u) << "flat blocks: a gradient would bring hundreds";
  EXPECT_GE(defaults, 100) << "a block of the default table colour, big enough to click";
}

TEST(art_images, flash_frames_swell_and_fade) {
  std::vector<long> light;
  int w = 0;
  for (int i = 1; i <= 7; ++i) {
    std::string f = "images/flash/1/" + std::to_string(i) + ".png";
    pixmap_type pm = load_png_file(f);
    ASSERT_GT(pm.w, 0) << f;
    if (i == 1) w = pm.w;
    EXPECT_EQ(pm.w, w) << f;
    EXPECT_EQ(pm.h, w) << f;
    expect_clean_mask(pm, f);
    EXPECT_EQ(at(pm, 0, 0).a, 0) << f << ": the corners add nothing";
    long sum = 0;
    for (int y = 0; y < pm.h; ++y)
      for (int x = 0; x < pm.w; ++x) {
        pixel_type p = at(pm, x, y);
        sum += p.r + p.g + p.b;
      }
    light.push_back(sum);
  }
  EXPECT_LT(light[0], light[3]);
  EXPECT_GT(light[3], light[6]);
}

// The WAV as SDL reads it: format, channel count, rate and length in seconds.
static void expect_wav(const std::string& name, double min_s, double max_s) {
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  ASSERT_NE(SDL_LoadWAV((k_data + name).c_str(), &wav, &buf, &len), nullptr)
      << name << ": " << SDL_GetError();
  EXPECT_EQ(wav.format, AUDIO_S16LSB) << name;
  EXPECT_EQ(wav.channels, 1) << name;
  EXPECT_EQ(wav.freq, 44100) << name;
  double seconds = len / 2.0 / wav.freq;
  EXPECT_GE(seconds, min_s) << name;
  EXPECT_LE(seconds, max_s) << name;
  int peak = 0;
  for (Uint32 i = 0; i + 1 < len; i += 2) peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(buf[i] | buf[i + 1] << 8))));
  EXPECT_GT(peak, 8000) << name << " is all but silent";
  SDL_FreeWAV(buf);
}

TEST(art_sounds, wav_files_decode) {
  expect_wav("sounds/click.wav", 0.02, 0.2);
  expect_wav("sounds/magic.wav", 0.5, 2.0);
}

TEST(art_sounds, music_is_one_to_three_minutes_of_stereo) {
  std::string path = k_data + "sounds/music.ogg";
  EXPECT_LT(std::filesystem::file_size(path), 3.5e6);
  OggVorbis_File vf;
  ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
  vorbis_info* vi = ov_info(&vf, -1);
  EXPECT_EQ(vi->channels, 2);
  EXPECT_EQ(vi->rate, 44100);
  double total = ov_time_total(&vf, -1);
  EXPECT_GE(total, 60.0);
  EXPECT_LE(total, 180.0);
  // A stretch from the middle holds sound, not silence.
  ASSERT_EQ(ov_time_seek(&vf, total / 2), 0);
  double energy = 0;
  long frames = 0;
  while (frames < 44100) {
    float** pcm = nullptr;
    int section = 0;
    long got = ov_read_float(&vf, &pcm, 4096, &section);
    ASSERT_GT(got, 0);
    for (long i = 0; i < got; ++i) energy += pcm[0][i] * pcm[0][i] + pcm[1][i] * pcm[1][i];
    frames += got;
  }
  EXPECT_GT(energy / frames, 1e-4);
  ov_clear(&vf);
}

#ifdef QV_ART_TOOL
// The data folder must be reproducible: a second run writes the same bytes.
TEST(art_output, a_second_run_writes_identical_files) {
  auto out = std::filesystem::temp_directory_path() / ("quarvel-art-" + std::to_string(getpid()));
  // The same fonts and catalogues as the build's run, so every language is drawn again.
  std::string cmd = std::string("\"") + QV_ART_TOOL + "\" \"" + out.string() + "\" \"" +
                    QV_FONT_DIR + "\" \"" + k_data + "locale\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int compared = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    auto rel = std::filesystem::relative(e.path(), out);
    auto read = [](const std::filesystem::path& p) {
      std::ifstream f(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    };
    EXPECT_TRUE(read(e.path()) == read(std::filesystem::path(k_data) / rel)) << rel << " differs between runs";
    ++compared;
  }
  std::filesystem::remove_all(out);
  EXPECT_GT(compared, 0);
}
#endif
