// Pixel-exact overlap of two images, each turned by whole quarter turns about its
// handle, on the CPU-side masks. The masks are turned once per image and quarter, so a
// test is a bounding-box check and then a scan of the overlap only: the game runs one
// per shown piece on every click.
#include <algorithm>

#include "platform/internal.h"

namespace qv {

bool images_collide(image a, int ax, int ay, int a_quarters, image b, int bx, int by,
                    int b_quarters) {
  if (!a || !b) return false;
  // Nothing on any table lies this far out; past it the edge sums below would
  // overflow an int, so such a position touches nothing.
  constexpr int far = 1 << 28;
  for (int v : {ax, ay, bx, by})
    if (v < -far || v > far) return false;
  int al, at, aw, ah, bl, bt, bw, bh;
  image_rect_turned(a, ax, ay, a_quarters, al, at, aw, ah);
  image_rect_turned(b, bx, by, b_quarters, bl, bt, bw, bh);
  const int x0 = std::max(al, bl), x1 = std::min(al + aw, bl + bw);
  const int y0 = std::max(at, bt), y1 = std::min(at + ah, bt + bh);
  if (x0 >= x1 || y0 >= y1) return false;
  const std::vector<uint8_t>& am = image_mask(a, a_quarters);
  const std::vector<uint8_t>& bm = image_mask(b, b_quarters);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* ar = am.data() + static_cast<size_t>(y - at) * aw + (x0 - al);
    const uint8_t* br = bm.data() + static_cast<size_t>(y - bt) * bw + (x0 - bl);
    for (int i = 0, n = x1 - x0; i < n; ++i)
      if (ar[i] & br[i]) return true;
  }
  return false;
}

}  // namespace qv
