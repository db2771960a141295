// The paged thumbnail browsers: the library (choosing a jigsaw, marking jigsaws to
// kill) and the saved jigsaws. Both share one page machinery: a list built once, a
// grid of thumbnails loaded when first shown, four page arrows and a heading.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/core.h"
#include "cut/cut.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "core/tr.h"

namespace qv {

std::vector<tn3_type> gnew_list(1);
int gnew_last, gnew_last_page;
std::vector<tn3_type> gload_list(1);
int gload_last, gload_last_page;
image gcross;
int gnew_page = 0;
int gload_page = 0;

void restart_pages() {
  if (gnew_page > 0) gnew_page = 1;
  if (gload_page > 0) gload_page = 1;
}

namespace {

const char* const kelpo = "0000kelpo";

struct page_geometry {
  int cols, rows;  // cells on a page
  int x, y;        // top-left of the first cell
  int dx, dy;      // cell pitch, and the size of a cell's click box
  float scale;     // thumbnail drawing scale
};

// A thumbnail that would not load is tried once per list, not on every pass.
std::vector<char> gnew_failed, gload_failed;

// What tells one browser from the other; the paging, the grid, the drawing, the hits
// and the arrows are the same code for both.
struct browser {
  std::vector<tn3_type>& list;
  std::vector<char>& failed;   // 1 = that entry's thumbnail would not load
  int& page;                   // 0 = list not built yet: the next display builds it
  int& last;                   // entries in the list
  int& last_page;              // pages they fill, counted at every display
  void (*init)();              // builds the list, shown from page 1
  page_geometry window, full;  // the grid in each size
  std::string (*thumbnail_path)(const std::string& name);
  const char* heading;  // before "Page n of m", untranslated; "" for none
  bool badges;          // marks the entries that have a saved game
  // What the caption tells of an entry, its facts read from its files when not yet.
  std::string (*caption)(tn3_type& e);
};

// Between the name and each fact the caption tells.
const char* const caption_gap = " \u2014 ";

std::string library_caption(tn3_type& e) {
  if (!e.told) e.pieces = folder_piece_count(jigsaw_dir(e.qv));
  e.told = 1;
  if (e.pieces == 0) return e.qv;
  return e.qv + caption_gap + text_f(tr_n("%d piece", "%d pieces", static_cast<unsigned long>(e.pieces)), e.pieces);
}

std::string saved_caption(tn3_type& e) {
  if (!e.told) saved_facts(e.qv, e.saved_at, e.done);
  e.told = 1;
  std::string t = e.qv;
  const std::string when = e.saved_at >= 0 ? date_text(e.saved_at) : "";
  if (!when.empty()) t += caption_gap + text_f(_("saved %s"), when.c_str());
  if (e.done >= 0) t += caption_gap + text_f(_("%d%% done"), e.done);
  return t;
}

// The two browsers; the grids are the window's and the full screen's.
browser library{gnew_list, gnew_failed, gnew_page, gnew_last, gnew_last_page, new_init,
                {8, 7, 8, 66, 98, 74, 0.36f}, {10, 9, 23, 66, 98, 74, 0.36f},
                [](const std::string& name) { return jigsaw_dir(name) + "/tn.png"; },
                "", true, library_caption};
browser saves{gload_list, gload_failed, gload_page, gload_last, gload_last_page, load_init,
              {4, 3, 8, 66, 196, 149, 0.73f}, {5, 4, 23, 66, 196, 149, 0.73f},
              [](const std::string& name) { return gsave_dir + name + ".png"; },
              N_("Saved Jigsaws"), false, saved_caption};

const page_geometry& geometry(const browser& b) { return gfull_screen ? b.full : b.window; }

int per_page(const page_geometry& g) { return g.cols * g.rows; }

int page_count(int entries, const page_geometry& g) {
  return (entries + per_page(g) - 1) / per_page(g);
}

// The browser the arrows and the arrow keys work on; the help overlay shows the
// browser beneath it.
bool saved_browser() { return gstate == game_state::load1 || (gstate == game_state::help && gstate1 == game_state::load1); }

browser& shown() { return saved_browser() ? saves : library; }

}  // namespace

image load_thumbnail(const std::string& path) {
  pixmap_type pm;
  if (!pixmap_load(path, pm)) return nullptr;
  // A list holds its thumbnails while it lives, and a page may show 90 of them: one of
  // 8192 x 8192 would hold 256 MB, drawn far outside its cell. Fitted, a page stays
  // within 90 x 209 KB, and the game's own thumbnails pass untouched.
  if (pm.w > thumb_w || pm.h > thumb_h) {
    const double k =
        std::min(static_cast<double>(thumb_w) / pm.w, static_cast<double>(thumb_h) / pm.h);
    pm = pixmap_resize(pm, std::max(1, static_cast<int>(pm.w * k + 0.5)),
                       std::max(1, static_cast<int>(pm.h * k + 0.5)));
  }
  return image_from_pixmap(std::move(pm), IMG_PLAIN);
}

namespace {

// Walks page `page` of a list: from the page's first entry on, each entry that has a
// thumbnail fills the next cell along the row, then the next row, until the page is
// full or the list ends. An entry without a thumbnail takes no cell: it is neither
// drawn nor hit, so a click always lands on what the player sees. With `load` the
// thumbnails not tried yet are loaded on the way; `skip` entries take no cell either.
template <typename F>
void walk_page(browser& b, bool load, bool (*skip)(const tn3_type&), F f) {
  const int last = std::min(b.last, static_cast<int>(b.list.size()) - 1);
  const page_geometry& g = geometry(b);
  if (b.page < 1) return;
  b.failed.resize(b.list.size());
  int cell = 0;
  for (int i = per_page(g) * (b.page - 1) + 1; i <= last && cell < per_page(g); ++i) {
    tn3_type& e = b.list[i];
    if (!e.img && load && !b.failed[i]) {
      e.img = load_thumbnail(b.thumbnail_path(e.qv));
      if (!e.img) b.failed[i] = 1;
    }
    if (!e.img || (skip && skip(e))) continue;
    f(e, g.x + cell % g.cols * g.dx, g.y + cell / g.cols * g.dy);
    ++cell;
  }
}

// The entry whose click box holds the pointer; boxes share their edges, and the
// earlier entry wins an edge.
tn3_type* entry_at_pointer(browser& b) {
  int mx, my;
  mouse_position(mx, my);
  const page_geometry& g = geometry(b);
  tn3_type* hit = nullptr;
  walk_page(b, false, nullptr, [&](tn3_type& e, int x, int y) {
    if (!hit && x <= mx && mx <= x + g.dx && y <= my && my <= y + g.dy) hit = &e;
  });
  return hit;
}

// Text in the page heading's box made small: a blue rim, navy inside, cream letters
// with a shadow, in the small font; small_box_w wide.
int small_box_w(const std::string& t) { return text_width(t) + 8; }
// Draws it with its top-left corner at (x, top), h high; the text's line rests on the
// bottom rim whatever h is. The small font must be set.
void draw_small_box(const std::string& t, int x, int top, int h) {
  const int w = small_box_w(t);
  const int text_y = top + h - 1 - text_height(t);
  set_scale(1, 1);
  set_blend(blend_mode::alpha);
  set_alpha(1);
  set_color(64, 64, 255);
  draw_rect(x, top, w, h);
  set_color(0, 0, 128);
  draw_rect(x + 1, top + 1, w - 2, h - 2);
  set_color(0, 0, 0);
  draw_text(t, x + 5, text_y + 1);
  set_color(255, 255, 192);
  draw_text(t, x + 4, text_y);
  set_color(255, 255, 255);
}

// The library's mark of a jigsaw with a saved game, on the thumbnail's lower left
// corner, inside it so no cell moves.
void draw_saved_badge(int x, int y, int thumb_h) {
  const std::string word = "saved";
  const font before = get_font();
  set_font(gfont2);
  const int h = text_height(word) + 2;
  draw_small_box(word, x, y + thumb_h - h, h);
  set_font(before);
}

// The caption, centred across the foot of the screen: below the last row of cells in
// both sizes and both browsers, so it covers no thumbnail and moves none, and it stays
// in one place while the pointer goes from cell to cell. A full library page in the
// small size leaves 19 rows under its thumbnails; the box, two rows slimmer than the
// badge's, keeps the grid's own gap of 2 above it. A caption wider than the screen is
// shortened in its middle.
void draw_caption(const std::string& caption) {
  if (caption.empty()) return;
  const font before = get_font();
  set_font(gfont2);
  const std::string t = shorten_middle(caption, screen_w() - 16 - small_box_w(""));
  const int h = text_height(t);
  draw_small_box(t, (screen_w() - small_box_w(t)) / 2, screen_h() - h, h);
  set_font(before);
}

// Draws one browser's page; `cross` draws the kill marks.
void draw_page(browser& b, bool cross) {
  const page_geometry& g = geometry(b);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  walk_page(b, true, nullptr, [&](tn3_type& e, int x, int y) {
    e.x = x;
    e.y = y;
    set_scale(g.scale, g.scale);
    // An upright jigsaw's thumbnail is narrower than the cell's: it stands in the
    // middle of the cell, whose place and click box stay the cell's own.
    const int inset = std::max(0, static_cast<int>((cut_thumb_w - image_width(e.img)) * g.scale / 2));
    draw_image(e.img, x + inset, y);
    if (b.badges && e.saved)
      draw_saved_badge(x + inset, y, static_cast<int>(image_height(e.img) * g.scale));
    if (cross && e.marked) {
      set_scale(1, 1);
      draw_image(gcross, x, y);
    }
  });
  set_scale(1, 1);
}

void free_thumbnails(std::vector<tn3_type>& list) {
  for (tn3_type& e : list) free_image(e.img);
}

// Replaces a browser's list by the names given, in order, numbered from 1, and shows
// its first page.
void fill_list(browser& b, const std::vector<std::string>& names) {
  // A list is rebuilt after every save and kill; its old thumbnails would otherwise
  // pile up for as long as the game runs.
  free_thumbnails(b.list);
  b.list.assign(1, tn3_type{});
  for (const std::string& name : names) {
    tn3_type e;
    e.qv = name;
    e.n = static_cast<int>(b.list.size());
    b.list.push_back(e);
  }
  b.failed.assign(b.list.size(), 0);
  b.page = 1;
  b.last = static_cast<int>(names.size());
}

void change_page(int& page, int to) {
  if (to == page) return;
  page = to;
  please_wait(_("please wait"));
}

struct rgb {
  int r, g, b;
};
constexpr rgb cyan{224, 255, 255}, red{255, 0, 0};  // red: the kill screen

// Shows a browser's page on a screen of colour `c`, building its list first when it
// has none; `cross` draws the kill marks.
void display(browser& b, rgb c, bool cross, game_state state) {
  set_cls_color(c.r, c.g, c.b);
  cls();
  if (b.page == 0) {
    please_wait(_("please wait"));
    b.init();
    cls();
  }
  b.last_page = page_count(b.last, geometry(b));
  draw_page(b, cross);
  draw_arrows();
  page_heading(state);
  draw_caption(browse_label());
}

}  // namespace

void new_init() {
  std::vector<std::string> names;
  // The game's jigsaws and the player's own, in one list sorted alike; a name in both
  // is one jigsaw, the player's (jigsaw_dir finds that one first).
  for (const std::string& dir : {std::string(gnew + "jigsaws/"), player_library()}) {
    bool ok = false;
    for (const std::string& name : list_dir(dir, ok))
      // Only plain names become paths; the built-in jigsaw is added last, below. A
      // dot-name is a cut still being written (or one a crash left behind).
      if (name != kelpo && plain_name(name) && name[0] != '.' && is_dir(dir + name))
        names.push_back(name);
  }
  std::sort(names.begin(), names.end());  // byte order: "Zebra" before "apple"
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.push_back(kelpo);
  fill_list(library, names);
  for (size_t i = 1; i < gnew_list.size(); ++i) gnew_list[i].saved = has_saved_game(gnew_list[i].qv);
}

void load_init() {
  bool ok = false;
  bool kelpo_saved = false;
  std::vector<std::string> names;
  for (const std::string& file : list_dir(gsave_dir, ok)) {
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".png") != 0) continue;
    const std::string name = file.substr(0, file.size() - 4);
    if (name == kelpo)
      kelpo_saved = true;
    else if (plain_name(name))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (kelpo_saved) names.push_back(kelpo);
  fill_list(saves, names);
}

