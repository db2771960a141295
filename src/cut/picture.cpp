// Reading the player's photos: JPEG, PNG, WebP and HEIC (and AVIF, which comes in the
// same HEIF boxes), told apart by their first bytes, decoded to RGBA and turned upright
// as the camera's EXIF orientation says, the way phones and browsers show them.
//
// Every file is read whole through the capped reader, its size is checked against
// cut_max_side before any pixel memory is taken, and every failure comes back as a
// sentence naming the file: a photo is the player's, never trusted.

// stdio.h first: jpeglib.h uses its FILE and size_t without including it.
#include <stdio.h>
#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cut/cut.h"

namespace qv {

// ------------------------------------------------------------------ orientation

pixmap_type cut_upright(const pixmap_type& pic, int orientation) {
  if (orientation < 2 || orientation > 8) return pic;
  const int w = pic.w, h = pic.h;
  const bool swap = orientation >= 5;
  pixmap_type out;
  out.w = swap ? h : w;
  out.h = swap ? w : h;
  out.rgba.resize(pic.rgba.size());
  // Where the upright picture's pixel (x, y) is stored: the stored pixel of its top
  // left corner, and the steps (in stored pixels) of one to the right and one down.
  struct walk_type {
    int x0, y0, right_x, right_y, down_x, down_y;
  };
  const walk_type walks[9] = {
      {},
      {0, 0, 1, 0, 0, 1},            // 1: as stored
      {w - 1, 0, -1, 0, 0, 1},       // 2: mirrored left to right
      {w - 1, h - 1, -1, 0, 0, -1},  // 3: upside down
      {0, h - 1, 1, 0, 0, -1},       // 4: mirrored top to bottom
      {0, 0, 0, 1, 1, 0},            // 5: stored rows are the upright columns
      {0, h - 1, 0, -1, 1, 0},       // 6: the camera was turned right
      {w - 1, h - 1, 0, -1, -1, 0},  // 7: turned right and mirrored
      {w - 1, 0, 0, 1, -1, 0},       // 8: the camera was turned left
  };
  const walk_type& k = walks[orientation];
  const ptrdiff_t right = ptrdiff_t(k.right_y) * w + k.right_x;
  const ptrdiff_t down = ptrdiff_t(k.down_y) * w + k.down_x;
  const ptrdiff_t origin = ptrdiff_t(k.y0) * w + k.x0;
  const uint8_t* src = pic.rgba.data();
  uint8_t* dst = out.rgba.data();
  // In tiles: a quarter turn reads the stored picture down its columns, and a tile's
  // worth of columns stays in the cache where a whole row's worth would not.
  constexpr int tile = 64;
  for (int ty = 0; ty < out.h; ty += tile)
    for (int tx = 0; tx < out.w; tx += tile) {
      const int ex = std::min(out.w, tx + tile), ey = std::min(out.h, ty + tile);
      for (int y = ty; y < ey; y++) {
        ptrdiff_t at = origin + ptrdiff_t(y) * down + ptrdiff_t(tx) * right;
        uint8_t* d = dst + (size_t(y) * out.w + tx) * 4;
        for (int x = tx; x < ex; x++, at += right, d += 4) std::memcpy(d, src + at * 4, 4);
      }
    }
  return out;
}

// The orientation an EXIF block ("Exif\0\0" and its TIFF structure) gives the main
// picture, 1 (as stored) when it gives none or can't be read. libexif rather than a
// reader of our own: the block is the camera's, with offsets pointing anywhere, both
// byte orders and makers' oddities, and libexif has met them all.
static int exif_orientation(const unsigned char* block, size_t n) {
  if (n < 6 || n > 0xffffffffu) return 1;
  ExifData* data = exif_data_new();
  if (!data) return 1;
  // As stored: not "fixed" to the standard by adding the entries it lacks.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, block, static_cast<unsigned int>(n));
  int orientation = 1;
  // The first directory describes the picture; the second, its thumbnail.
  if (const ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
      e && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2) {
    const int v = exif_get_short(e->data, exif_data_get_byte_order(data));
    if (v >= 1 && v <= 8) orientation = v;
  }
  exif_data_unref(data);
  return orientation;
}

// The same for a bare TIFF structure, as WebP's EXIF chunk and PNG's eXIf chunk hold
// it; some writers put the "Exif\0\0" header in front all the same.
static int tiff_orientation(const unsigned char* tiff, size_t n) {
  static const unsigned char header[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (n >= 6 && std::memcmp(tiff, header, 6) == 0) return exif_orientation(tiff, n);
  std::vector<unsigned char> block(header, header + 6);
  block.insert(block.end(), tiff, tiff + n);
  return exif_orientation(block.data(), block.size());
}

static std::string too_large(const std::string& path, long long w, long long h) {
  return path + ": the picture is larger than " + std::to_string(cut_max_side) +
         " pixels on a side (" + std::to_string(w) + " x " + std::to_string(h) + ")";
}

static bool stopped(const cut_cancel& cancelled, const std::string& path, pixmap_type& out,
                    std::string& err) {
  if (!cancelled || !cancelled()) return false;
  out = pixmap_type{};
  err = path + ": cancelled";
  return true;
}

// ------------------------------------------------------------------ JPEG

namespace {

struct jpeg_error_type {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg calls the progress monitor before every row of input it takes in, in every
// scan, and before every row it hands out: where a decode that takes long can be
// stopped, and where the scans are counted.
struct jpeg_watch_type {
  jpeg_progress_mgr mgr;  // first: libjpeg hands back a pointer to it
  const cut_cancel* cancelled;
};

}  // namespace

// libjpeg's default error handler calls exit(); a bad file must be a message instead.
static void jpeg_error_jump(j_common_ptr info) {
  auto* e = reinterpret_cast<jpeg_error_type*>(info->err);
  (*info->err->format_message)(info, e->text);
  longjmp(e->jump, 1);
}

static void jpeg_refuse(j_common_ptr info, const char* text) {
  auto* e = reinterpret_cast<jpeg_error_type*>(info->err);
  std::snprintf(e->text, sizeof e->text, "%s", text);
  longjmp(e->jump, 1);
}

// Warnings are not shown, but a file that ends early is a broken picture, not a grey
// one. A scan that refines bits a scan before it already gave (or skips some) is not
// a picture either: it is how a small file makes the decoder pass over the whole
// picture again and again, so it ends the decode like an error.
static void jpeg_quiet(j_common_ptr info, int level) {
  if (level >= 0) return;
  if (info->err->msg_code == JWRN_JPEG_EOF) info->err->num_warnings++;
  if (info->err->msg_code == JWRN_BOGUS_PROGRESSION) jpeg_error_jump(info);
}

static void jpeg_watch(j_common_ptr info) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(info);
  const auto* w = reinterpret_cast<const jpeg_watch_type*>(info->progress);
  if (d->input_scan_number > cut_max_jpeg_scans) {
    // Formatted in place: the jump would skip a std::string's destructor.
    char text[40];
    std::snprintf(text, sizeof text, "more than %d scans", cut_max_jpeg_scans);
    jpeg_refuse(info, text);
  }
  if (*w->cancelled && (*w->cancelled)()) jpeg_refuse(info, "cancelled");
}

// The orientation in the first APP1 marker that holds EXIF (another may hold XMP).
static int jpeg_orientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
      return exif_orientation(m->data, m->data_length);
  return 1;
}

// CMYK as print software stores it, in place, to RGB: each ink takes away its share of
// one primary and black of all three. Adobe's programs (and libjpeg after them, when
// an Adobe marker says so) store the inks inverted, 255 for none.
static void cmyk_to_rgba(uint8_t* px, int n, bool inverted) {
  for (int i = 0; i < n; i++, px += 4) {
    int c = px[0], m = px[1], y = px[2], k = px[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    px[0] = uint8_t((c * k + 127) / 255);
    px[1] = uint8_t((m * k + 127) / 255);
    px[2] = uint8_t((y * k + 127) / 255);
    px[3] = 255;
  }
}

static bool load_jpeg(const std::string& bytes, const std::string& path, pixmap_type& out,
                      std::string& err, const cut_cancel& cancelled) {
  jpeg_decompress_struct info;
  jpeg_error_type jerr;
  info.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpeg_error_jump;
  jerr.mgr.emit_message = jpeg_quiet;
  jpeg_watch_type watch{};
  watch.mgr.progress_monitor = jpeg_watch;
  watch.cancelled = &cancelled;
  // Nothing the jump can skip needs destroying: the picture is the caller's, and
  // everything else lives in libjpeg's own pools.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&info);
    out = pixmap_type{};
    err = path + ": bad JPEG: " + jerr.text;
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &watch.mgr;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // The EXIF marker, kept for its orientation; 64 KiB at most by the format itself.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&info, TRUE);
  if (info.image_width > unsigned(cut_max_side) || info.image_height > unsigned(cut_max_side)) {
    jpeg_destroy_decompress(&info);
    err = too_large(path, info.image_width, info.image_height);
    return false;
  }
  const int orientation = jpeg_orientation(info);
  // Huge photos decode at 1/2, 1/4 or 1/8 straight from the DCT, far faster than
  // decoding in full and averaging down; the result stays at least twice the jigsaw
  // once it stands upright (a phone's portrait photo is stored lying on its side).
  const bool turned = orientation >= 5;
  const unsigned up_w = turned ? info.image_height : info.image_width;
  const unsigned up_h = turned ? info.image_width : info.image_height;
  unsigned denom = 1;
  while (denom < 8 && up_w / (denom * 2) >= 2u * cut_jigsaw_w && up_h / (denom * 2) >= 2u * cut_jigsaw_h)
    denom *= 2;
  info.scale_num = 1;
  info.scale_denom = denom;
  // libjpeg-turbo writes RGBA rows straight into the picture, from colour or grey; it
  // gives CMYK (and YCCK, which it makes CMYK) only as CMYK, converted here.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.w = int(info.output_width);
  out.h = int(info.output_height);
  out.rgba.resize(size_t(out.w) * out.h * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[8];
    const int y = int(info.output_scanline);
    const int n = std::min(8, out.h - y);
    for (int i = 0; i < n; i++) rows[i] = &out.rgba[size_t(y + i) * out.w * 4];
    const int got = int(jpeg_read_scanlines(&info, rows, JDIMENSION(n)));
    if (cmyk) cmyk_to_rgba(rows[0], got * out.w, info.saw_Adobe_marker);
  }
  const bool truncated = info.err->num_warnings > 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (truncated) {
    out = pixmap_type{};
    err = path + ": the picture is cut short (the file ends too early)";
    return false;
  }
  // Turned after the DCT scaling: a quarter of the pixels to move.
  if (orientation != 1) out = cut_upright(out, orientation);
  return true;
}

// ------------------------------------------------------------------ WebP

// The orientation in a WebP's EXIF chunk; 1 without one, or when the container can't
// be walked (a file cut short: the decode says so).
static int webp_orientation(const uint8_t* data, size_t n) {
  const WebPData whole = {data, n};
  WebPDemuxer* demux = WebPDemux(&whole);
  if (!demux) return 1;
  int orientation = 1;
  WebPChunkIterator chunk;
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) &&
      WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    orientation = tiff_orientation(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return orientation;
}

static bool load_webp(const std::string& bytes, const std::string& path, pixmap_type& out,
                      std::string& err, const cut_cancel& cancelled) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  // The size stands in the first chunks, so a huge picture is refused before a byte of
  // it is decoded; for an animation it is the canvas the frames are drawn on.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, n, &features) != VP8_STATUS_OK) {
    err = path + ": bad WebP: its header is damaged or cut short";
    return false;
  }
  if (features.width > cut_max_side || features.height > cut_max_side) {
    err = too_large(path, features.width, features.height);
    return false;
  }
  pixmap_type pic;
  pic.w = features.width;
  pic.h = features.height;
  pic.rgba.resize(size_t(pic.w) * pic.h * 4);
  if (features.has_animation) {
    // An animation becomes a jigsaw of its first frame, drawn on the canvas as a
    // viewer shows it before it starts to move.
    const WebPData whole = {data, n};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* anim = WebPAnimDecoderNew(&whole, &options);
    WebPAnimInfo canvas{};
    uint8_t* frame = nullptr;
    int timestamp = 0;
    // The frame comes on the canvas the animation's header names, the size checked above.
    const bool ok = anim && WebPAnimDecoderGetInfo(anim, &canvas) &&
                    int(canvas.canvas_width) == pic.w && int(canvas.canvas_height) == pic.h &&
                    WebPAnimDecoderGetNext(anim, &frame, &timestamp);
    if (ok) std::memcpy(pic.rgba.data(), frame, pic.rgba.size());
    WebPAnimDecoderDelete(anim);
    if (!ok) {
      err = path + ": bad WebP: its first frame is damaged or cut short";
      return false;
    }
  } else {
    // Fed to the decoder a piece at a time, so that a stop asked for is seen while a
    // large photo decodes. WebPIUpdate reads the caller's bytes where they are.
    WebPDecoderConfig config;
    WebPInitDecoderConfig(&config);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pic.rgba.data();
    config.output.u.RGBA.stride = pic.w * 4;
    config.output.u.RGBA.size = pic.rgba.size();
    WebPIDecoder* dec = WebPIDecode(nullptr, 0, &config);
    if (!dec) {
      err = path + ": out of memory decoding the WebP picture";
      return false;
    }
    constexpr size_t piece = 64 << 10;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t fed = 0; fed < n && status == VP8_STATUS_SUSPENDED;) {
      fed = std::min(n, fed + piece);
      status = WebPIUpdate(dec, data, fed);
      if (status == VP8_STATUS_SUSPENDED && stopped(cancelled, path, out, err)) {
        WebPIDelete(dec);
        return false;
      }
    }
    WebPIDelete(dec);
    if (status == VP8_STATUS_SUSPENDED) {
      err = path + ": the picture is cut short (the file ends too early)";
      return false;
    }
    if (status != VP8_STATUS_OK) {
      err = path + ": bad WebP: the picture data is damaged";
      return false;
    }
  }
  if (stopped(cancelled, path, out, err)) return false;
  const int orientation = webp_orientation(data, n);
  out = orientation == 1 ? std::move(pic) : cut_upright(pic, orientation);
  return true;
}

