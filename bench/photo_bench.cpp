// Making a jigsaw of a 1024 x 768 photo in-process, as a drop does, into 96 and into
// 300 pieces, against the least any cutter must do: decode the photo once, then decode
// and encode each of its pieces once. The ratios are printed from the same run; they
// say how long "please wait" stays on screen beyond that floor.
//
// And the photo a phone drops: 12 megapixels, 4000 x 3000 stored on its side with EXIF
// orientation 6, into 96 pieces, against decoding it once as any viewer does (whole,
// by libjpeg) and encoding its pieces once.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "ratio_reporter.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

std::string gdir;  // scratch folder: the photo, and the jigsaws cut from it

std::string photo() {
  if (gdir.empty()) {
    char tmpl[] = "/tmp/qv-photo-bench-XXXXXX";
    gdir = mkdtemp(tmpl);
    fs::copy_file(std::string(QV_SOURCE_DIR) + "/data-src/pictures/forest_stream.jpg",
                  gdir + "/photo.jpg");
  }
  return gdir + "/photo.jpg";
}

// The photo at `path` cut into `pieces` in the folder `out`, once: the pieces a floor
// re-encodes.
void cut_once(const std::string& path, int pieces, const std::string& out) {
  if (fs::exists(out)) return;
  pixmap_type pic;
  std::string why;
  cut_options opt;
  opt.pieces = pieces;
  if (!load_picture(path, pic, why) || !cut_jigsaw(pic, out, opt, why))
    fprintf(stderr, "can't cut the photo: %s\n", why.c_str());
}

// The photo at `path` made a jigsaw of `pieces` in `out` as a drop makes it, each time.
void cut_each_time(benchmark::State& state, const std::string& path, int pieces,
                   const std::string& out) {
  for (auto _ : state) {
    pixmap_type pic;
    std::string why;
    cut_options opt;
    opt.pieces = pieces;
    if (!load_picture(path, pic, why) || !cut_jigsaw(pic, out, opt, why))
      state.SkipWithError(why.c_str());
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
}

// The floor beside the decode: each of the `pieces` pieces of `folder` decoded and
// encoded once into the folder `again`, which is made afresh untimed, as the cut's is:
// replacing files costs more than writing them.
void encode_pieces_once(benchmark::State& state, const std::string& folder, int pieces,
                        const std::string& again) {
  int rows = 0, cols = 0;
  choose_grid(pieces, rows, cols);
  state.PauseTiming();
  fs::remove_all(again);
  fs::create_directories(again);
  state.ResumeTiming();
  for (int k = 1; k <= rows * cols; ++k) {
    pixmap_type pm;
    png_load(folder + "/" + std::to_string(k) + ".png", pm);
    png_save(pm, again + "/" + std::to_string(k) + ".png", 6);
  }
}

void BM_cut_photo(benchmark::State& state) {
  cut_each_time(state, photo(), static_cast<int>(state.range(0)), gdir + "/cut");
}

void BM_decode_encode_once(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const std::string folder = gdir + "/floor" + std::to_string(pieces);
  cut_once(photo(), pieces, folder);
  for (auto _ : state) {
    pixmap_type pic;
    std::string why;
    load_picture(photo(), pic, why);
    benchmark::DoNotOptimize(pic.rgba.data());
    encode_pieces_once(state, folder, pieces, gdir + "/again" + std::to_string(pieces));
  }
}

// A phone's photo: a picture of the game's own scaled up to 12 megapixels with the
// grain of a small sensor, so the decoder has a phone photo's detail to work through
// (about 4 MB), and the EXIF block a phone writes when held upright: orientation 6.
std::string phone_photo() {
  photo();  // the scratch folder
  const std::string path = gdir + "/phone.jpg";
  if (fs::exists(path)) return path;
  const std::string plain = gdir + "/phone-plain.jpg";
  const std::string cmd = "convert '" + std::string(QV_SOURCE_DIR) +
                          "/data-src/pictures/forest_stream.jpg' -resize 4000x3000! "
                          "-attenuate 0.3 +noise Gaussian -quality 92 '" + plain + "'";
  if (std::system(cmd.c_str()) != 0) return path;
  std::string bytes;
  read_file(plain, bytes, 64 << 20);
  // Big-endian TIFF with one entry: Orientation (0x0112), a SHORT, 6.
  const std::string block =
      std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
  const std::string app1 =
      std::string("\xff\xe1") + char((block.size() + 2) >> 8) + char((block.size() + 2) & 0xff) + block;
  write_file(path, bytes.substr(0, 2) + app1 + bytes.substr(2));
  return path;
}

void BM_cut_phone_photo(benchmark::State& state) {
  cut_each_time(state, phone_photo(), 96, gdir + "/phone-cut");
}

// The whole photo decoded once by libjpeg, to RGB at its full size.
void decode_whole(const std::string& bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<unsigned char> rgb(size_t(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &rgb[size_t(info.output_scanline) * info.output_width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  benchmark::DoNotOptimize(rgb.data());
}

void BM_phone_floor(benchmark::State& state) {
  const std::string path = phone_photo();
  const std::string folder = gdir + "/phone-floor";
  cut_once(path, 96, folder);
  for (auto _ : state) {
    // Read from the disk as the cut reads it.
    std::string bytes;
    read_file(path, bytes, cut_max_file_bytes);
    decode_whole(bytes);
    encode_pieces_once(state, folder, 96, gdir + "/phone-again");
  }
}

BENCHMARK(BM_cut_photo)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_encode_once)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cut_phone_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_phone_floor)->Unit(benchmark::kMillisecond);

}  // namespace

void bench_after_runs(ratio_reporter& reporter) {
  for (const char* n : {"96", "300"}) {
    const double cut = reporter.ns[std::string("BM_cut_photo/") + n];
    const double floor = reporter.ns[std::string("BM_decode_encode_once/") + n];
    if (cut > 0 && floor > 0)
      printf("cutting a 1024 x 768 photo into %s pieces: %.0f ms; / decoding and encoding "
             "its pieces once: %.2f\n", n, cut / 1e6, cut / floor);
  }
  const double phone = reporter.ns["BM_cut_phone_photo"];
  const double phone_floor = reporter.ns["BM_phone_floor"];
  // The pieces' writes wait on the disk, which a shared machine makes wait more: the
  // processor's ratio is the steadier one.
  const double phone_cpu = reporter.cpu_ns["BM_cut_phone_photo"];
  const double phone_floor_cpu = reporter.cpu_ns["BM_phone_floor"];
  if (phone > 0 && phone_floor > 0 && phone_floor_cpu > 0)
    printf("cutting a 12-megapixel phone photo (EXIF orientation 6) into 96 pieces: %.0f ms; "
           "/ decoding it whole and encoding its pieces once: %.2f, in processor time %.2f "
           "(goal 1.5 at most)\n",
           phone / 1e6, phone / phone_floor, phone_cpu / phone_floor_cpu);
  std::error_code ec;
  if (!gdir.empty()) fs::remove_all(gdir, ec);
}
