// Where the player's own files live. The game and quarvel-cut agree on it, so a jigsaw
// cut from the command line lands in the library the game lists.
#include <cstdlib>

#include "platform/platform.h"

namespace qv {

std::string user_data_home() {
  const char* home_env = getenv("HOME");
  const std::string home = home_env ? home_env : "";
#ifdef __APPLE__
  return home + "/Library/Application Support";
#else
  // A relative $XDG_DATA_HOME is to be ignored, by the XDG rules.
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    std::string dir = xdg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return home + "/.local/share";
#endif
}

}  // namespace qv
