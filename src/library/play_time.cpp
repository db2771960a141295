// The time played on the jigsaw on the table, when it pauses, and the time and the
// best time kept for every jigsaw in a file of the game's own beside the saves.
//
// A stretch of play counts from one input (a key, a click, the pointer moving) to the
// next only when the next comes within idle_ms: a player who walks away leaves the
// clock where their last input put it, however long they stay away. While the stretch
// is young the clock shows it going by, since a player who is looking is playing; once
// it is idle_ms old it is dropped whole, so the clock goes back to the last input.
#include <algorithm>
#include <cstdio>
#include <map>

#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

int gshow_time = 1;

namespace {

// Not ".txt": every NAME.txt in the save folder is the save of jigsaw NAME, and a
// jigsaw may be called "times".
const char* const times_file = "times.list";
const char* const show_time_file = "show_time.list";
// Far more lines than anyone has jigsaws; a larger file is not ours and reads as none.
constexpr size_t max_times_bytes = 1 << 20;
constexpr size_t max_show_time_bytes = 64;
// The kept files are the player's own, as the saves are.
constexpr int times_file_mode = 0600;

std::map<std::string, kept_time> gtimes;  // by jigsaw name, as read and since updated
bool gtimes_read = false;

long long gcounted = 0;  // the time counted before the stretch now going by
int gstretch_from = -1;  // millisecs() of the last input of the stretch, -1: not counting
int gpointer_x = 0, gpointer_y = 0;  // where the pointer was at the last pass
bool gfocused = true;
std::string gfinish_note;

std::string times_path() { return gsave_dir + times_file; }

std::map<std::string, kept_time>& kept() {
  if (!gtimes_read && !gsave_dir.empty()) {
    gtimes_read = true;
    std::vector<std::string> lines;
    if (read_lines(times_path(), lines, max_times_bytes)) {
      for (const std::string& line : lines) {
        std::string name;
        kept_time t;
        // The first line of a name wins: a later one can only be a hand's doing.
        if (time_line_read(line, name, t)) gtimes.emplace(name, t);
      }
    }
  }
  return gtimes;
}

// The screens where the jigsaw is played: a help, the preferences or a browser over
// it is reading, not play.
bool counting() {
  if (gstart != 0 || gtot < 1 || gname.empty() || !gfocused || gfinale != 0) return false;
  return gstate == game_state::jigsaw || gstate == game_state::box ||
         gstate == game_state::unrotate;
}

long long stretch(int now) {
  if (gstretch_from < 0) return 0;
  const int d = now - gstretch_from;
  return d >= 0 && d < idle_ms ? d : 0;
}

// The stretch going by is counted, or dropped when it grew idle, and the next one starts
// at `from` (-1: none, the clock stands).
void close_stretch(int now, int from) {
  gcounted += stretch(now);
  gstretch_from = from;
}

bool plain_digits(const std::string& s, size_t from, size_t to) {
  if (from >= to || to - from > 15) return false;  // 15 digits: centuries of play
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

long long digits_value(const std::string& s, size_t from, size_t to) {
  long long v = 0;
  for (size_t i = from; i < to; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

std::string time_line(const std::string& name, const kept_time& t) {
  return name + " " + std::to_string(t.time) + " " + (t.best < 0 ? "-" : std::to_string(t.best));
}

std::string kept_bytes() {
  std::vector<std::string> lines;
  for (const auto& [name, t] : kept()) lines.push_back(time_line(name, t));
  return lines_bytes(lines);
}

// The clock of the jigsaw on the table into its entry.
void note_clock() {
  if (!plain_name(gname) || gtot < 1) return;
  kept()[gname].time = play_time_ms();
}

// Behind any save still being written, which holds an older copy of the file.
void write_kept_later() {
  background_run([path = times_path(), bytes = kept_bytes()] {
    write_file(path, bytes, times_file_mode);
    return std::string();  // a time not kept is no reason to trouble the player
  });
}

}  // namespace

bool time_line_read(const std::string& line, std::string& name, kept_time& t) {
  // From the right: the two numbers have no blanks, and a name may.
  const size_t b2 = line.rfind(' ');
  if (b2 == std::string::npos || b2 == 0) return false;
  const size_t b1 = line.rfind(' ', b2 - 1);
  if (b1 == std::string::npos) return false;
  if (!plain_digits(line, b1 + 1, b2)) return false;
  const bool no_best = line.compare(b2 + 1, std::string::npos, "-") == 0;
  if (!no_best && !plain_digits(line, b2 + 1, line.size())) return false;
  const std::string n = line.substr(0, b1);
  if (!plain_name(n)) return false;
  name = n;
  t.time = digits_value(line, b1 + 1, b2);
  t.best = no_best ? -1 : digits_value(line, b2 + 1, line.size());
  return true;
}

size_t time_chars(long long ms, char* out, size_t size) {
  if (size == 0) return 0;
  const long long s = ms < 0 ? 0 : ms / 1000;
  const int n = s >= 3600 ? snprintf(out, size, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                          : snprintf(out, size, "%lld:%02lld", s / 60, s % 60);
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1);
}

std::string time_text(long long ms) {
  char buf[32];
  return std::string(buf, time_chars(ms, buf, sizeof buf));
}

void fetch_play_times() {
  kept();
  std::vector<std::string> lines;
  if (read_lines(gsave_dir + show_time_file, lines, max_show_time_bytes) && !lines.empty())
    gshow_time = line_int(lines[0]) == 0 ? 0 : 1;
}

void toggle_show_time() {
  gshow_time = 1 - gshow_time;
  gmessage = gshow_time ? _("The time is shown in the window's title") : _("The time is hidden");
  write_lines(gsave_dir + show_time_file, {std::to_string(gshow_time)}, times_file_mode);
}

void play_time_pass() {
  const int now = millisecs();
  if (!counting()) {
    if (gstretch_from >= 0) close_stretch(now, -1);
    return;
  }
  if (gstretch_from < 0) {
    gstretch_from = now;
    gpointer_x = g_mx, gpointer_y = g_my;
  }
  if (g_mx != gpointer_x || g_my != gpointer_y) {
    gpointer_x = g_mx, gpointer_y = g_my;
    close_stretch(now, now);
  }
}

void play_time_event(const event_type& ev) {
  const int now = millisecs();
  switch (ev.kind) {
    case ev_kind::focus_lost:
      gfocused = false;
      if (gstretch_from >= 0) close_stretch(now, -1);
      break;
    case ev_kind::focus_gained: gfocused = true; break;
    case ev_kind::key_down:
    case ev_kind::mouse_down:
      if (gstretch_from >= 0) close_stretch(now, now);
      // The note stays through the flight, which a click only cuts short.
      if (gstate != game_state::anim) gfinish_note.clear();
      break;
    default: break;
  }
}

long long play_time_ms() { return gcounted + stretch(millisecs()); }

long long best_time_ms() {
  const auto& times = kept();
  const auto it = times.find(gname);
  return it == times.end() ? -1 : it->second.best;
}

void play_time_start(long long ms) {
  gcounted = ms < 0 ? 0 : ms;
  gstretch_from = -1;  // the next pass starts the clock, where the screen lets it
  gfinish_note.clear();
}

void play_time_resumed() {
  const auto& times = kept();
  const auto it = times.find(gname);
  play_time_start(it == times.end() ? 0 : it->second.time);
}

void keep_play_time() {
  if (!plain_name(gname) || gtot < 1) return;
  const long long ms = play_time_ms();
  const auto it = kept().find(gname);
  if (it == kept().end() ? ms == 0 : it->second.time == ms) return;
  note_clock();
  write_kept_later();
}

void play_time_finished() {
  close_stretch(millisecs(), -1);
  const long long ms = gcounted;
  gfinish_note = text_f(_("Finished in %s"), time_text(ms).c_str());
  if (!plain_name(gname)) return;
  kept_time& t = kept()[gname];
  const long long before = t.best;
  t.time = ms;
  if (before < 0 || ms < before) {
    t.best = ms;
    gfinish_note += _(" \u2014 a new best!");
  } else {
    gfinish_note += text_f(_(" \u2014 best %s"), time_text(before).c_str());
  }
  write_kept_later();
}

const std::string& finish_note() { return gfinish_note; }

void draw_finish_note() {
  if (gfinish_note.empty() || (gstate != game_state::anim && gstate != game_state::jigsaw)) return;
  // Low on the screen: the finished picture is what the player came for.
  message(gfinish_note, screen_h() - 60, 0.5f);
}

void forget_play_time(const std::string& name) {
  if (kept().erase(name) > 0) write_kept_later();
}

std::string times_for_save() {
  note_clock();
  return kept_bytes();
}

std::string times_file_path() { return times_path(); }

void play_time_reset() {
  gtimes.clear();
  gtimes_read = false;
  gcounted = 0;
  gstretch_from = -1;
  gpointer_x = gpointer_y = 0;
  gfocused = true;
  gfinish_note.clear();
  gshow_time = 1;
}

}  // namespace qv
