// The game: a real window. Its one argument, --check, is for installers and CI: the
// game starts on the headless backend, cuts the opening short with a click, and says
// whether it reached the table with the built-in jigsaw from its data folder.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/core.h"
#include "platform/headless.h"
#include "puzzle/puzzle.h"

using namespace qv;

static int check_start() {
  std::string why;
  if (!platform_init(backend_kind::headless, why)) {
    fprintf(stderr, "quarvel --check: can't start: %s\n", why.c_str());
    return 1;
  }
  int status = startup();
  for (int pass = 1; status == 0 && pass <= 200 && !gended && gstate != game_state::jigsaw; ++pass) {
    if (pass == 5) headless_push({ev_kind::mouse_down, 0, 1});
    main_loop_pass();
  }
  // The opening assembles the built-in jigsaw; a data folder that was not found leaves
  // it without pieces.
  if (status == 0 && gstate == game_state::jigsaw && gtot > 0 && glast_error.empty()) {
    printf("quarvel: at the table with %s, %d pieces, data from %s\n", gname.c_str(), gtot,
           gdata.c_str());
  } else {
    fprintf(stderr, "quarvel --check: did not reach the table (state %s, %d pieces, data %s%s%s)\n",
            state_name(gstate), gtot, gdata.c_str(), glast_error.empty() ? "" : ": ",
            glast_error.c_str());
    status = 1;
  }
  platform_quit();
  return status;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--check") == 0) return check_start();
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
