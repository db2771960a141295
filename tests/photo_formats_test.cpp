// Photos as phones, cameras and the web make them, made with ImageMagick at test time
// from one picture whose four quadrants differ: each must load upright at its size and
// cut into a whole jigsaw folder, and each bad one must be refused with a sentence and
// leave nothing behind.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cut/cut.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

struct photo_row;

// The stored pixels "abc" over "def" (their letter in red), as each EXIF orientation
// shows them upright.
TEST(PhotoFormats, EveryOrientationTurnsThePictureUpright) {
  pixmap_type stored;
  stored.w = 3;
  stored.h = 2;
  for (const char c : std::string("abcdef")) stored.rgba.insert(stored.rgba.end(), {uint8_t(c), 0, 0, 255});
  const struct {
    int orientation;
    const char* upright;  // rows separated by "/"
  } cases[] = {
      {0, "abc/def"},     // not an orientation: as stored
      {1, "abc/def"},     {2, "cba/fed"},     {3, "fed/cba"}, {4, "def/abc"},
      {5, "ad/be/cf"},    {6, "da/eb/fc"},    {7, "fc/eb/da"}, {8, "cf/be/ad"},
      {9, "abc/def"},     // nor this
  };
  for (const auto& c : cases) {
    const pixmap_type up = cut_upright(stored, c.orientation);
    std::string seen;
    for (int y = 0; y < up.h; y++) {
      if (y) seen += '/';
      for (int x = 0; x < up.w; x++) seen += char(up.rgba[(size_t(y) * up.w + x) * 4]);
    }
    EXPECT_EQ(seen, c.upright) << "orientation " << c.orientation;
    EXPECT_EQ(up.rgba.size(), stored.rgba.size());
  }
}

