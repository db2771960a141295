// A pass of the loop whose frame equals the last one (the table at rest, 50 times a
// second) allocates nothing: no strings built, no lists grown, no images made. Counted
// by replacing the global allocation functions for this test binary.
#include <atomic>
#include <cstdlib>
#include <new>

#include "game_fixture.h"
#include "platform/internal.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class IdlePass : public GameTest {
 protected:
  // Passes as the desktop runs them: each frame rasterised against the last one.
  static long allocations_in_passes(int passes) {
    const long before = g_allocations.load();
    for (int i = 0; i < passes; ++i) {
      main_loop_pass();
      platform_flush();
    }
    return g_allocations.load() - before;
  }
};

TEST_F(IdlePass, AnUnchangedFrameAllocatesNothing) {
  make_jigsaw("grid", 6, 8, 40);
  ASSERT_EQ(load_fixed("grid"), 1);
  shuffle();
  gstate = "jigsaw";
  gmouse_visible = 1;
  gstart = 0;
  struct case_type {
    const char* what;
    std::function<void()> arrange;
  };
  const std::vector<case_type> cases = {
      {"the table at rest", [] {}},
      {"the picture and the swatch shown", [] { gpic_visible = 1, gswatch_visible = 1; }},
      {"a message shown", [] { gmessage = "jigsaw saved"; }},
      {"the exit pop-up open", [] { gpop = "X"; }},
      {"the box screen", [] { gpop = "", gstate = "box"; }},
  };
  for (const case_type& c : cases) {
    c.arrange();
    allocations_in_passes(10);  // the first passes load and measure what they show
    EXPECT_EQ(allocations_in_passes(50), 0) << c.what;
  }
}

}  // namespace
