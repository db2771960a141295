// Saving the jigsaw on the table with its thumbnail, and resuming a saved jigsaw from
// the saved browser or as the one saved last.
#include <map>
#include <vector>

#include "boxes/boxes.h"
#include "core/core.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "core/tr.h"

namespace qv {

namespace {

// Seven lines a piece and five after them, each a number of a few digits: anything
// much larger is not a saved jigsaw.
constexpr size_t max_saved_bytes = (7 * max_pieces + 5) * 32;
// Pieces lie on the table or a little beyond it after a switch to the small size;
// far beyond, positions could overflow the hit and snap arithmetic.
constexpr int max_coordinate = 100000;
// Group numbers only grow, one per join; a counter near the int limit would overflow
// on the next join.
constexpr int max_group = 1000000000;

struct saved_piece_type {
  int x = 0, y = 0, a = 0, visible = 0, gp = 0, z = 0, box = 0;
};

// A saved jigsaw as read and checked, before any of it reaches the table.
struct saved_type {
  std::vector<saved_piece_type> pieces;  // index 0 unused
  int red = 0, green = 0, blue = 0;
  int full_screen = 0;
  int gp_curr = 0;
};

// 1 when the last save wrote both its files: S says so only then.
int gsaved_both = 0;

std::string saved_path(const std::string& name) { return gsave_dir + name + ".txt"; }

// A whole decimal number and nothing else. A saved file is only ever written by the
// game, so anything looser is damage.
bool is_number(const std::string& s) {
  size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (i == s.size() || s.size() > 11) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Reads and checks the saved file at path for a jigsaw of tot pieces. Reports what is
// wrong and returns 0; nothing on the table is touched either way.
int read_saved(const std::string& path, int tot, saved_type& s) {
  std::vector<std::string> lines;
  if (!read_lines(path, lines, max_saved_bytes)) {
    error_exit(text_f(_("Unable to access %s"), path.c_str()));
    return 0;
  }
  auto refuse = [&](const std::string& why) {
    error_exit(text_f(_("can't use %s: %s"), path.c_str(), why.c_str()));
    return 0;
  };
  const size_t want = 7 * static_cast<size_t>(tot) + 5;
  if (lines.size() != want)
    return refuse(std::to_string(lines.size()) + " lines where a jigsaw of " + std::to_string(tot) +
                  " pieces has " + std::to_string(want));
  for (size_t i = 0; i < lines.size(); ++i)
    if (!is_number(lines[i])) return refuse("line " + std::to_string(i + 1) + " is not a number");

  auto at = [&](size_t i) { return line_int(lines[i]); };
  auto line_of = [](int k, int field) { return std::to_string(7 * (k - 1) + field); };
  s.pieces.assign(tot + 1, saved_piece_type{});
  std::vector<int> drawn(tot + 1, 0);
  int top_group = 0;
  for (int k = 1; k <= tot; ++k) {
    saved_piece_type& p = s.pieces[k];
    const size_t base = 7 * static_cast<size_t>(k - 1);
    p.x = at(base);
    p.y = at(base + 1);
    p.a = at(base + 2);
    p.visible = at(base + 3);
    p.gp = at(base + 4);
    p.z = at(base + 5);
    p.box = at(base + 6);
    if (p.x < -max_coordinate || p.x > max_coordinate || p.y < -max_coordinate ||
        p.y > max_coordinate)
      return refuse("piece " + std::to_string(k) + " lies far off the table");
    if (p.a < 0 || p.a > 3) return refuse("line " + line_of(k, 3) + ": a turn is 0 to 3");
    if (p.visible != 0 && p.visible != 1) return refuse("line " + line_of(k, 4) + ": shown is 0 or 1");
    if (p.gp < 0) return refuse("line " + line_of(k, 5) + ": a group number is not negative");
    if (p.z < 1 || p.z > tot || drawn[p.z]++ > 0)
      return refuse("line " + line_of(k, 6) + ": the drawing order is not each piece once");
    if (p.box < 0 || p.box > 5) return refuse("line " + line_of(k, 7) + ": a box is 0 to 5");
    if (p.gp > top_group) top_group = p.gp;
  }
  const size_t end = 7 * static_cast<size_t>(tot);
  s.red = at(end);
  s.green = at(end + 1);
  s.blue = at(end + 2);
  s.full_screen = at(end + 3);
  s.gp_curr = at(end + 4);
  for (int c : {s.red, s.green, s.blue})
    if (c < 0 || c > 255) return refuse("a colour is 0 to 255");
  if (s.full_screen != 0 && s.full_screen != 1)
    return refuse("line " + std::to_string(end + 4) + ": the size is 0 or 1");
  if (s.gp_curr < 0 || s.gp_curr > max_group || top_group > max_group)
    return refuse("line " + std::to_string(end + 5) + ": the group counter " +
                  std::to_string(s.gp_curr) + " is out of range");
  // A finished jigsaw solved in one step is all group 1 with the counter at 0, and
  // saves from before the writer raised it hold just that: the counter is raised to
  // the highest group, as the writer now records it.
  if (s.gp_curr < top_group) s.gp_curr = top_group;
  // A group of one piece is a loose piece numbered by a damaged or hand-made save: the
  // table never makes one (a one-piece jigsaw's solved group aside), and read as loose
  // it plays as it looks, where refusing would cost the player the whole save.
  if (tot > 1) {
    std::map<int, int> members;
    for (int k = 1; k <= tot; ++k)
      if (s.pieces[k].gp != 0) ++members[s.pieces[k].gp];
    for (int k = 1; k <= tot; ++k)
      if (s.pieces[k].gp != 0 && members[s.pieces[k].gp] == 1) s.pieces[k].gp = 0;
  }
  return 1;
}

// The group numbers of a saved file's lines, one a piece: false when the lines are not
// the shape save writes (seven a piece, then five) or a group number is not one.
bool saved_groups(const std::vector<std::string>& lines, std::vector<int>& groups) {
  groups.clear();
  if (lines.size() < 7 + 5 || (lines.size() - 5) % 7 != 0) return false;
  const size_t tot = (lines.size() - 5) / 7;
  if (tot > max_pieces) return false;
  for (size_t k = 0; k < tot; ++k) {
    const std::string& gp = lines[7 * k + 4];
    if (!is_number(gp) || line_int(gp) < 0) return false;
    groups.push_back(line_int(gp));
  }
  return true;
}

}  // namespace

void saved_facts(const std::string& name, long long& when, int& done) {
  when = -1;
  done = -1;
  std::string bytes;
  long long modified = 0;
  if (!plain_name(name) || !read_file_dated(saved_path(name), bytes, max_saved_bytes, modified))
    return;
  when = modified;
  std::vector<int> groups;
  if (saved_groups(bytes_lines(bytes), groups)) done = share_joined(groups);
}

namespace {

// Lays a checked save onto the jigsaw that load_fixed has just read.
void apply_saved(const saved_type& s) {
  for (int k = 1; k <= gtot; ++k) {
    const saved_piece_type& q = s.pieces[k];
    piece_type& p = gpiece[k];
    p.x = q.x;
    p.y = q.y;
    p.a = q.a;
    p.visible = q.visible;
    p.gp = q.gp;
    gz[k] = q.z;
    p.box = q.box;
    // The groups' switch was not saved; the last grouped piece tells how it stood.
    if (p.gp > 0) group_vis = p.visible;
  }
  gred = s.red;
  green = s.green;
  gblue = s.blue;
  if (s.full_screen != gfull_screen) change_size();
  gp_curr = s.gp_curr;
  boxes_init();
  ord_xy();
  // A group that holds a border piece counts as border all through, as joining made it.
  for (int k = 1; k <= gtot; ++k) {
    if (gpiece[k].edge != 1 || gpiece[k].gp <= 0) continue;
    for (int j = 1; j <= gtot; ++j)
      if (gpiece[j].gp == gpiece[k].gp) gpiece[j].edge = 1;
  }
}

// The piece count of library jigsaw `name` from its pieces.txt; 0, reported, when
// there is no such jigsaw to lay a save onto.
int library_count(const std::string& name, const std::string& save_path) {
  // Found where starting it finds it: the player's own jigsaws first.
  const std::string dir = jigsaw_dir(name);
  if (!is_dir(dir)) {
    error_exit(text_f(_("can't use %s: its jigsaw %s is no longer in the library"), save_path.c_str(),
                      name.c_str()));
    return 0;
  }
  std::vector<std::string> lines;
  if (!read_lines(dir + "/pieces.txt", lines)) {
    error_exit(text_f(_("can't find %s"), (dir + "/pieces.txt").c_str()));
    return 0;
  }
  const int tot = grid_pieces(line_int(lines.size() > 0 ? lines[0] : std::string()),
                              line_int(lines.size() > 1 ? lines[1] : std::string()));
  if (tot == 0) load_fixed(name);  // which refuses such a folder with its own report
  return tot;
}

// Everything a save writes, taken from the table on the game's thread: writing it
// needs nothing else, so it can be done where no frame waits for it.
struct save_job {
  std::string name, txt, png;
  std::vector<std::string> lines;
  pixmap_type picture;  // the thumbnail, or the table's frame still to be shrunk to it
  bool shrink = false;
  std::string working;  // working_on.txt, or "" when the save does not name itself there
  std::string times;    // the times file with this jigsaw's time in it
  std::string times_path;
};

save_job take_save(bool working) {
  save_job j;
  j.name = gname;
  j.txt = saved_path(gname);
  j.png = gsave_dir + gname + ".png";
  j.lines = saved_lines();
  // A finished jigsaw shows its own picture; otherwise the whole table as drawn, in
  // whichever size it is.
  if (!complete() || !pixmap_load(gjigsaw_dir + "/tn.png", j.picture)) {
    j.picture = grab_pixmap(0, 0, screen_w(), screen_h());
    j.shrink = true;
  }
  if (working) j.working = gsave_dir + "working_on.txt";
  j.times = times_for_save();
  j.times_path = times_file_path();
  // The saved browser lists the new or changed entry when it is next shown.
  gload_page = 0;
  return j;
}

struct save_written {
  bool both = false;  // the .txt and its thumbnail
  std::vector<std::string> failed;  // the files that could not be written, in order
};

// Saves are the player's own: nobody else on the machine need read or change them.
constexpr int save_file_mode = 0600;

// Writes the thumbnail and the .txt as one, then working_on.txt. The pair goes through
// the writer together, so a failure of either (a full disk) leaves the last save's pair
// as it was, never a new text beside an old picture; the .txt is renamed last, as it
// decides what is resumed. working_on.txt only after both, so it never names a jigsaw
// whose save is not on the disk.
save_written write_save(const save_job& j) {
  save_written w;
  std::string picture;
  if (!plain_name(j.name)) {
    w.failed.push_back(j.txt);
    return w;
  }
  if (!png_encode(j.shrink ? pixmap_resize(j.picture, 264, 198) : j.picture, 5, picture)) {
    w.failed.push_back(j.png);
    return w;
  }
  const std::string text = lines_bytes(j.lines);
  size_t failed = 0;
  if (!write_files({{j.png, picture, save_file_mode}, {j.txt, text, save_file_mode}}, &failed)) {
    w.failed.push_back(failed == 0 ? j.png : j.txt);
    return w;
  }
  w.both = true;
  if (!j.working.empty() && !write_lines(j.working, {j.name}, save_file_mode))
    w.failed.push_back(j.working);
  // After the save it goes with; a time not kept costs the player nothing they see on
  // the table, so its failure is not reported.
  write_file(j.times_path, j.times, save_file_mode);
  return w;
}

// A save on the game's thread: taken, written, and what it wrote noted. A save handed
// off before it is finished first, so saves reach the disk in the order made.
save_written save_now(bool working) {
  background_wait();
  const save_job j = take_save(working);
  save_written w = write_save(j);
  gsaved_both = w.both;
  if (w.both) {
    mark_saved_game(j.name);
    place_kept(j.lines);
  }
  return w;
}

}  // namespace

resume_result resume(const std::string& name) {
  background_wait();  // a save still being written is read whole
  const std::string path = saved_path(name);
  if (!plain_name(name)) {
    error_exit(text_f(_("can't use %s: not the name of a jigsaw"), path.c_str()));
    return resume_result::no_jigsaw;
  }
  const int tot = library_count(name, path);
  if (tot == 0) return resume_result::no_jigsaw;
  saved_type s;
  if (!read_saved(path, tot, s)) return resume_result::bad_save;
  if (!load_fixed(name)) return resume_result::no_jigsaw;
  // From here on the table belongs to the new jigsaw. reset after load_fixed, not
  // before: it gives the same result on the new grid, and a failed load keeps the
  // picture, swatch and border flags of the jigsaw that stayed on the table.
  gname = name;
  reset();
  if (gtot != tot) {
    // pieces.txt changed between the two reads: start the jigsaw afresh rather than
    // lay positions meant for another cut onto it.
    shuffle();
    for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
    error_exit(text_f(_("can't use %s: its jigsaw changed while it was loading"), path.c_str()));
    place_kept();
    return resume_result::resumed;
  }
  apply_saved(s);
  play_time_resumed();
  place_kept();
  return resume_result::resumed;
}

std::vector<int> saved_values() {
  std::vector<int> v;
  saved_values(v);
  return v;
}

void saved_values(std::vector<int>& v) {
  v.clear();
  v.reserve(7 * gtot + 5);
  int top_group = 0;
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    // The sixth value is the k-th entry of the drawing order, not a field of piece k.
    v.insert(v.end(), {p.x, p.y, p.a, p.visible, p.gp, gz[k], p.box});
    if (p.gp > top_group) top_group = p.gp;
  }
  // solve puts every piece in group 1 and leaves the counter at 0. A counter below a
  // group in use would make the next join merge unrelated pieces; the group's own
  // number is as good.
  const int counter = gp_curr < top_group ? top_group : gp_curr;
  v.insert(v.end(), {gred, green, gblue, gfull_screen, counter});
}

std::vector<std::string> saved_lines() {
  std::vector<std::string> lines;
  for (const int v : saved_values()) lines.push_back(std::to_string(v));
  return lines;
}

void apply_saved_values(const std::vector<int>& v) {
  saved_type s;
  s.pieces.assign(gtot + 1, saved_piece_type{});
  for (int k = 1; k <= gtot; ++k) {
    const int* f = &v[7 * static_cast<size_t>(k - 1)];
    s.pieces[k] = {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    // A group split again no longer holds the border piece that made its members
    // border pieces: each starts from its own place in the grid.
    gpiece[k].edge = (gpiece[k].n == 0 || gpiece[k].e == 0 || gpiece[k].w == 0 ||
                      gpiece[k].s == 0) ? 1 : 0;
  }
  const size_t end = 7 * static_cast<size_t>(gtot);
  s.red = v[end];
  s.green = v[end + 1];
  s.blue = v[end + 2];
  s.full_screen = v[end + 3];
  s.gp_curr = v[end + 4];
  apply_saved(s);
}

// The frame the thumbnail shows: the table with the picture on top, never presented.
void draw_thumbnail_frame() {
  display();
  if (gpic_visible == 1 && gpic_img) {
    set_color(255, 255, 255);
    set_alpha(1);
    set_blend(blend_mode::alpha);
    draw_image(gpic_img, gpic_x, gpic_y);
  }
}

int save_place(int quiet) {
  draw_thumbnail_frame();
  const save_written w = save_now(true);
  if (quiet == 0)
    for (const std::string& f : w.failed) error_exit(text_f(_("Unable to save to %s"), f.c_str()));
  // A quiet save says one thing at most, so it never holds the way out for more
  // than one key.
  if (quiet == 1 && !w.failed.empty())
    error_exit(text_f(_("Unable to save to %s"), w.failed.front().c_str()));
  return w.failed.empty() ? 1 : 0;
}

void save_place_later() {
  draw_thumbnail_frame();
  save_job j = take_save(true);
  // Kept and listed now; a write that fails makes the table count as changed again.
  mark_saved_game(j.name);
  place_kept(j.lines);
  background_run([j = std::move(j)] {
    const save_written w = write_save(j);
    return w.failed.empty() ? std::string() : w.failed.front();
  });
}

void save1() {
  save_place(0);
  if (!gsaved_both) return;
  if (gsave == 1) gmessage = _("jigsaw saved");
  magic();
}

int save() {
  const save_written w = save_now(false);
  if (w.failed.empty()) return 1;
  error_exit(text_f(_("Unable to save to %s"), w.failed.front().c_str()));
  return 0;
}

void load1() {
  load_display();
  if (gload_last == 0) {
    gmessage = _("I can't find any saved jigsaws to load");
    gstate = game_state::jigsaw;
    return;
  }
  if (gleft_click != 1) return;
  const std::string name = load_which();
  if (!name.empty()) {
    please_wait(_("please wait"));
    resume(name);
    // Back to the table whether it resumed or kept the jigsaw that was there.
    gstate = game_state::jigsaw;
    gleft_click = 0;
  } else if (try_arrow() == 1) {
    gleft_click = 0;
  }
}

void load_it() {
  saved_type s;
  if (!read_saved(saved_path(gname), gtot, s)) return;
  apply_saved(s);
  place_kept();
}

void fetch_working_on() {
  std::vector<std::string> lines;
  // Only a plain name of a library jigsaw counts; anything else is no saved jigsaw.
  const bool found = read_lines(gsave_dir + "working_on.txt", lines, max_prefs_bytes) &&
                     !lines.empty() && plain_name(lines[0]) &&
                     is_dir(jigsaw_dir(lines[0]));
  if (!found) {
    gmessage = _("I can't find any saved jigsaws to fetch");
    return;
  }
  please_wait(_("please wait"));
  if (resume(lines[0]) == resume_result::resumed) gstate = game_state::jigsaw;
  gleft_click = 0;
}

}  // namespace qv
