// quarvel-script [--language LANG] FILE.qvs: runs the game headless as the scenario
// says and checks its expectations. --language plays it in that language, as if the
// scenario began with `language LANG`. Exit status 0 when every `expect` held, 1 otherwise (each failure on
// stderr as FILE:LINE: expected ... got ...), 2 when the file can't be run at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cut/cut.h"
#include "platform/headless.h"
#include "puzzle/puzzle.h"
#include "script.h"
#include "app/app.h"

using namespace qv;

namespace fs = std::filesystem;

namespace {

struct word_type {
  std::string text;
  bool quoted = false;
};

struct runner_type {
  std::string file;
  int line = 0;
  int failures = 0;
  bool started = false;
  std::string home;       // HOME for the game
  std::string data_dir;   // the scenario's copy of the data folder, ends with "/"
  std::string temp_root;  // everything the run made, removed at the end
  long seed = 1;
  std::string language;   // the language asked for ("" for English)
};

runner_type R;

void fail(const std::string& what) {
  fprintf(stderr, "%s:%d: %s\n", R.file.c_str(), R.line, what.c_str());
  ++R.failures;
}

// Words separated by blanks; "quoted strings" keep their blanks; # starts a comment.
std::vector<word_type> split_words(const std::string& line) {
  std::vector<word_type> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      word_type w;
      w.quoted = true;
      ++i;
      while (i < line.size() && line[i] != '"') w.text += line[i++];
      ++i;
      words.push_back(w);
    } else {
      word_type w;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.text += line[i++];
      words.push_back(w);
    }
  }
  return words;
}