void new_display(game_state state) {
  const bool del = state == game_state::delete1;
  display(library, del ? red : cyan, del, state);
}

void load_display() { display(saves, cyan, false, game_state::load1); }

std::string new_which() {
  tn3_type* e = entry_at_pointer(library);
  if (!e) return "";
  // The built-in jigsaw, and any of the game's own named to look like it, is never
  // marked by a click. A player's jigsaw always can be, whatever its name: a photo
  // dropped by an older game may have kept its "0000".
  const bool games_own = e->qv.compare(0, 4, "0000") == 0 && !is_dir(player_library() + e->qv);
  if (gstate == game_state::delete1 && !games_own) e->marked = 1 - (e->marked != 0);
  return e->qv;
}

std::string load_which() {
  tn3_type* e = entry_at_pointer(saves);
  return e ? e->qv : "";
}

std::string browse_label() {
  if (gstate != game_state::new1 && gstate != game_state::load1) return "";
  browser& b = shown();
  tn3_type* e = entry_at_pointer(b);
  return e ? b.caption(*e) : "";
}

std::string date_text(long long seconds) {
  // TRANSLATORS: the months, shortened, in the dates of the saved jigsaws' captions.
  static const char* const months[] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"),
                                       N_("May"), N_("Jun"), N_("Jul"), N_("Aug"),
                                       N_("Sep"), N_("Oct"), N_("Nov"), N_("Dec")};
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The month by name and the year in full: "03/04" reads two ways, "3 Apr 2026" one.
  // The names are the game's own catalogue's, not the locale's, like every other word it
  // shows.
  if (!localtime_r(&t, &local) || local.tm_mon < 0 || local.tm_mon > 11) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%d %s %d %02d:%02d", local.tm_mday, _(months[local.tm_mon]),
                local.tm_year + 1900, local.tm_hour, local.tm_min);
  return text;
}