// ------------------------------------------------------------------ HEIF (HEIC, AVIF)

// An ISO box file whose first box is `ftyp` naming a HEIF brand, as its main brand or
// one it is compatible with: HEVC-coded pictures (HEIC, what phones make), AV1-coded
// ones (AVIF), and the brands of plain HEIF. "" when it is not one, else the name the
// player knows it by.
static const char* heif_kind(const unsigned char* b, size_t n) {
  if (n < 16 || std::memcmp(b + 4, "ftyp", 4) != 0) return "";
  const size_t box = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
  // Real files name a handful of brands; a box that claims to go on for megabytes is
  // not read to its end.
  const size_t end = std::min({n, std::max<size_t>(box, 16), size_t(256)});
  static const char* const heic[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
  static const char* const avif[] = {"avif", "avis"};
  const char* kind = "";
  // The main brand, then the compatible ones after the minor version.
  for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    for (const char* brand : avif)
      if (std::memcmp(b + at, brand, 4) == 0) return "AVIF";
    for (const char* brand : heic)
      if (std::memcmp(b + at, brand, 4) == 0) kind = "HEIC";
  }
  return kind;
}

namespace {

struct heif_free {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

}  // namespace

static bool load_heif(const std::string& bytes, const std::string& path, const char* kind,
                      pixmap_type& out, std::string& err, const cut_cancel& cancelled) {
  // libheif's decoders register themselves once for the whole run.
  static const bool ready = (heif_init(nullptr), true);
  (void)ready;
  // libheif's own words go in brackets: they name the box or the codec at fault.
  auto bad = [&](const heif_error& e) {
    const bool unsupported = e.code == heif_error_Unsupported_filetype ||
                             e.code == heif_error_Unsupported_feature ||
                             e.code == heif_error_Decoder_plugin_error;
    return path + ": the " + kind + " picture " +
           (unsupported ? "is of a kind this game can't read" : "is damaged or cut short") + " (" +
           e.message + ")";
  };
  std::unique_ptr<heif_context, heif_free> ctx(heif_context_alloc());
  if (!ctx) {
    err = path + ": out of memory reading the picture";
    return false;
  }
  // libheif's own limit as well as ours below: it covers the tiles and the auxiliary
  // pictures (alpha, depth) a file may carry besides the one we ask for.
  heif_context_set_maximum_image_size_limit(ctx.get(), cut_max_side);
  heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr);
  if (e.code != heif_error_Ok) {
    err = bad(e);
    return false;
  }
  heif_image_handle* handle_raw = nullptr;
  e = heif_context_get_primary_image_handle(ctx.get(), &handle_raw);
  std::unique_ptr<heif_image_handle, heif_free> handle(handle_raw);
  if (e.code != heif_error_Ok) {
    err = bad(e);
    return false;
  }
  const int w = heif_image_handle_get_width(handle.get());
  const int h = heif_image_handle_get_height(handle.get());
  if (w > cut_max_side || h > cut_max_side) {
    err = too_large(path, w, h);
    return false;
  }
  // libheif can't be stopped inside a decode; a stop is seen before and after it.
  if (stopped(cancelled, path, out, err)) return false;
  std::unique_ptr<heif_decoding_options, heif_free> options(heif_decoding_options_alloc());
  // The file's own rotation and mirroring (its irot and imir boxes) are applied by
  // libheif, which is left to do so. An EXIF orientation the file may also carry is
  // not applied on top: HEIF says the boxes alone decide, and phones that write both
  // write the same turn twice.
  options->ignore_transformations = 0;
  // Phones' HDR photos are 10-bit; the jigsaw's pieces are 8.
  options->convert_hdr_to_8bit = 1;
  heif_image* image_raw = nullptr;
  e = heif_decode_image(handle.get(), &image_raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                        options.get());
  std::unique_ptr<heif_image, heif_free> image(image_raw);
  if (e.code != heif_error_Ok) {
    err = bad(e);
    return false;
  }
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int iw = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int ih = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || iw < 1 || ih < 1 || iw > cut_max_side || ih > cut_max_side || stride < iw * 4) {
    err = path + ": the " + kind + " picture decodes to no pixels";
    return false;
  }
  if (stopped(cancelled, path, out, err)) return false;
  out.w = iw;
  out.h = ih;
  out.rgba.resize(size_t(iw) * ih * 4);
  for (int y = 0; y < ih; y++)
    std::memcpy(&out.rgba[size_t(y) * iw * 4], plane + size_t(y) * stride, size_t(iw) * 4);
  return true;
}

