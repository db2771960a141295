// Drawing an image's rows as spans, at each vector width the processor offers.
//
// The inner loop of the rasterise step of record → compare → damage → rasterise →
// present, for a back buffer in memory: bands.cpp hands it a stretch of one image's
// rows, and it skips each row's transparent surround, copies the opaque stretch and
// blends only the ends. It exists because SDL's blit blends every pixel of a texture,
// and most of a piece's pixels are either transparent or opaque. The candidates and
// their spans are paired here (g_blenders) because each vector width is built once for
// each candidate.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/soft/blend.h"
#include "platform/soft/soft.h"

namespace qv {

namespace soft {
namespace {

// A span is drawn pixel by pixel as SDL's blit draws it: alpha 255 copied, alpha 0 left
// alone, the rest blended by the candidate. The vector forms below do the same to many
// pixels at once, with the same arithmetic lane by lane, so their results are the
// scalar candidate's to the bit; the selection of source or buffer by alpha is made
// after blending, on every pixel (where the arithmetic does not already give it).

template <blend_fn F>
inline void span_scalar(uint32_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = s[i] >> 24;
    if (a == 255)
      d[i] = s[i];
    else if (a != 0)
      d[i] = F(s[i], d[i]);
  }
}

// n pixels, whole vectors at a time. A tail that is not a whole vector is drawn as the
// last vector's width ending at the span's end, its buffer pixels read before anything
// is stored: the pixels it shares with the vector before it are blended from the same
// inputs twice and stored twice alike. Spans narrower than a vector go to narrower
// vectors and at last to the scalar form.
template <vblend B, blend_fn F, int bytes>
[[gnu::always_inline]] inline void span_vector(uint32_t* d, const uint32_t* s, int n) {
  using u32 = typename lanes<bytes>::u32;
  constexpr int per = bytes / 4;
  if (n < per) {
    if constexpr (bytes > 16)
      span_vector<B, F, bytes / 2>(d, s, n);
    else
      span_scalar<F>(d, s, n);
    return;
  }
  u32 sv, last;
  std::memcpy(&sv, s + n - per, bytes);
  std::memcpy(&last, d + n - per, bytes);
  blend_vector<B, bytes>(sv, last);
  for (int i = 0; i + per < n; i += per) {
    u32 dv;
    std::memcpy(&sv, s + i, bytes);
    std::memcpy(&dv, d + i, bytes);
    blend_vector<B, bytes>(sv, dv);
    std::memcpy(d + i, &dv, bytes);
  }
  std::memcpy(d + n - per, &last, bytes);
}

// An opaque stretch: most are a piece's width, too short for a call to memcpy to pay.
template <int bytes>
[[gnu::always_inline]] inline void copy_vector(uint32_t* d, const uint32_t* s, int n) {
  using u32 = typename lanes<bytes>::u32;
  constexpr int per = bytes / 4;
  if (n > 256) {  // a picture's row: the library's copy is the fastest there is
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
    return;
  }
  if (n < per) {
    if constexpr (bytes > 16) {
      copy_vector<bytes / 2>(d, s, n);
    } else {
      for (int i = 0; i < n; ++i) d[i] = s[i];
    }
    return;
  }
  // The last vector ends at the stretch's end, overlapping the one before it.
  u32 v, last;
  std::memcpy(&last, s + n - per, bytes);
  for (int i = 0; i + per < n; i += per) {
    std::memcpy(&v, s + i, bytes);
    std::memcpy(d + i, &v, bytes);
  }
  std::memcpy(d + n - per, &last, bytes);
}

// How one build draws a span: K::span blends a span of any length, K::copy copies an
// opaque stretch, and K::bytes (0: none) is the vector width of K::ends.
template <blend_fn F>
struct scalar_kernel {
  static constexpr int bytes = 0;
  static void span(uint32_t* d, const uint32_t* s, int n) { span_scalar<F>(d, s, n); }
  static void copy(uint32_t* d, const uint32_t* s, int n) {
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
  }
};
template <vblend B, blend_fn F, int width>
struct vector_kernel {
  static constexpr int bytes = width;
  [[gnu::always_inline]] static void span(uint32_t* d, const uint32_t* s, int n) {
    span_vector<B, F, width>(d, s, n);
  }
  [[gnu::always_inline]] static void copy(uint32_t* d, const uint32_t* s, int n) {
    copy_vector<width>(d, s, n);
  }
  // A whole span of n >= one vector whose translucent ends each fit in a vector: the two
  // end vectors blended, both read before either is stored (they overlap on a short
  // span), and the opaque stretch between them copied. Where they reach into the
  // stretch they store its pixels unchanged, as the copy does.
  [[gnu::always_inline]] static void ends(uint32_t* d, const uint32_t* s, int n) {
    using u32 = typename lanes<width>::u32;
    constexpr int per = width / 4;
    u32 hs, hd, ts, td;
    std::memcpy(&hs, s, width);
    std::memcpy(&hd, d, width);
    std::memcpy(&ts, s + n - per, width);
    std::memcpy(&td, d + n - per, width);
    blend_vector<B, width>(hs, hd);
    blend_vector<B, width>(ts, td);
    std::memcpy(d, &hd, width);
    if (n > 2 * per) copy_vector<width>(d + per, s + per, n - 2 * per);
    std::memcpy(d + n - per, &td, width);
  }
  // The same for a span of n >= half a vector whose translucent ends each fit in half a
  // vector: the two halves read into one vector and blended at once (most rows of a
  // piece have an edge pixel or two at each end, and the blend is most of a row's work).
  [[gnu::always_inline]] static void halves(uint32_t* d, const uint32_t* s, int n) {
    using u32 = typename lanes<width>::u32;
    using h32 = typename lanes<width / 2>::u32;
    constexpr int half = width / 8;
    h32 hs, hd, ts, td;
    std::memcpy(&hs, s, width / 2);
    std::memcpy(&hd, d, width / 2);
    std::memcpy(&ts, s + n - half, width / 2);
    std::memcpy(&td, d + n - half, width / 2);
    u32 sv, dv;
    join(hs, ts, sv, std::make_index_sequence<2 * half>{});
    join(hd, td, dv, std::make_index_sequence<2 * half>{});
    blend_vector<B, width>(sv, dv);
    part(dv, hd, std::make_index_sequence<half>{});
    part(dv, td, index_from<half>(std::make_index_sequence<half>{}));
    std::memcpy(d, &hd, width / 2);
    if (n > 2 * half) copy_vector<width>(d + half, s + half, n - 2 * half);
    std::memcpy(d + n - half, &td, width / 2);
  }
  // (Vectors by reference: see blend_vector.)
  template <size_t... I>
  [[gnu::always_inline]] static void join(const typename lanes<width / 2>::u32& a,
                                          const typename lanes<width / 2>::u32& b,
                                          typename lanes<width>::u32& out,
                                          std::index_sequence<I...>) {
    out = __builtin_shufflevector(a, b, I...);
  }
  template <size_t... I>
  [[gnu::always_inline]] static void part(const typename lanes<width>::u32& v,
                                          typename lanes<width / 2>::u32& out,
                                          std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, I...);
  }
  template <size_t k, size_t... I>
  static constexpr std::index_sequence<(k + I)...> index_from(std::index_sequence<I...>) {
    return {};
  }
};

template <class K, bool whole>
[[gnu::always_inline]] inline void rows_of_spans_cut(soft_rows_type& r) {
  const int left = r.left - r.x0, right = r.right - r.x0;  // in the image's columns
  const size_t pitch = static_cast<size_t>(r.s->pitch);
  uint8_t* row = static_cast<uint8_t*>(r.s->pixels) + static_cast<size_t>(r.y) * pitch;
  const uint32_t* at = r.at;
  const uint8_t* next = r.next;
  for (int y = r.y; y < r.y_end; ++y, row += pitch) {
    if (next < r.next_end) {
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      __builtin_prefetch(next + 128);
      __builtin_prefetch(next + 192);
      next += 256;
    }
    const uint32_t head = at[0], ends = at[1];
    const int x = static_cast<int>(head & 0xffff), len = soft_span_len(head);
    const uint32_t* from = at + 2;
    at = from + len;
    const int a = whole ? x : std::max(left, x), b = whole ? x + len : std::min(right, x + len);
    if (a >= b) continue;
    uint32_t* to = reinterpret_cast<uint32_t*>(row) + r.x0 + a;
    from += a - x;
    if (ends == 0) {  // opaque from end to end
      K::copy(to, from, b - a);
      continue;
    }
    if constexpr (K::bytes > 0) {
      constexpr int per = K::bytes / 4, half = per / 2;
      // Lead and trail at most half a vector each, both halves of `ends` tested at once:
      // adding this carries into a half's top bit just when that half is more (no image
      // side reaches 0x8000, so no half carries into the next).
      constexpr uint32_t over_half = (0x7fffu - half) * 0x10001u;
      const bool uncut = whole || (a == x && b == x + len);
      if (uncut && ((ends + over_half) & 0x80008000u) == 0 && len >= half) {
        K::halves(to, from, len);
        continue;
      }
      const int lead = static_cast<int>(ends & 0xffff), trail = static_cast<int>(ends >> 16);
      if (uncut && lead <= per && trail <= per && len >= per) {
        K::ends(to, from, len);
        continue;
      }
    }
    K::span(to, from, b - a);
  }
  r.at = at;
}

// Most pieces lie wholly inside what is drawn: their rows skip the cutting.
template <class K>
[[gnu::always_inline]] inline void rows_of_spans(soft_rows_type& r) {
  if (r.whole)
    rows_of_spans_cut<K, true>(r);
  else
    rows_of_spans_cut<K, false>(r);
}


template <blend_fn F>
void rows_scalar(soft_rows_type& r) {
  rows_of_spans<scalar_kernel<F>>(r);
}
template <vblend B, blend_fn F>
void rows_16(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 16>>(r);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_WIDE_SPANS 1
template <vblend B, blend_fn F>
__attribute__((target("avx2"))) void rows_32(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 32>>(r);
}
template <vblend B, blend_fn F>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void rows_64(soft_rows_type& r) {
  rows_of_spans<vector_kernel<B, F, 64>>(r);
}
#endif

// The widest span drawing this processor runs for blender F, no wider than `most` bytes
// (0: the scalar form).
template <vblend B, blend_fn F>
soft_rows_fn rows_vector(int most) {
#ifdef QV_WIDE_SPANS
  __builtin_cpu_init();
  if (most >= 64 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    return rows_64<B, F>;
  if (most >= 32 && __builtin_cpu_supports("avx2")) return rows_32<B, F>;
#endif
  return most >= 16 ? rows_16<B, F> : rows_scalar<F>;
}

}  // namespace

const blender_type g_blenders[3] = {
    {blend_packed, rows_vector<vblend::packed, blend_packed>, false, "packed"},
    {blend_split, rows_vector<vblend::split_premultiplied, blend_split_premultiplied>, true,
     "split"},
    // Division by 255 has no cheap vector form.
    {blend_generic, [](int) { return soft_rows_fn{rows_scalar<blend_generic>}; }, false,
     "generic"}};

}  // namespace soft

}  // namespace qv