class PhotoFormatFiles : public testing::Test {
 protected:
  static inline std::string dir;  // scratch: the pictures made, and a folder per row

  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/qv-photo-formats-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Scratch files: syncing each piece would only slow the tests down.
    file_sync(false);
    // 160 x 90: red top left, green top right, blue bottom left, white bottom right.
    pixmap_type src;
    src.w = 160;
    src.h = 90;
    for (int y = 0; y < src.h; y++)
      for (int x = 0; x < src.w; x++) {
        const bool right = x >= 80, bottom = y >= 45;
        const uint8_t r = !bottom && !right ? 255 : bottom && right ? 255 : 0;
        const uint8_t g = !bottom && right ? 255 : bottom && right ? 255 : 0;
        const uint8_t b = bottom ? 255 : 0;
        src.rgba.insert(src.rgba.end(), {r, g, b, 255});
      }
    ASSERT_TRUE(png_save(src, dir + "/src.png", 6));
    // ImageMagick writes an orientation only into an EXIF block the picture already has:
    // one saying 1, copied from a JPEG that carries it, which -orient then changes.
    ASSERT_TRUE(convert("src.png plain.jpg"));
    const std::string tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x01\0\0\0\0\0\0", 26);
    const std::string block = std::string("Exif\0\0", 6) + tiff;
    const std::string app1 = std::string("\xff\xe1") + char((block.size() + 2) >> 8) +
                             char((block.size() + 2) & 0xff) + block;
    const std::string plain = read_all(dir + "/plain.jpg");
    write_all(dir + "/seed.jpg", plain.substr(0, 2) + app1 + plain.substr(2));
  }

  static void TearDownTestSuite() {
    file_sync(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  static std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // ImageMagick in the scratch folder: `args` are its arguments, file names relative.
  static bool convert(const std::string& args) {
    const std::string cmd = "cd '" + dir + "' && convert " + args + " 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  static void check(const photo_row& row);

  // Whether this ImageMagick can write `format` (HEIC and AVIF need its libheif coder).
  static bool writable(const std::string& format) {
    FILE* p = popen("convert -list format 2>/dev/null", "r");
    if (!p) return false;
    std::string all;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    pclose(p);
    // "     HEIC* HEIC      rw+   ...": the name, the module, then the modes.
    for (size_t at = all.find(" " + format); at != std::string::npos; at = all.find(" " + format, at + 1)) {
      const size_t eol = all.find('\n', at);
      const std::string line = all.substr(at, eol - at);
      const size_t mode = line.find(" rw");
      if (mode != std::string::npos && line.find_first_not_of(" *", format.size() + 1) <= mode) return true;
    }
    return false;
  }
};

// The colour of a quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right),
// sampled at its middle, away from the blur a lossy codec leaves along the seams.
void quadrant(const pixmap_type& pm, int q, int rgb[3]) {
  const int x = pm.w / 4 + (q % 2) * pm.w / 2, y = pm.h / 4 + (q / 2) * pm.h / 2;
  for (int c = 0; c < 3; c++) rgb[c] = pm.rgba[(size_t(y) * pm.w + x) * 4 + c];
}

struct photo_row {
  const char* file;
  const char* make;  // ImageMagick's arguments before the file; null: made from another
  int w, h;          // as loaded; 0 when it must be refused
  const char* why;   // the refusal, from loading or cutting
};

void PhotoFormatFiles::check(const photo_row& c) {
  SCOPED_TRACE(c.file);
  const std::string file = c.file, path = dir + "/" + file;
  if (c.make) {
    // A make ending in a format's name and colon ("PNG8:") is the file's prefix.
    const std::string make = c.make;
    ASSERT_TRUE(convert(make + (make.back() == ':' ? "" : " ") + file));
  } else if (fs::exists(path)) {
    // made by the case itself
  } else if (file.rfind("cut.", 0) == 0) {
    // The first half of the whole photo of that kind, made by an earlier row.
    const std::string bytes = read_all(dir + "/photo" + file.substr(3));
    ASSERT_GT(bytes.size(), 100u);
    write_all(path, bytes.substr(0, bytes.size() / 2));
  } else {
    write_all(path, "a shopping list, not a photo\n");
  }

  pixmap_type pic;
  std::string err;
  const bool loaded = load_picture(path, pic, err);
  const std::string out_parent = dir + "/cut-" + file;
  fs::create_directories(out_parent);
  if (c.w == 0) {
    EXPECT_FALSE(loaded);
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(err.find(path), 0u) << "the message names the file: " << err;
    return;
  }
  ASSERT_TRUE(loaded) << err;
  ASSERT_EQ(pic.w, c.w);
  ASSERT_EQ(pic.h, c.h);
  ASSERT_EQ(pic.rgba.size(), size_t(c.w) * c.h * 4);
  // Upright: the quadrants where the source has them, give or take what a lossy codec
  // and a round trip through CMYK change. Grey keeps the order of the colours'
  // lightness: blue, red, green, white.
  const bool grey = file.find("grey") != std::string::npos;
  const int want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  int seen[4][3];
  for (int q = 0; q < 4; q++) {
    quadrant(pic, q, seen[q]);
    if (grey) {
      EXPECT_NEAR(seen[q][0], seen[q][1], 3) << "quadrant " << q;
      EXPECT_NEAR(seen[q][1], seen[q][2], 3) << "quadrant " << q;
    } else {
      for (int ch = 0; ch < 3; ch++) EXPECT_NEAR(seen[q][ch], want[q][ch], 60) << "quadrant " << q;
    }
  }
  if (grey) {
    EXPECT_LT(seen[2][0] + 20, seen[0][0]);
    EXPECT_LT(seen[0][0] + 20, seen[1][0]);
    EXPECT_LT(seen[1][0] + 20, seen[3][0]);
  }
  // Every decoder hears a stop.
  pixmap_type stopped;
  std::string why;
  EXPECT_FALSE(load_picture(path, stopped, why, [] { return true; }));

  cut_options opt;
  opt.pieces = 24;
  const bool cut = cut_jigsaw(pic, out_parent + "/jigsaw", opt, err);
  if (c.why) {
    EXPECT_FALSE(cut);
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(out_parent)) << "left behind in " << out_parent;
    return;
  }
  ASSERT_TRUE(cut) << err;
  int rows = 0, cols = 0;
  ASSERT_TRUE(choose_grid(24, rows, cols));
  std::ifstream lines(out_parent + "/jigsaw/pieces.txt");
  int file_rows = 0, file_cols = 0;
  lines >> file_rows >> file_cols;
  EXPECT_EQ(file_rows, rows);
  EXPECT_EQ(file_cols, cols);
  for (int k = 1; k <= rows * cols; k++)
    EXPECT_TRUE(fs::is_regular_file(out_parent + "/jigsaw/" + std::to_string(k) + ".png")) << k;
  EXPECT_TRUE(fs::is_regular_file(out_parent + "/jigsaw/tn.png"));
  // The folder alone: nothing built aside is left next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_parent), fs::directory_iterator()), 1);
}

TEST_F(PhotoFormatFiles, EachKindLoadsUprightAndCutsWhole) {
  // Each stored turned the other way, so that its orientation brings it back upright.
  const photo_row cases[] = {
      {"top_left.jpg", "src.png -profile seed.jpg -orient TopLeft", 160, 90, nullptr},
      {"top_right.jpg", "src.png -profile seed.jpg -flop -orient TopRight", 160, 90, nullptr},
      {"bottom_right.jpg", "src.png -profile seed.jpg -rotate 180 -orient BottomRight", 160, 90,
       nullptr},
      {"bottom_left.jpg", "src.png -profile seed.jpg -flip -orient BottomLeft", 160, 90, nullptr},
      {"left_top.jpg", "src.png -profile seed.jpg -transpose -orient LeftTop", 160, 90, nullptr},
      {"right_top.jpg", "src.png -profile seed.jpg -rotate -90 -orient RightTop", 160, 90, nullptr},
      {"right_bottom.jpg", "src.png -profile seed.jpg -transverse -orient RightBottom", 160, 90,
       nullptr},
      {"left_bottom.jpg", "src.png -profile seed.jpg -rotate 90 -orient LeftBottom", 160, 90,
       nullptr},
      {"no_exif.jpg", "src.png", 160, 90, nullptr},
      {"progressive.jpg", "src.png -interlace Plane", 160, 90, nullptr},
      {"cmyk.jpg", "src.png -colorspace CMYK", 160, 90, nullptr},
      {"grey.jpg", "src.png -colorspace Gray", 160, 90, nullptr},
      // 48 megapixels, decoded at a quarter straight from the DCT.
      {"huge.jpg", "src.png -sample 8000x6000! -quality 50", 2000, 1500, nullptr},
      {"deep.png", "src.png -depth 16 PNG48:", 160, 90, nullptr},
      {"interlaced.png", "src.png -interlace PNG", 160, 90, nullptr},
      {"palette.png", "src.png PNG8:", 160, 90, nullptr},
      {"grey.png", "src.png -colorspace Gray", 160, 90, nullptr},
      {"grey_alpha.png", "src.png -colorspace Gray -alpha set -channel A -evaluate set 80% +channel",
       160, 90, nullptr},
      {"right_top.png", "src.png -profile seed.jpg -rotate -90 -orient RightTop", 160, 90, nullptr},
      {"photo.webp", "src.png", 160, 90, nullptr},
      {"lossless.webp", "src.png -define webp:lossless=true", 160, 90, nullptr},
      {"left_bottom.webp", "src.png -profile seed.jpg -rotate 90 -orient LeftBottom", 160, 90,
       nullptr},
      // An animation is its first frame.
      {"animated.webp", "src.png \\( src.png -negate \\) -loop 0", 160, 90, nullptr},
      {"tiny.jpg", "src.png -sample 30x30!", 30, 30, "too small"},
      {"wide.webp", "-size 9000x10 xc:red", 0, 0, "larger than 8192 pixels on a side (9000 x 10)"},
      {"cut.webp", nullptr, 0, 0, "cut short"},
      {"notes.heic", nullptr, 0, 0, "not a JPEG, PNG, WebP or HEIC picture"},
  };
  for (const photo_row& c : cases) check(c);
}

// HEIC as phones take it, and AVIF, which comes in the same boxes; both need the
// libheif coder of ImageMagick to be made at all.
TEST_F(PhotoFormatFiles, HeifPhotosLoadAndCut) {
  for (const char* format : {"HEIC", "AVIF"})
    if (!writable(format))
      GTEST_SKIP() << "this ImageMagick can't write " << format
                   << " (`convert -list format` has no writable " << format << " coder)";
  const photo_row cases[] = {
      {"photo.heic", "src.png", 160, 90, nullptr},
      {"photo.avif", "src.png", 160, 90, nullptr},
      {"cut.heic", nullptr, 0, 0, "the HEIC picture is damaged or cut short"},
      {"cut.avif", nullptr, 0, 0, "the AVIF picture is damaged or cut short"},
  };
  for (const photo_row& c : cases) check(c);
}

// A phone's HEIC says its turn twice: in the file's own rotation box, which libheif
// applies, and in the EXIF block, which must then be left alone. Made with libheif's
// encoder, since ImageMagick writes neither.
TEST_F(PhotoFormatFiles, AHeicTurnedByItsOwnBoxIsNotTurnedAgainByItsExif) {
  heif_init(nullptr);
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) {
    heif_deinit();
    GTEST_SKIP() << "libheif here has no HEVC encoder to make the photo with";
  }
  pixmap_type src;
  std::string err;
  ASSERT_TRUE(load_picture(dir + "/src.png", src, err)) << err;
  // Stored as a phone held upright stores it: lying on its side, turned left.
  const pixmap_type stored = cut_upright(src, 8);
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_image_handle* handle = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = heif_orientation_rotate_90_cw;
  // The TIFF structure of the EXIF block: big-endian, one entry, Orientation 6.
  const std::string exif("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  const std::string path = dir + "/phone.heic";
  bool made = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
              heif_encoder_set_lossy_quality(encoder, 90).code == heif_error_Ok &&
              heif_image_create(stored.w, stored.h, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image)
                      .code == heif_error_Ok &&
              heif_image_add_plane(image, heif_channel_interleaved, stored.w, stored.h, 8).code == heif_error_Ok;
  if (made) {
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.h; y++)
      std::copy_n(&stored.rgba[size_t(y) * stored.w * 4], size_t(stored.w) * 4, plane + size_t(y) * stride);
    made = heif_context_encode_image(ctx, image, encoder, options, &handle).code == heif_error_Ok &&
           heif_context_add_exif_metadata(ctx, handle, exif.data(), int(exif.size())).code == heif_error_Ok &&
           heif_context_write_to_file(ctx, path.c_str()).code == heif_error_Ok;
  }
  heif_image_handle_release(handle);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_encoding_options_free(options);
  heif_context_free(ctx);
  heif_deinit();
  ASSERT_TRUE(made);
  check({"phone.heic", nullptr, 160, 90, nullptr});
}

}  // namespace