// The scenario's own home stands for the player's: the game's saves (and $SAVE/) go
// below it, whatever the caller's data folder is.
void use_scenario_home() {
  setenv("HOME", R.home.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
}

void make_library() {
  if (!R.data_dir.empty()) return;
  R.data_dir = R.temp_root + "/data/";
  // Hard links make the copy of a large library instant. The game replaces files by
  // renaming new ones into place and deletes whole folders, so it never writes through
  // a link into the build's data; the runner's own writes unshare their target first.
  std::error_code ec;
  fs::copy(platform_exe_dir() + "data", R.data_dir,
           fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
  if (ec) {  // another file system: copy for real
    fs::remove_all(R.data_dir, ec);
    ec.clear();
    fs::copy(platform_exe_dir() + "data", R.data_dir, fs::copy_options::recursive, ec);
  }
  if (ec) fail("can't copy the data folder: " + ec.message());
}

// A file about to be written in place must not be a link shared with the build's data.
void unshare(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::hard_link_count(path, ec) > 1) fs::remove(path, ec);
}

std::string expand_path(const std::string& p) {
  auto starts = [&](const char* pre) { return p.rfind(pre, 0) == 0; };
  if (starts("$SAVE/")) {
    use_scenario_home();
    return save_folder() + p.substr(6);
  }
  if (starts("$HOME/")) return R.home + "/" + p.substr(6);
  if (starts("$DATA/")) {
    make_library();
    return R.data_dir + p.substr(6);
  }
  return p;
}

void start_game() {
  if (R.started) return;
  R.started = true;
  make_library();
  fs::create_directories(R.home);
  use_scenario_home();
  gfixed_seed = R.seed;
  gdata_override = R.data_dir;
  std::string why;
  if (!platform_init(backend_kind::headless, why)) {
    fail("can't start the headless platform: " + why);
    gended = 1;
    return;
  }
  if (startup() != 0) gended = 1;
}

// restart: the game stops where it stands, without any way out (as a crash or a
// power cut would stop it), and starts again on the same home and data folder.
void cmd_restart() {
  if (R.started) platform_quit();
  game_reset();
  R.started = false;
  start_game();
}

// A number argument or VALUE: an integer, a "string", or an LVALUE with an optional
// + N or - N. Strings come back as they are. `next` (if given) is set to the index of
// the word after the value.
bool value_of(const std::vector<word_type>& w, size_t at, std::string& out, bool& is_text,
              size_t* next = nullptr) {
  if (next) *next = at + 1;
  if (at >= w.size()) {
    fail("a value is missing");
    return false;
  }
  is_text = w[at].quoted;
  if (w[at].quoted) {
    out = w[at].text;
    return true;
  }
  const std::string& t = w[at].text;
  char* end = nullptr;
  long v = strtol(t.c_str(), &end, 10);
  if (t.empty() || *end) {
    lvalue_type lv;
    std::string err;
    if (!resolve_lvalue(t, lv, err)) {
      fail(err);
      return false;
    }
    if (lvalue_is_text(lv)) {
      out = lvalue_text(lv);
      is_text = true;
      return true;
    }
    v = strtol(lvalue_text(lv).c_str(), nullptr, 10);
  }
  if (at + 2 < w.size() && (w[at + 1].text == "+" || w[at + 1].text == "-")) {
    const long d = strtol(w[at + 2].text.c_str(), nullptr, 10);
    v += w[at + 1].text == "+" ? d : -d;
    if (next) *next = at + 3;
  }
  out = std::to_string(v);
  return true;
}

int key_code_of(const std::string& k) {
  static const std::map<std::string, int> named = {
      {"Escape", key_escape}, {"Return", key_return}, {"Left", key_left}, {"Right", key_right}, {"Up", key_up},
      {"Down", key_down}, {"F1", key_f1}, {"F2", key_f2}, {"Equals", key_equals},
      {"Space", key_space}, {"LControl", key_lcontrol}, {"RControl", key_rcontrol},
      {"LShift", key_lshift}, {"RShift", key_rshift}};
  if (auto it = named.find(k); it != named.end()) return it->second;
  if (k.size() == 1 && ((k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9'))) return k[0];
  return -1;
}

// Runs passes until the loop has taken every queued event, then one pass more, so a
// click the event left pending has reached the state's frame.
void drain() {
  int guard = 100000;
  while (!gended && headless_queue_size() > 0 && --guard > 0) main_loop_pass();
  if (!gended) main_loop_pass();
}

bool compare(const std::string& got, const std::string& op, const std::string& want, bool text) {
  if (op == "~") return got.find(want) != std::string::npos;
  if (text) {
    if (op == "=") return got == want;
    if (op == "!=") return got != want;
    return false;
  }
  const long a = strtol(got.c_str(), nullptr, 10);
  const long b = strtol(want.c_str(), nullptr, 10);
  if (op == "=") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b;
  return false;
}

void cmd_expect(const std::vector<word_type>& w) {
  if (w.size() < 4) return fail("expect LVALUE OP VALUE");
  lvalue_type lv;
  std::string err;
  if (!resolve_lvalue(w[1].text, lv, err)) return fail(err);
  std::string want;
  bool text = false;
  if (!value_of(w, 3, want, text)) return;
  const std::string got = lvalue_text(lv);
  text = text || lvalue_is_text(lv);
  if (!compare(got, w[2].text, want, text)) {
    const std::string q = text ? "\"" : "";
    fail("expected " + w[1].text + " " + w[2].text + " " + q + want + q + " got " + q + got + q);
  }
}

void cmd_expect_file(const std::vector<word_type>& w) {
  if (w.size() < 3) return fail("expect_file PATH exists|missing|same PATH2|lines N|line N TEXT");
  const std::string path = expand_path(w[1].text);
  const std::string& what = w[2].text;
  if (what == "exists") {
    if (!fs::exists(path)) fail("expected " + path + " to exist");
    return;
  }
  if (what == "missing") {
    if (fs::exists(path)) fail("expected " + path + " to be missing");
    return;
  }
  if (what == "same" && w.size() > 3) {
    const std::string other = expand_path(w[3].text);
    std::string a, b;
    if (!read_file(path, a, 64 << 20) || !read_file(other, b, 64 << 20))
      return fail("can't read " + path + " or " + other);
    if (a != b) fail("expected " + path + " to hold the same bytes as " + other);
    return;
  }
  std::vector<std::string> lines;
  if (!read_lines(path, lines)) return fail("can't read " + path);
  if (what == "lines" && w.size() > 3) {
    const size_t n = strtoul(w[3].text.c_str(), nullptr, 10);
    if (lines.size() != n)
      fail("expected " + path + " to have " + std::to_string(n) + " lines, got " +
           std::to_string(lines.size()));
  } else if (what == "line" && w.size() > 4) {
    const size_t n = strtoul(w[3].text.c_str(), nullptr, 10);
    const std::string got = n >= 1 && n <= lines.size() ? lines[n - 1] : "";
    if (got != w[4].text)
      fail("expected line " + std::to_string(n) + " of " + path + " = \"" + w[4].text +
           "\" got \"" + got + "\"");
  } else {
    fail("expect_file PATH exists|missing|same PATH2|lines N|line N TEXT");
  }
}

// A picture with something to see in every piece: soft diagonal bands of colour and a
// few rings, so neighbouring pieces differ and a shot shows where each one went.
pixmap_type synthetic_picture() {
  pixmap_type pm;
  pm.w = 640;
  pm.h = 480;
  pm.rgba.resize(static_cast<size_t>(pm.w) * pm.h * 4);
  for (int y = 0; y < pm.h; ++y)
    for (int x = 0; x < pm.w; ++x) {
      uint8_t* p = &pm.rgba[(static_cast<size_t>(y) * pm.w + x) * 4];
      const double ring = std::sin(std::hypot(x - 320.0, y - 240.0) / 18.0);
      p[0] = static_cast<uint8_t>(60 + 180 * x / pm.w);
      p[1] = static_cast<uint8_t>(60 + 150 * y / pm.h);
      p[2] = static_cast<uint8_t>(140 + 100 * ring);
      p[3] = 255;
    }
  return pm;
}

void cmd_jigsaw(const std::vector<word_type>& w) {
  if (w.size() < 4) return fail("jigsaw NAME ROWS COLS");
  if (R.started) return fail("jigsaw comes before start");
  make_library();
  cut_options opt;
  opt.rows = atoi(w[2].text.c_str());
  opt.cols = atoi(w[3].text.c_str());
  std::string err;
  if (!cut_jigsaw(synthetic_picture(), R.data_dir + "jigsaws/" + w[1].text, opt, err))
    fail("can't cut " + w[1].text + ": " + err);
}

// photo PATH W H: a W x H PNG of the synthetic picture's pattern, for dropping.
void cmd_photo(const std::vector<word_type>& w) {
  if (w.size() < 4) return fail("photo PATH W H");
  const std::string path = expand_path(w[1].text);
  const pixmap_type pattern = synthetic_picture();
  const pixmap_type pm =
      pixmap_resize(pattern, atoi(w[2].text.c_str()), atoi(w[3].text.c_str()));
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (!png_save(pm, path, 1)) fail("can't write " + path);
}

// drop PATH: the file dropped onto the window.
void cmd_drop(const std::vector<word_type>& w) {
  if (w.size() < 2) return fail("drop PATH");
  start_game();
  if (gended) return;
  headless_push_drop(expand_path(w[1].text));
  drain();
}

void cmd_write(const std::vector<word_type>& w) {
  if (w.size() < 2) return fail("write PATH [LINE...]");
  const std::string path = expand_path(w[1].text);
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::vector<std::string> lines;
  for (size_t i = 2; i < w.size(); ++i) lines.push_back(w[i].text);
  unshare(path);
  if (!write_lines(path, lines)) fail("can't write " + path);
}

// copy FROM TO: a file copied (missing folders are made), to compare with later.
void cmd_copy(const std::vector<word_type>& w) {
  if (w.size() < 3) return fail("copy FROM TO");
  const std::string to = expand_path(w[2].text);
  std::error_code ec;
  fs::create_directories(fs::path(to).parent_path(), ec);
  unshare(to);
  fs::copy_file(expand_path(w[1].text), to, fs::copy_options::overwrite_existing, ec);
  if (ec) fail("can't copy " + w[1].text + ": " + ec.message());
}

// touch PATH SECONDS: the file's modification time set to SECONDS since 1970 (UTC), so
// that what the game shows of it is known in advance.
void cmd_touch(const std::vector<word_type>& w) {
  if (w.size() < 3) return fail("touch PATH SECONDS");
  const std::string path = expand_path(w[1].text);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(atoll(w[2].text.c_str()));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // A file linked with the build's data would take the build's copy along.
  std::error_code ec;
  if (fs::hard_link_count(path, ec) > 1) return fail("touch " + path + ": shared with the build");
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) fail("can't set the time of " + path);
}

// zone TZ: the time zone the game converts its times in, as the TZ variable names it.
void cmd_zone(const std::vector<word_type>& w) {
  if (w.size() < 2) return fail("zone TZ");
  setenv("TZ", w[1].text.c_str(), 1);
  tzset();
}

void cmd_shot(const std::vector<word_type>& w) {
  if (w.size() < 2) return fail("shot PATH");
  start_game();
  const std::string path = expand_path(w[1].text);
  std::error_code ec;
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
  const pixmap_type pm = grab_pixmap(0, 0, display_width(), display_height());
  unshare(path);
  if (!png_save(pm, path, 5)) fail("can't write " + path);
}

void cmd_call(const std::vector<word_type>& w) {
  if (w.size() < 2) return fail("call NAME [ARG...]");
  auto it = operations().find(w[1].text);
  if (it == operations().end()) return fail("no operation called " + w[1].text);
  start_game();
  if (gended) return;
  std::vector<std::string> args;
  for (size_t i = 2; i < w.size();) {
    std::string v;
    bool text = false;
    if (!value_of(w, i, v, text, &i)) return;
    // A path argument names the scenario's own places as the file verbs do.
    args.push_back(text ? expand_path(v) : v);
  }
  gscript_result = it->second(args);
}

void cmd_events(const std::vector<word_type>& w) {
  const std::string& c = w[0].text;
  start_game();
  if (gended) return;
  if (c == "wheel") {
    // wheel N: the wheel turned N notches, away from the player when positive.
    std::string n;
    bool text = false;
    if (w.size() < 2 || !value_of(w, 1, n, text)) return fail("wheel N");
    headless_push_wheel(atoi(n.c_str()));
  } else if (c == "key" || c == "press" || c == "release") {
    if (w.size() < 2) return fail(c + " K");
    const int code = key_code_of(w[1].text);
    if (code < 0) return fail("unknown key " + w[1].text);
    if (c != "release") headless_push({ev_kind::key_down, code, 0});
    if (c != "press") headless_push({ev_kind::key_up, code, 0});
  } else {
    std::string xs, ys;
    bool text = false;
    size_t yi = 2;
    if (!value_of(w, 1, xs, text, &yi) || !value_of(w, yi, ys, text)) return;
    headless_push_motion(atoi(xs.c_str()), atoi(ys.c_str()));
    if (c == "click") headless_push({ev_kind::mouse_down, 0, 1});
    if (c == "rclick") headless_push({ev_kind::mouse_down, 0, 2});
    // mdown X Y [B], mup X Y [B]: button B (3, the middle one, unless given) pressed or
    // released there and held meanwhile.
    if (c == "mdown" || c == "mup") {
      std::string bs = "3";
      if (yi + 1 < w.size() && !value_of(w, yi + 1, bs, text)) return;
      headless_push({c == "mdown" ? ev_kind::mouse_down : ev_kind::mouse_up, 0, atoi(bs.c_str())});
    }
  }
  drain();
}

void cmd_set(const std::vector<word_type>& w) {
  if (w.size() < 4 || w[2].text != "=") return fail("set LVALUE = VALUE");
  start_game();
  lvalue_type lv;
  std::string err;
  if (!resolve_lvalue(w[1].text, lv, err)) return fail(err);
  if (lv.computed) return fail(w[1].text + " can't be set");
  std::string v;
  bool text = false;
  if (!value_of(w, 3, v, text)) return;
  if (lv.s) *lv.s = v;
  if (lv.state && !state_from_name(v, *lv.state)) return fail("no screen is called " + v);
  if (lv.i) *lv.i = atoi(v.c_str());
  if (lv.f) *lv.f = static_cast<float>(atof(v.c_str()));
}

void run_line(const std::vector<word_type>& w) {
  const std::string& c = w[0].text;
  const bool needs_game = !(c == "library" || c == "jigsaw" || c == "write" || c == "photo" || c == "home" || c == "language" ||
                            c == "seed" || c == "expect" || c == "expect_file" || c == "copy" ||
                            c == "restart" || c == "touch" || c == "zone");
  if (needs_game && R.started && gended) return;  // the program has ended
  if (c == "library") {
    make_library();
  } else if (c == "jigsaw") {
    cmd_jigsaw(w);
  } else if (c == "write") {
    cmd_write(w);
  } else if (c == "photo") {
    cmd_photo(w);
  } else if (c == "drop") {
    cmd_drop(w);
  } else if (c == "busy_escape") {
    // busy_escape [N]: Escape pressed while the game is busy (a dropped photo decoding
    // or being cut), seen by its N-th look for it from now (1 when N is not given).
    start_game();
    headless_busy_escape(w.size() > 1 ? atoi(w[1].text.c_str()) : 1);
  } else if (c == "home") {
    if (R.started) return fail("home comes before start");
    if (w.size() < 2) return fail("home PATH");
    R.home = w[1].text;
  } else if (c == "seed") {
    if (R.started) return fail("seed comes before start");
    if (w.size() < 2) return fail("seed N");
    R.seed = atol(w[1].text.c_str());
  } else if (c == "language") {
    // language LANG: the game is played in LANG, as a player's LANGUAGE would ask.
    if (R.started) return fail("language comes before start");
    if (w.size() < 2) return fail("language LANG");
    R.language = w[1].text == "en" ? "" : w[1].text;
    setenv("LANGUAGE", w[1].text.c_str(), 1);
  } else if (c == "expect_language") {
    // expect_language: the game speaks the language asked for; a catalogue missing from
    // the data folder would quietly leave it English and the rest of the scenario
    // proving nothing.
    start_game();
    if (glanguage != R.language)
      fail("expected the language \"" + R.language + "\" got \"" + glanguage + "\"");
  } else if (c == "start") {
    start_game();
  } else if (c == "restart") {
    cmd_restart();
  } else if (c == "copy") {
    cmd_copy(w);
  } else if (c == "quit") {
    // A termination request: the window's close button, SIGTERM, a logout.
    start_game();
    headless_push({ev_kind::quit, 0, 0});
    drain();
  } else if (c == "pass") {
    start_game();
    const int n = w.size() > 1 ? atoi(w[1].text.c_str()) : 1;
    for (int i = 0; i < n && !gended; ++i) main_loop_pass();
  } else if (c == "wait") {
    start_game();
    const int until = millisecs() + (w.size() > 1 ? atoi(w[1].text.c_str()) : 0);
    while (!gended && millisecs() < until) main_loop_pass();
  } else if (c == "key" || c == "press" || c == "release" || c == "click" || c == "rclick" ||
             c == "mouse" || c == "mdown" || c == "mup" || c == "wheel") {
    cmd_events(w);
  } else if (c == "focus") {
    // focus lost|gained: the window given up for another, or chosen again.
    if (w.size() < 2 || (w[1].text != "lost" && w[1].text != "gained"))
      return fail("focus lost|gained");
    start_game();
    headless_push_focus(w[1].text == "gained");
    drain();
  } else if (c == "set") {
    cmd_set(w);
  } else if (c == "call") {
    cmd_call(w);
  } else if (c == "expect") {
    cmd_expect(w);
  } else if (c == "expect_file") {
    cmd_expect_file(w);
  } else if (c == "shot") {
    cmd_shot(w);
  } else if (c == "touch") {
    cmd_touch(w);
  } else if (c == "zone") {
    cmd_zone(w);
  } else {
    fail("unknown command " + c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--language") {
    R.language = std::string(argv[2]) == "en" ? "" : argv[2];
    setenv("LANGUAGE", argv[2], 1);
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: quarvel-script [--language LANG] FILE.qvs\n");
    return 2;
  }
  R.file = argv[1];
  std::ifstream in(R.file);
  if (!in) {
    fprintf(stderr, "quarvel-script: can't open %s\n", R.file.c_str());
    return 2;
  }
  char tmpl[] = "/tmp/quarvel-script-XXXXXX";
  if (!mkdtemp(tmpl)) {
    fprintf(stderr, "quarvel-script: can't make a temporary folder\n");
    return 2;
  }
  R.temp_root = tmpl;
  R.home = R.temp_root + "/home";
  std::string text;
  while (std::getline(in, text)) {
    ++R.line;
    const std::vector<word_type> words = split_words(text);
    if (!words.empty()) run_line(words);
  }
  if (R.started) platform_quit();
  if (!getenv("QV_KEEP_TEMP")) {
    std::error_code ec;
    fs::remove_all(R.temp_root, ec);
  }
  return R.failures == 0 ? 0 : 1;
}
