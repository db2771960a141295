// A pass of the loop whose frame equals the last one (the table at rest, 50 times a
// second) allocates nothing: no strings built, no lists grown, no images made. Counted
// by replacing the global allocation functions for this test binary, every form of
// them (an image record is over-aligned, so its `new` is the aligned one), and by
// handing SDL counting memory functions before it makes its first allocation.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game_fixture.h"
#include "platform/internal.h"

using namespace qv;

namespace {
std::atomic<long> g_allocations{0};

// Null when out of memory: the nothrow forms hand that on, the others throw.
void* counted(std::size_t n) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}

void* counted_aligned(std::size_t n, std::align_val_t al) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(al);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(a, (n + a - 1) / a * a + (n ? 0 : a));
}

void* or_throw(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

// Seen from outside, so that the compiler may not leave out a new and its delete.
void* volatile g_seen;
template <class T>
T* kept(T* p) {
  g_seen = p;
  return p;
}

SDL_malloc_func sdl_malloc;
SDL_calloc_func sdl_calloc;
SDL_realloc_func sdl_realloc;
SDL_free_func sdl_free;

// Installed at static initialisation, before any test can start SDL: memory SDL got
// from one set of functions must go back to the same set.
const bool g_sdl_counted = [] {
  SDL_GetOriginalMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
  return SDL_SetMemoryFunctions(
             [](size_t n) {
               g_allocations.fetch_add(1, std::memory_order_relaxed);
               return sdl_malloc(n);
             },
             [](size_t n, size_t size) {
               g_allocations.fetch_add(1, std::memory_order_relaxed);
               return sdl_calloc(n, size);
             },
             [](void* p, size_t n) {
               g_allocations.fetch_add(1, std::memory_order_relaxed);
               return sdl_realloc(p, n);
             },
             [](void* p) { sdl_free(p); }) == 0;
}();
}  // namespace

// Every replaceable form, nothrow ones too: a form left to the library would allocate
// uncounted, and its memory would come back here to free(), which the compiler rightly
// calls a mismatch.
void* operator new(std::size_t n) { return or_throw(counted(n)); }
void* operator new[](std::size_t n) { return or_throw(counted(n)); }
void* operator new(std::size_t n, std::align_val_t al) { return or_throw(counted_aligned(n, al)); }
void* operator new[](std::size_t n, std::align_val_t al) {
  return or_throw(counted_aligned(n, al));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
  return counted_aligned(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
  return counted_aligned(n, al);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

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

TEST_F(IdlePass, EveryFormOfAllocationIsCounted) {
  ASSERT_TRUE(g_sdl_counted) << "SDL took no counting memory functions";
  struct alignas(64) over_aligned {
    char c[64];
  };
  const struct {
    const char* what;
    std::function<void()> allocate;
  } cases[] = {
      {"new", [] { delete kept(new int(1)); }},
      {"new[]", [] { delete[] kept(new int[3]); }},
      {"aligned new", [] { delete kept(new over_aligned); }},
      {"aligned new[]", [] { delete[] kept(new over_aligned[2]); }},
      {"nothrow new", [] { delete kept(new (std::nothrow) int(1)); }},
      {"nothrow new[]", [] { delete[] kept(new (std::nothrow) int[3]); }},
      {"nothrow aligned new", [] { delete kept(new (std::nothrow) over_aligned); }},
      {"nothrow aligned new[]", [] { delete[] kept(new (std::nothrow) over_aligned[2]); }},
      {"SDL_malloc", [] { SDL_free(SDL_malloc(16)); }},
      {"SDL_calloc", [] { SDL_free(SDL_calloc(2, 8)); }},
      {"SDL_realloc", [] { SDL_free(SDL_realloc(nullptr, 16)); }},
  };
  for (const auto& c : cases) {
    const long before = g_allocations.load();
    c.allocate();
    EXPECT_GE(g_allocations.load() - before, 1) << c.what;
  }
}

TEST_F(IdlePass, AnUnchangedFrameAllocatesNothing) {
  make_jigsaw("grid", 6, 8, 40);
  ASSERT_EQ(load_fixed("grid"), 1);
  shuffle();
  gstate = game_state::jigsaw;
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
      {"the box screen", [] { gpop = "", gstate = game_state::box; }},
  };
  for (const case_type& c : cases) {
    c.arrange();
    allocations_in_passes(10);  // the first passes load and measure what they show
    EXPECT_EQ(allocations_in_passes(50), 0) << c.what;
  }
}

}  // namespace
