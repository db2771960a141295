// The one random generator. std::mt19937 is specified bit for bit by the standard;
// the mapping onto a range is our own, because std::uniform_int_distribution gives
// different numbers on different standard libraries and a scenario's `seed N` must
// replay the same game everywhere.
#include <chrono>
#include <random>

#include "platform/platform.h"

namespace qv {

static std::mt19937 g_rng(1);

void seed_rnd(uint32_t seed) { g_rng.seed(seed); }

uint32_t run_seed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) ^
         std::random_device{}();
}

int rand_int(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  if (span > 0xffffffffull) return static_cast<int>(static_cast<int64_t>(lo) + g_rng());
  // Draws at or above the last whole multiple of span would favour the low values.
  const uint64_t limit = (0x100000000ull / span) * span;
  uint64_t v;
  do {
    v = g_rng();
  } while (v >= limit);
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(v % span));
}

}  // namespace qv
