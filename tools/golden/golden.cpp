// quarvel-golden GOLDEN_DIR SHOT_DIR [--refresh]: compares every screen the golden
// scenario shot (SHOT_DIR/*.png) with the stored picture of the same name in GOLDEN_DIR.
// A pixel differs when one of its channels is off by more than max_channel_step; a
// picture fails when more than max_differing_share of its pixels differ, when its size
// changed, or when either side has no partner (a screen added or dropped must be
// refreshed on purpose). For each failing picture SHOT_DIR/NAME.diff.png shows the
// stored picture dimmed with the differing pixels in red. --refresh stores the shots as
// the new golden pictures instead and removes stored ones no shot names.
// Exit status 0 when every picture matched (or was stored), 1 otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/platform.h"

using namespace qv;

namespace {

// Rounding in scaled and blended drawing may move a channel by a step or two between
// compilers; a changed screen moves it by far more.
constexpr int max_channel_step = 4;
// A hundredth of a percent: 48 pixels of 800 x 600, fewer than a single letter covers.
constexpr double max_differing_share = 0.0001;

std::set<std::string> pngs_in(const std::string& dir) {
  bool ok = false;
  std::set<std::string> names;
  for (const std::string& n : list_dir(dir, ok))
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0 &&
        n.find(".diff.") == std::string::npos)
      names.insert(n);
  return names;
}

// "" when the shot matches the stored picture; else why, with the difference written.
std::string compare(const std::string& golden_path, const std::string& shot_path,
                    const std::string& diff_path) {
  pixmap_type want, got;
  std::string why;
  if (!png_load(golden_path, want, &why)) return "can't read the stored picture: " + why;
  if (!png_load(shot_path, got, &why)) return "can't read the shot: " + why;
  if (want.w != got.w || want.h != got.h)
    return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", stored " +
           std::to_string(want.w) + " x " + std::to_string(want.h);
  pixmap_type diff = want;
  long differing = 0;
  for (size_t i = 0; i < want.rgba.size(); i += 4) {
    int step = 0;
    for (size_t c = 0; c < 3; ++c)
      step = std::max(step, std::abs(int(want.rgba[i + c]) - int(got.rgba[i + c])));
    uint8_t* d = &diff.rgba[i];
    if (step > max_channel_step) {
      ++differing;
      d[0] = 255, d[1] = 0, d[2] = 0;
    } else {
      d[0] = d[1] = d[2] = static_cast<uint8_t>((d[0] + d[1] + d[2]) / 9);
    }
    d[3] = 255;
  }
  const long allowed = static_cast<long>(max_differing_share * want.w * want.h);
  if (differing <= allowed) return "";
  png_save(diff, diff_path, 5);
  return std::to_string(differing) + " pixels differ (at most " + std::to_string(allowed) +
         " may); the difference is in " + diff_path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--refresh") != 0) || argc > 4) {
    std::fprintf(stderr, "usage: quarvel-golden GOLDEN_DIR SHOT_DIR [--refresh]\n");
    return 2;
  }
  const std::string golden = std::string(argv[1]) + "/", shots = std::string(argv[2]) + "/";
  const bool refresh = argc == 4;
  const std::set<std::string> stored = pngs_in(golden), shot = pngs_in(shots);
  if (shot.empty()) {
    std::fprintf(stderr, "quarvel-golden: no shots in %s\n", shots.c_str());
    return 1;
  }
  int failed = 0;
  if (refresh) {
    for (const std::string& n : stored)
      if (!shot.count(n)) std::remove((golden + n).c_str());
    for (const std::string& n : shot) {
      std::string bytes;
      if (!read_file(shots + n, bytes, max_image_bytes) || !write_file(golden + n, bytes)) {
        std::fprintf(stderr, "quarvel-golden: can't store %s\n", n.c_str());
        ++failed;
      }
    }
    std::printf("quarvel-golden: %zu pictures stored in %s\n", shot.size(), golden.c_str());
    return failed ? 1 : 0;
  }
  for (const std::string& n : stored)
    if (!shot.count(n)) {
      std::fprintf(stderr, "%s: stored, but the scenario no longer shoots it\n", n.c_str());
      ++failed;
    }
  for (const std::string& n : shot) {
    const std::string why = !stored.count(n)
                                ? "no stored picture (refresh the golden pictures)"
                                : compare(golden + n, shots + n, shots + n.substr(0, n.size() - 4) + ".diff.png");
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", n.c_str(), why.c_str());
      ++failed;
    }
  }
  std::printf("quarvel-golden: %zu pictures, %d failed\n", shot.size(), failed);
  return failed ? 1 : 0;
}
