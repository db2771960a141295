// quarvel-cut's engine: cuts a picture into a jigsaw folder the game reads
// (pieces.txt, 1.png .. N.png, tn.png). The command-line tool, the scenario runner
// and the tests all cut through these few calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace qv {

// A landscape or square picture makes a 4:3 jigsaw of this size, centred on the
// 800 x 600 table; its thumbnail is the browsers' 264 x 198.
constexpr int cut_jigsaw_w = 640;
constexpr int cut_jigsaw_h = 480;
constexpr int cut_table_x = (800 - cut_jigsaw_w) / 2;
constexpr int cut_table_y = (600 - cut_jigsaw_h) / 2;
constexpr int cut_thumb_w = 264;
constexpr int cut_thumb_h = 198;

// The rectangle a jigsaw is assembled in: its size, its top-left corner on the table,
// and the size of its thumbnail. A portrait picture (taller than wide) gets a 3:4
// frame as tall as the landscape one, so a phone photo held upright stays upright
// instead of losing its top and bottom to a 4:3 crop.
struct cut_frame {
  int w, h;              // the assembled jigsaw
  int x, y;              // its top-left corner on the table
  int thumb_w, thumb_h;  // tn.png; as tall as the landscape one, the browsers' cell height
};
constexpr cut_frame cut_landscape = {cut_jigsaw_w, cut_jigsaw_h, cut_table_x, cut_table_y,
                                     cut_thumb_w, cut_thumb_h};
constexpr cut_frame cut_portrait = {cut_jigsaw_h * 3 / 4, cut_jigsaw_h,
                                    (800 - cut_jigsaw_h * 3 / 4) / 2, cut_table_y,
                                    cut_thumb_h * 3 / 4, cut_thumb_h};
// The frame a picture of this size is cut in.
const cut_frame& cut_frame_for(int picture_w, int picture_h);
// The part of a w x h picture the frame keeps: its widest centred window of the
// frame's shape.
void cut_crop_size(int w, int h, const cut_frame& f, int& crop_w, int& crop_h);
// That window of the picture, made opaque.
pixmap_type cut_crop(const pixmap_type& pic, const cut_frame& f);
constexpr int cut_max_pieces = 300;
// Pictures larger than this on a side are refused: decoded, one would take gigabytes.
constexpr int cut_max_side = 8192;
// Nor is a file larger than this read at all.
constexpr long long cut_max_file_bytes = 256ll << 20;
// A progressive JPEG with more scans than this is refused. Every scan is a pass over
// the whole picture's coefficients, however few bytes it holds, so a small file that
// repeats one could keep the decoder busy for minutes. libjpeg's own progressive
// scripts write 10 scans for a colour picture (6 for grey), and splitting every band
// of every component into every bit gives a few dozen at most: 100 leaves room for any
// encoder and bounds the work to 100 passes.
constexpr int cut_max_jpeg_scans = 100;
// Asked now and then while a picture decodes or a jigsaw is cut: true stops the work,
// which then fails with nothing written. An empty one never stops it.
using cut_cancel = std::function<bool()>;
// A piece smaller than this in the source picture would be an upscaled blur.
constexpr int cut_min_piece_px = 16;

struct cut_options {
  // Either rows and cols (both > 0), or pieces (> 0) from which choose_grid picks them.
  int rows = 0;
  int cols = 0;
  int pieces = 0;
  uint32_t seed = 1;  // the same seed and grid give the same cut
  bool has_colour = false;  // write the table colour lines of pieces.txt
  int colour[3] = {0, 0, 0};
};

// rows x cols with rows * cols close to `pieces` and pieces close to square in the
// frame (4:3: 12 -> 3 x 4, 48 -> 6 x 8, 300 -> 15 x 20; 3:4: 48 -> 8 x 6). False when
// pieces is not 1..300.
bool choose_grid(int pieces, int& rows, int& cols, const cut_frame& f = cut_landscape);

// Reads a JPEG, PNG, WebP or HEIC (or AVIF) picture, told apart by content, not by
// name, into RGBA, turned upright as its EXIF orientation says (HEIF files by their own
// rotation boxes instead). False, with a sentence naming the file in err, for anything
// else, a damaged file or one larger than cut_max_side on a side.
bool load_picture(const std::string& path, pixmap_type& out, std::string& err,
                  const cut_cancel& cancelled = {});

// The picture as seen upright, when it is stored as EXIF orientation 1..8 says: 2 to 4
// mirror or turn it over, 5 to 8 also swap its sides. Any other value leaves it as is.
pixmap_type cut_upright(const pixmap_type& pic, int orientation);

// The file's own name, without its folder and its last extension.
std::string cut_file_stem(const std::string& path);
// A jigsaw name for the picture file at `path`: its own name with letters, digits, "-"
// and "_" kept and every other run of characters made one "_", at most 40 characters;
// "photo" when nothing is left. Never one beginning "0000", the game's own jigsaws'
// mark: such a name gets "photo_" in front.
std::string cut_plain_name(const std::string& path);

// Crops the picture to its frame's shape (cut_frame_for), cuts it and writes the folder out_dir. The folder appears
// complete or not at all: it is built beside out_dir and renamed into place, and an
// existing out_dir is replaced only once the new one is whole. False, with the reason
// in err, on bad options, a picture too small for the grid, or a write failure.
// Asked before each piece (and between the scalings), `cancelled` stops the cut the
// same way: the folder built aside is removed and out_dir is left as it was.
bool cut_jigsaw(const pixmap_type& picture, const std::string& out_dir, const cut_options& opt,
                std::string& err, const cut_cancel& cancelled = {});

}  // namespace qv