namespace {

// The four arrows' left edges for the current size: first, previous, next, last.
void arrow_xs(int xs[5]) {
  const int x0 = gfull_screen ? 23 : 9;
  const int x3 = x0 + (gfull_screen ? 806 : 610);
  xs[1] = x0;
  xs[2] = x0 + 87;
  xs[3] = x3;
  xs[4] = x3 + 87;
}

}  // namespace

void draw_arrows() {
  const browser& b = shown();
  int xs[5];
  arrow_xs(xs);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  set_scale(1, 1);
  for (int a = 1; a <= 4; ++a) {
    const bool back = a <= 2;
    if ((back && b.page >= 2) || (!back && b.page < b.last_page)) draw_image(garrow3[a], xs[a], 12);
  }
}

int try_arrow() {
  browser& b = shown();
  int& page = b.page;
  const int pages = b.last_page;
  int xs[5];
  arrow_xs(xs);
  int mx, my;
  mouse_position(mx, my);
  int hit = 0;
  for (int a = 1; a <= 4; ++a)
    if (xs[a] <= mx && mx <= xs[a] + 84 && 12 <= my && my <= 52) hit = a;
  if (hit == 0) return 0;
  // A list not built yet keeps page 0, so the next display still builds it.
  if (page >= 1) {
    if (hit == 1) page = 1;
    if (hit == 2 && page > 1) --page;
    if (hit == 3 && page < pages) ++page;
    if (hit == 4) page = std::max(pages, 1);
  }
  // Even a click on a hidden arrow is taken, so it never reaches the table.
  please_wait(_("please wait"));
  return 1;
}

