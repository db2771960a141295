// The window's title: "Quarvel — NAME — 37% — 12:34" while a jigsaw is played, the
// game's own title on the browsers and during the opening.
//
// Asked every pass of the main loop, so it is made again only when something it shows
// has changed, and then in a buffer of its own: a pass at rest allocates nothing.
#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

namespace {

struct title_facts {
  bool jigsaw = false;   // the jigsaw's title, not the game's
  int share = 0;         // share_joined
  long long second = -1; // the time shown, in whole seconds; -1 hidden
  bool operator==(const title_facts&) const = default;
};

title_facts glast;
std::string glast_name;
bool gshown = false;  // glast is what the window shows

// A jigsaw is in play, or in view under the help, the preferences or its celebration.
bool jigsaw_titled() {
  if (gstart != 0 || gtot < 1 || gname.empty()) return false;
  const game_state s = gstate == game_state::help ? gstate1 : gstate;
  return s != game_state::none && s != game_state::title && s != game_state::new1 &&
         s != game_state::delete1 && s != game_state::load1;
}

}  // namespace

void show_title() {
  title_facts now;
  now.jigsaw = jigsaw_titled();
  if (now.jigsaw) {
    // The celebration scatters the pieces to fly them home: the jigsaw is done.
    const bool celebrating = gstate == game_state::anim && gfinale == 1;
    now.share = celebrating ? 100 : share_joined();
    if (gshow_time) now.second = play_time_ms() / 1000;
  }
  if (gshown && now == glast && (!now.jigsaw || gname == glast_name)) return;
  glast = now;
  if (gname != glast_name) glast_name = gname;
  gshown = true;
  if (!now.jigsaw) {
    set_window_title(gtitle);
    return;
  }
  char buf[640];
  size_t n = static_cast<size_t>(
      std::max(0, // TRANSLATORS: the window's title while a jigsaw is played: its name and the share
          // of it joined.
          snprintf(buf, sizeof buf, _("Quarvel \u2014 %s \u2014 %d%%"), gname.c_str(), now.share)));
  if (n >= sizeof buf) n = sizeof buf - 1;  // a name longer than any folder's
  if (now.second >= 0 && n + 40 < sizeof buf) {
    n += static_cast<size_t>(snprintf(buf + n, sizeof buf - n, " \u2014 "));
    n += time_chars(now.second * 1000, buf + n, sizeof buf - n);
  }
  set_window_title(std::string_view(buf, n));
}

void title_reset() {
  glast = title_facts{};
  glast_name.clear();
  gshown = false;
}

}  // namespace qv
