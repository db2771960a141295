// Small picture files made to hang or bloat a decoder, for the tests that check they
// are refused in bounded time and memory.
#pragma once

#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace hostile {

inline std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG of a 4 x 4 header followed by one chunk of `type` whose length field says
// `claimed` while the file holds `held` bytes of it (no check sum after them when held
// is short): what libpng would allocate for, before it finds the file ends.
inline std::string png_with_chunk(const char* type, uint32_t claimed, size_t held) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = std::string("IHDR") + be32(4) + be32(4) + std::string("\x08\x06\0\0\0", 5);
  b += be32(13) + ihdr;
  // The header's check sum right, so that libpng would go on to the chunk after it.
  b += be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()),
                                        static_cast<uInt>(ihdr.size()))));
  b += be32(claimed) + type + std::string(held, 'a');
  return b;
}

// How a progressive JPEG repeats its last scan.
enum class rescan {
  refinement,  // a refinement of bits already refined: libjpeg warns of the progression
  full,        // a first scan of all bits, which a decoder can't tell from a lawful one
};

// A progressive grey JPEG of w x h (flat, so every scan is a few bytes) whose last scan
// is repeated `repeats` times: each copy costs the decoder a pass over every block of
// the picture, and a few hundred bytes can cost minutes.
inline std::string progressive_jpeg(int w, int h, int repeats, rescan how) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  // {components, {index}, Ss, Se, Ah, Al}: DC then AC at half precision, then their
  // last bit; or DC then AC at full precision at once.
  static jpeg_scan_info refined[] = {
      {1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0}};
  static jpeg_scan_info whole[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  c.scan_info = how == rescan::refinement ? refined : whole;
  c.num_scans = how == rescan::refinement ? 4 : 2;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(w), 128);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  const std::string b(reinterpret_cast<const char*>(mem), size);
  std::free(mem);
  // The last scan runs from its SOS marker to the EOI marker that ends the file.
  const size_t sos = b.rfind("\xff\xda");
  const std::string last = b.substr(sos, b.size() - 2 - sos);
  std::string out = b.substr(0, b.size() - 2);
  for (int i = 0; i < repeats; ++i) out += last;
  return out + "\xff\xd9";
}

}  // namespace hostile