std::string heading_text(game_state state) {
  const browser& b = state == game_state::load1 ? saves : library;
  // The library's heading is the page count alone; a named browser's name stands
  // clear of it by four spaces.
  std::string t = *b.heading ? std::string(_(b.heading)) + "    " : std::string();
  t += text_f(_("Page %d of %d"), b.page, b.last_page);
  const int k = state == game_state::delete1 ? marked_count() : 0;
  if (k > 0)
    t += text_f(tr_n("   Press K to Kill %d jigsaw", "   Press K to Kill %d jigsaws",
                     static_cast<unsigned long>(k)),
                k);
  return t;
}

void page_heading(game_state state) { message(heading_text(state), 30, 1.0f); }

void left1() {
  int* page = gstate == game_state::load1 ? &gload_page
              : (gstate == game_state::new1 || gstate == game_state::delete1) ? &gnew_page
                                                           : nullptr;
  if (page && *page >= 2) change_page(*page, *page - 1);
}

void right1() {
  const bool saved = gstate == game_state::load1;
  if (!saved && gstate != game_state::new1 && gstate != game_state::delete1) return;
  browser& b = saved ? saves : library;
  // Page 0 is a list not built yet; the next display builds it on page 1.
  if (b.page >= 1 && b.page < b.last_page) change_page(b.page, b.page + 1);
}

void mark_saved_game(const std::string& name) {
  for (size_t i = 1; i < gnew_list.size(); ++i)
    if (gnew_list[i].qv == name) gnew_list[i].saved = 1;
}

int marked_count() {
  int k = 0;
  for (size_t i = 1; i < gnew_list.size(); ++i) k += gnew_list[i].marked != 0;
  return k;
}

void mark_all(int v) {
  // The built-in jigsaw is the one the game falls back on after a kill.
  walk_page(library, false, [](const tn3_type& e) { return e.qv == kelpo; },
            [v](tn3_type& e, int, int) { e.marked = v; });
}

void library_reset() {
  // The thumbnails went with the platform that made them; they are dropped, not freed.
  for (browser* b : {&library, &saves}) {
    b->list.assign(1, tn3_type{});
    b->failed.clear();
    b->last = b->last_page = 0;
    b->page = 0;
  }
  gcross = nullptr;
  keep_place_reset();
  photos_reset();
  undo_reset();
  play_time_reset();
}

}  // namespace qv
