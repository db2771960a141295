// The game: no arguments, a real window.
#include <cstdio>

#include "shell/shell.h"

int main() {
  std::string why;
  if (!platform_init(backend_kind::desktop, why)) {
    fprintf(stderr, "Quarvel: can't start: %s\n", why.c_str());
    return 1;
  }
  const int status = startup();
  if (status != 0) {
    platform_quit();
    return status;
  }
  while (!gended) main_loop_pass();
  platform_quit();
  return 0;
}
