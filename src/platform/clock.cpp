// The millisecond clock: SDL's on the desktop, a virtual one in headless runs so that
// scenarios replay the same timings on any machine at any speed.
#include "platform/internal.h"

namespace qv {

int millisecs() {
  if (g_platform.kind == backend_kind::headless) return static_cast<int>(g_platform.virtual_ms);
  return static_cast<int>(SDL_GetTicks() - g_platform.start_ticks);
}

void delay(int ms) {
  if (ms <= 0) return;
  if (g_platform.kind == backend_kind::headless)
    g_platform.virtual_ms += ms;
  else
    SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace qv
