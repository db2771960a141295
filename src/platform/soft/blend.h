// The candidate blenders of the memory rasteriser, each in its pixel-by-pixel form and,
// for those that have one, its vector form.
//
// Part of the rasterise step of record → compare → damage → rasterise → present. These
// are the ways SDL's software blit may blend a pixel, depending on how SDL was built and
// what the processor has; the probe (probe.cpp) finds out which one SDL uses here. A
// header, not a file of its own: the span loops (spans.cpp) inline them, and a call per
// pixel would cost more than the blend.
#pragma once

#include <cstdint>

#include "platform/soft/soft.h"

namespace qv {

namespace soft {

// The portable blender: middle channel apart, the outer two in one word, / 256.
inline uint32_t blend_packed(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  uint32_t d1 = d & 0xff00ff;
  const uint32_t s1 = s & 0xff00ff;
  d1 = (d1 + ((s1 - d1) * a >> 8)) & 0xff00ff;
  uint32_t d2 = d & 0xff00;
  d2 = (d2 + (((s & 0xff00) - d2) * a >> 8)) & 0xff00;
  const uint32_t da = a + ((d >> 24) * (a ^ 0xff) >> 8);
  return d1 | d2 | da << 24;
}

// The vector blender: source and destination each scaled and shifted down apart, the
// four channels side by side in 16 bits each as its registers hold them (no channel
// can carry into the next: 255 x 255 fits, and the sum stays below 255).
inline uint64_t spread(uint32_t v) {
  uint64_t x = v;
  x = (x | x << 16) & 0x0000ffff0000ffffULL;
  return (x | x << 8) & 0x00ff00ff00ff00ffULL;
}
inline uint32_t blend_split(uint32_t s, uint32_t d) {
  const uint64_t a = s >> 24;
  const uint64_t lanes = 0x00ff00ff00ff00ffULL;
  uint64_t x = ((spread(s) * a) >> 8 & lanes) + ((spread(d) * (255 - a)) >> 8 & lanes);
  x = (x | x >> 8) & 0x0000ffff0000ffffULL;
  const uint32_t rgb = static_cast<uint32_t>(x | x >> 16) & 0xffffff;
  return rgb | static_cast<uint32_t>(a + ((d >> 24) * (255 - a) >> 8)) << 24;
}
// blend_split for a source whose colour channels already hold c * a >> 8 (see
// soft_turn_type), its alpha left as a: only the buffer's side is scaled, and the sum
// carries into no neighbouring channel (it stays below 255).
inline uint32_t blend_split_premultiplied(uint32_t p, uint32_t d) {
  const uint64_t ia = 255 - (p >> 24);
  uint64_t x = (spread(d) * ia) >> 8 & 0x00ff00ff00ff00ffULL;
  x = (x | x >> 8) & 0x0000ffff0000ffffULL;
  return p + static_cast<uint32_t>(x | x >> 16);
}

// The generic blender: the source premultiplied, both / 255.
inline uint32_t blend_generic(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    const uint32_t sv = ((s >> sh) & 0xff) * a / 255;
    out |= (sv + (255 - a) * ((d >> sh) & 0xff) / 255) << sh;
  }
  return out | (a + (255 - a) * (d >> 24) / 255) << 24;
}

// Vectors of `bytes` bytes as 32-bit pixels and as 16-bit channels: the compiler's own
// vector types, so one source serves SSE2, AVX2, AVX-512 and NEON alike.
template <int bytes>
struct lanes;
#define QV_LANES(bytes)                                                          \
  template <>                                                                    \
  struct lanes<bytes> {                                                          \
    typedef uint32_t u32 __attribute__((vector_size(bytes), aligned(4)));        \
    typedef uint16_t u16 __attribute__((vector_size(bytes), aligned(4)));        \
  };
QV_LANES(8)
QV_LANES(16)
QV_LANES(32)
QV_LANES(64)
#undef QV_LANES

enum class vblend { split_premultiplied, packed };

// One vector of pixels blended as the scalar candidate F would blend each of them.
// (By reference: a wide vector passed by value would change the calling convention.)
template <vblend B, int bytes>
[[gnu::always_inline]] inline void blend_vector(const typename lanes<bytes>::u32& sv,
                                                typename lanes<bytes>::u32& dv) {
  using u32 = typename lanes<bytes>::u32;
  using u16 = typename lanes<bytes>::u16;
  const u32 a = sv >> 24;
  const u32 clear = (u32)(a == 0u);
  if constexpr (B == vblend::split_premultiplied) {
    // blend_split_premultiplied: each channel d * (255 - a) >> 8 in 16 bits, added to
    // the source. Alpha 255 needs no case of its own: the buffer's side is then 0, and
    // an opaque pixel is kept as it is, not premultiplied.
    const u32 ia2 = 0x00ff00ffu - (a | a << 16);
    const u16 rb = (u16)(dv & 0x00ff00ffu) * (u16)ia2 >> 8;
    const u16 ga = ((u16)dv >> 8) * (u16)ia2 >> 8;
    const u32 out = sv + ((u32)rb | (u32)(ga << 8));
    dv = (out & ~clear) | (dv & clear);
  } else {
    // blend_packed, word for word.
    u32 d1 = dv & 0xff00ffu;
    d1 = (d1 + (((sv & 0xff00ffu) - d1) * a >> 8)) & 0xff00ffu;
    u32 d2 = dv & 0xff00u;
    d2 = (d2 + (((sv & 0xff00u) - d2) * a >> 8)) & 0xff00u;
    const u32 da = a + ((dv >> 24) * (a ^ 0xffu) >> 8);
    const u32 out = d1 | d2 | da << 24;
    const u32 solid = (u32)(a == 255u);
    dv = (out & ~(solid | clear)) | (sv & solid) | (dv & clear);
  }
}

}  // namespace soft

}  // namespace qv
