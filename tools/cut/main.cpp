// quarvel-cut PICTURE [OUT_DIR] [--pieces N | --rows R --cols C] [--seed S] [--colour R,G,B]
// Cuts a PNG or JPEG photo into a jigsaw folder, by default into the player's library.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "cut/cut.h"

using namespace qv;

// Printed to stdout for --help, and appended to argument errors on stderr.
static const char usage[] =
    "usage: quarvel-cut PICTURE [OUT_DIR] [--pieces N | --rows R --cols C] [--seed S]\n"
    "                   [--colour R,G,B]\n"
    "  PICTURE      a JPEG, PNG, WebP or HEIC photo, turned upright as its camera\n"
    "               recorded; cropped about its centre to 4:3, or to 3:4 when it\n"
    "               is taller than wide\n"
    "  OUT_DIR      the jigsaw folder to write (replaced if it exists); without it the\n"
    "               jigsaw goes into your library, ~/.local/share/Vellmoor/Quarvel/jigsaws/,\n"
    "               named after the picture's file\n"
    "  --pieces N   about N pieces, 1 to 300 (default 48)\n"
    "  --rows R --cols C   exactly R x C pieces, at most 300\n"
    "  --seed S     the cut's random seed, 0 to 4294967295 (default 1)\n"
    "  --colour R,G,B      table colour to store with the jigsaw, each 0 to 255\n";

// A whole decimal number in lo..hi and nothing else: "12x", "" and "-" are refused.
static bool parse_number(const std::string& s, long long lo, long long hi, long long& out) {
  // Words over 12 characters are refused before the digit loop, so v stays under 10^12 and can't
  // overflow long long. "4294967295" has 10 characters and passes.
  if (s.empty() || s.size() > 12) return false;
  size_t i = 0;
  bool neg = false;
  // One leading sign is allowed. A lone sign is refused by the next check.
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = neg ? -v : v;
  // out is written even when it is out of range; callers read it only after true.
  return out >= lo && out <= hi;
}

// Every argument, picture or cut failure ends the program through this with status 2. Only --help
// exits 0.
static int fail(const std::string& msg) {
  std::fprintf(stderr, "quarvel-cut: %s\n", msg.c_str());
  return 2;
}

int main(int argc, char** argv) {
  // The folder is built aside and renamed into place whole; syncing each of its
  // hundreds of files would buy nothing.
  file_sync(false);
  std::string picture, out_dir;
  cut_options opt;
  bool have_pieces = false, have_rows = false, have_cols = false;
  int positional = 0;
  // Options and plain words may come in any order. The first plain word is the picture, the second
  // the output folder, and a third is an error.
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    // A word starting with "--" and longer than that is an option. A lone "--" or a single-dash
    // word like "-x" falls through as a plain word.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Every option takes the next word as its value, so an option at the very end fails.
      if (i + 1 >= argc) return fail(a + " needs a value\n" + usage);
      std::string v = argv[++i];
      long long n = 0;
      if (a == "--pieces") {
        if (!parse_number(v, 1, cut_max_pieces, n))
          return fail("--pieces must be a whole number from 1 to 300, not '" + v + "'");
        opt.pieces = int(n);
        have_pieces = true;
      } else if (a == "--rows" || a == "--cols") {
        if (!parse_number(v, 1, cut_max_pieces, n))
          return fail(a + " must be a whole number from 1 to 300, not '" + v + "'");
        (a == "--rows" ? opt.rows : opt.cols) = int(n);
        (a == "--rows" ? have_rows : have_cols) = true;
      } else if (a == "--seed") {
        if (!parse_number(v, 0, 4294967295LL, n))
          return fail("--seed must be a whole number from 0 to 4294967295, not '" + v + "'");
        opt.seed = uint32_t(n);
      } else if (a == "--colour") {
        // The second comma is searched for only after a first. Example: "10,200,30" gives c1 = 2
        // and c2 = 6, and the parts are "10", "200", "30". "1,2,3,4" leaves "3,4" for blue, which
        // parse_number refuses.
        size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
        long long r = 0, g = 0, b = 0;
        if (c2 == std::string::npos || !parse_number(v.substr(0, c1), 0, 255, r) ||
            !parse_number(v.substr(c1 + 1, c2 - c1 - 1), 0, 255, g) ||
            !parse_number(v.substr(c2 + 1), 0, 255, b))
          return fail("--colour must be R,G,B with each 0 to 255, not '" + v + "'");
        opt.has_colour = true;
        opt.colour[0] = int(r);
        opt.colour[1] = int(g);
        opt.colour[2] = int(b);
      } else {
        return fail("unknown option " + a + "\n" + usage);
      }
      continue;
    }
    if (positional == 0)
      picture = a;
    else if (positional == 1)
      out_dir = a;
    else
      return fail("unexpected argument '" + a + "'\n" + usage);
    positional++;
  }
  if (positional < 1) return fail(std::string("a picture is needed\n") + usage);
  // These checks run after every argument is read, so the order of the options doesn't affect
  // them.
  if (have_pieces && (have_rows || have_cols))
    return fail("give either --pieces or --rows and --cols, not both");
  if (have_rows != have_cols) return fail("--rows and --cols go together");
  // Each side is already at most 300, so the product can't overflow. Example: 20 x 20 = 400 is
  // refused.
  if (have_rows && opt.rows * opt.cols > cut_max_pieces)
    return fail(std::to_string(opt.rows) + " x " + std::to_string(opt.cols) +
                " is more than 300 pieces");
  // 48 applies only when neither form was given.
  if (!have_pieces && !have_rows) opt.pieces = 48;

  pixmap_type pic;
  std::string err;
  // The picture is read before any folder is made, so an unreadable picture leaves the library
  // untouched.
  if (!load_picture(picture, pic, err)) return fail(err);
  const bool into_library = out_dir.empty();
  if (into_library) {
    // The game's save folder levels are private to the player; so are the ones made here.
    const std::string library = save_folder() + "jigsaws/";
    // Makes each prefix ending before a '/', then the whole path, like mkdir -p. Starting at 1
    // skips the empty prefix of a leading '/', and stat skips folders that already exist.
    for (size_t i = 1; i <= library.size(); i++)
      if (i == library.size() || library[i] == '/') {
        const std::string part = library.substr(0, i);
        struct stat st;
        if (stat(part.c_str(), &st) != 0) mkdir(part.c_str(), 0700);
      }
    // A picture of the same name never replaces the jigsaw made before.
    const std::string base = cut_plain_name(picture);
    std::string name = base;
    struct stat st;
    // The numbering starts at _2: "cat", then "cat_2", "cat_3", until a name with nothing there is
    // found.
    for (int k = 2; stat((library + name).c_str(), &st) == 0; k++)
      name = base + "_" + std::to_string(k);
    out_dir = library + name;
  }
  // A folder given on the command line is replaced whole, as the usage says.
  if (!cut_jigsaw(pic, out_dir, opt, err)) return fail(err);
  // Only the library path is printed, since the user didn't choose it and needs to learn it.
  if (into_library) std::printf("%s\n", out_dir.c_str());
  return 0;
}