// ------------------------------------------------------------------ PNG

static bool load_png(const std::string& bytes, const std::string& path, pixmap_type& out,
                     std::string& err, const cut_cancel& cancelled) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The size stands in the header chunk, so a huge picture is refused before a byte
  // of it is decoded.
  if (bytes.size() >= 24) {
    auto be32 = [&](int at) {
      return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
             uint32_t(b[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w > uint32_t(cut_max_side) || h > uint32_t(cut_max_side)) {
      err = too_large(path, w, h);
      return false;
    }
  }
  std::string why, exif;
  if (!png_decode(bytes, path, out, &why, cancelled, &exif)) {
    // libpng's own words ("Read Error") tell the player nothing; a PNG that fails
    // past its header is one that was damaged or cut short.
    err = path + ": the PNG picture is damaged or cut short";
    return false;
  }
  // ImageMagick, phones' editors and browsers' savers write the orientation in an
  // eXIf chunk, and browsers show the picture turned by it.
  if (!exif.empty()) {
    const int orientation = tiff_orientation(reinterpret_cast<const unsigned char*>(exif.data()), exif.size());
    if (orientation != 1) out = cut_upright(out, orientation);
  }
  return true;
}

// ------------------------------------------------------------------ any of them

bool load_picture(const std::string& path, pixmap_type& out, std::string& err,
                  const cut_cancel& cancelled) {
  // Read once, and decoded from those bytes: what is checked is what is decoded. Only a
  // regular file is read: a folder, a pipe or a device dropped by mistake would
  // otherwise block or read without end.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    err = "can't open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    err = path + ": not a picture file";
    return false;
  }
  std::string bytes;
  if (!read_file(path, bytes, cut_max_file_bytes)) {
    err = st.st_size > cut_max_file_bytes ? path + ": the file is too large for a picture"
                                          : "can't open " + path;
    return false;
  }
  const auto* magic = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  static const unsigned char png_magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n >= 8 && std::memcmp(magic, png_magic, 8) == 0) return load_png(bytes, path, out, err, cancelled);
  if (n >= 3 && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff)
    return load_jpeg(bytes, path, out, err, cancelled);
  if (n >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0)
    return load_webp(bytes, path, out, err, cancelled);
  if (const char* kind = heif_kind(magic, n); *kind)
    return load_heif(bytes, path, kind, out, err, cancelled);
  err = path + ": not a JPEG, PNG, WebP or HEIC picture";
  return false;
}

}  // namespace qv
