// The game: a real window. `quarvel PHOTO...` makes a jigsaw of each photo and starts
// the first, as "Open with" in a file manager asks; --help and --version as every
// command-line program has them. --check is for installers and CI: the game starts on
// the headless backend, cuts the opening short with a click, and says whether it
// reached the table with the built-in jigsaw from its data folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/core.h"
#include "core/tr.h"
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

// TRANSLATORS: quarvel --help. Keep the options as they are; align the columns anew.
static const char usage[] = N_(
    "Usage: quarvel [PHOTO...]\n"
    "Assemble jigsaw puzzles. Each PHOTO (JPEG, PNG, WebP or HEIC) becomes a jigsaw in\n"
    "your library, in the number of pieces you choose for it, and the first one is\n"
    "started.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --check    start without a window and check the game reaches its table\n");

// Why `path` can't be opened as a photo, "" when it can: it must be a regular file the
// player may read. What is in it is the cutter's to judge, as for a drop.
static std::string unreadable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return _("not a file");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "";
}

int main(int argc, char** argv) {
  // --help and the command line's complaints come before the game starts, in the
  // player's language too. (--check's own report stays English: installers and CI read
  // it.)
  language_start(data_folder());
  if (argc == 2 && std::strcmp(argv[1], "--check") == 0) return check_start();
  std::vector<std::string> photos;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options_end && a == "--help") {
      fputs(_(usage), stdout);
      return 0;
    }
    if (!options_end && a == "--version") {
      printf("quarvel %s\n", game_version);
      return 0;
    }
    if (!options_end && a == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && a.size() > 1 && a[0] == '-') {
      fprintf(stderr, _("quarvel: unknown option %s\nTry 'quarvel --help'.\n"), a.c_str());
      return 2;
    }
    if (const std::string why = unreadable(a); !why.empty()) {
      fprintf(stderr, _("quarvel: can't read %s: %s\n"), a.c_str(), why.c_str());
      return 2;
    }
    photos.push_back(a);
  }
  std::string why;
  if (!platform_init(backend_kind::desktop, why)) {
    fprintf(stderr, _("Quarvel: can't start: %s\n"), why.c_str());
    return 1;
  }
  const int status = startup();
  if (status != 0) {
    platform_quit();
    return status;
  }
  open_photos(photos);
  while (!gended) main_loop_pass();
  platform_quit();
  return 0;
}
