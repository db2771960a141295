// The game's globals by name, for `set` and `expect`.
#include <array>
#include <cstdlib>

#include "boxes/boxes.h"
#include "platform/headless.h"
#include "ui/ui.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "script.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

// The value of the last operation, which scenarios read as `result` through int_globals; it starts
// at 0 before any operation runs.
int gscript_result = 0;
std::string gscript_result_text;

namespace {

// One name taken apart by split. For example, "gbox_pce[2][5].x" gives name "gbox_pce", index {2,
// 5} and field "x". The index and field stay empty when the text has none.
struct name_parts {
  std::string name;
  std::vector<int> index;
  std::string field;
};

// Reads a leading run of letters, digits and underscores as the name, then any number of [n]
// indices, then an optional .field. It fails on a missing ], an empty or non-numeric index, an
// empty name, or leftover text such as "gz[1]x".
bool split(const std::string& text, name_parts& p, std::string& err) {
  size_t i = 0;
  while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
  p.name = text.substr(0, i);
  while (i < text.size() && text[i] == '[') {
    const size_t close = text.find(']', i);
    if (close == std::string::npos) {
      err = "missing ] in " + text;
      return false;
    }
    // The index text must be entirely consumed by strtol. "-1" passes here and is turned away
    // later by in_range, while "1a" or "" fails at once.
    const std::string num = text.substr(i + 1, close - i - 1);
    char* end = nullptr;
    const long v = strtol(num.c_str(), &end, 10);
    if (num.empty() || *end) {
      err = "bad index in " + text;
      return false;
    }
    p.index.push_back(static_cast<int>(v));
    i = close + 1;
  }
  // The field is everything after the first dot, unchecked. Whether it names anything is decided
  // by the lookups in resolve_lvalue.
  if (i < text.size() && text[i] == '.') {
    p.field = text.substr(i + 1);
    i = text.size();
  }
  if (p.name.empty() || i != text.size()) {
    err = "can't read the name " + text;
    return false;
  }
  return true;
}

// Requires exactly dims indices, each within [0, sizes[d]). The sizes vector must hold at least
// dims entries.
bool in_range(const name_parts& p, size_t dims, const std::vector<int>& sizes, std::string& err) {
  if (p.index.size() != dims) {
    err = p.name + " takes " + std::to_string(dims) + " index(es)";
    return false;
  }
  for (size_t d = 0; d < dims; ++d)
    if (p.index[d] < 0 || p.index[d] >= sizes[d]) {
      err = p.name + ": index " + std::to_string(p.index[d]) + " out of range";
      return false;
    }
  return true;
}

// Maps a field name to a member pointer of piece_type. An unknown or empty field gives nullptr,
// which resolve_lvalue reports as "no such value".
int* piece_field(piece_type& p, const std::string& f) {
  static const std::map<std::string, int piece_type::*> fields = {
      {"x0", &piece_type::x0}, {"y0", &piece_type::y0}, {"x", &piece_type::x},
      {"y", &piece_type::y},   {"a", &piece_type::a},   {"n", &piece_type::n},
      {"e", &piece_type::e},   {"w", &piece_type::w},   {"s", &piece_type::s},
      {"gp", &piece_type::gp}, {"edge", &piece_type::edge}, {"visible", &piece_type::visible},
      {"box", &piece_type::box}, {"wd", &piece_type::wd}, {"ht", &piece_type::ht},
      {"r", &piece_type::r},   {"g", &piece_type::g},   {"b", &piece_type::b}};
  auto it = fields.find(f);
  return it == fields.end() ? nullptr : &(p.*(it->second));
}

// Only n, x and y are reachable. Any other field gives nullptr.
int* pce_field(pce_type& p, const std::string& f) {
  if (f == "n") return &p.n;
  if (f == "x") return &p.x;
  if (f == "y") return &p.y;
  return nullptr;
}

// Built once on the first call. The scenario name is the variable's own name, except "result",
// which reaches gscript_result.
const std::map<std::string, int*>& int_globals() {
  static const std::map<std::string, int*> m = {
      {"gtot", &gtot}, {"gnr", &gnr}, {"gnc", &gnc}, {"gp_curr", &gp_curr},
      {"gmov", &gmov}, {"gmdx", &gmdx}, {"gmdy", &gmdy}, {"g_mx", &g_mx}, {"g_my", &g_my},
      {"gleft_click", &gleft_click}, {"gright_click", &gright_click}, {"glim", &glim},
      {"gbox", &gbox}, {"gord_pce_n", &gord_pce_n}, {"gord_k", &gord_k},
      {"group_vis", &group_vis}, {"gorphan_vis", &gorphan_vis},
      {"gpic_w", &gpic_w}, {"gpic_h", &gpic_h}, {"gpic_x", &gpic_x}, {"gpic_y", &gpic_y},
      {"gpic_visible", &gpic_visible}, {"gpic_carrying", &gpic_carrying},
      {"gpic_dx", &gpic_dx}, {"gpic_dy", &gpic_dy},
      {"gswatch_x", &gswatch_x}, {"gswatch_y", &gswatch_y}, {"gswatch_visible", &gswatch_visible},
      {"gred", &gred}, {"green", &green}, {"gblue", &gblue},
      {"ganim_state", &ganim_state}, {"ganim_k", &ganim_k}, {"ganim_delay", &ganim_delay},
      {"ganim_ms", &ganim_ms}, {"ganim_int", &ganim_int}, {"gfinale", &gfinale},
      {"gunrotate_state", &gunrotate_state}, {"gunrotate_i", &gunrotate_i},
      {"glens", &glens}, {"glens_power", &glens_power}, {"glens_held", &glens_held},
      {"gcontrol", &gcontrol}, {"gshift", &gshift}, {"gmx", &gmx}, {"gmy", &gmy}, {"gstart", &gstart},
      {"gstart_message", &gstart_message}, {"gmouse_visible", &gmouse_visible},
      {"g777", &g777}, {"gfull_screen", &gfull_screen}, {"gwindow", &gwindow},
      {"gfull_screen0", &gfull_screen0}, {"gwindow0", &gwindow0},
      {"refresh_rate", &refresh_rate}, {"gnew_page", &gnew_page}, {"gload_page", &gload_page},
      {"ghelp_popup", &ghelp_popup}, {"gsound", &gsound}, {"gmusic_chn", &gmusic_chn},
      {"gauto_help", &gauto_help}, {"gsave", &gsave}, {"gbgd_save", &gbgd_save},
      {"gredk", &gredk}, {"greenk", &greenk}, {"gbluek", &gbluek},
      {"gauto_helpk", &gauto_helpk}, {"gfull_screenk", &gfull_screenk},
      {"gsoundk", &gsoundk}, {"gwindowk", &gwindowk}, {"ghelp_popupk", &ghelp_popupk},
      {"gjx", &gjx}, {"gjy", &gjy}, {"gnew_last", &gnew_last},
      {"gnew_last_page", &gnew_last_page}, {"gload_last", &gload_last},
      {"gload_last_page", &gload_last_page}, {"gphoto_size", &gphoto_size},
      {"gshow_time", &gshow_time},
      {"result", &gscript_result}};
  return m;
}

// Here "last_error" is the scenario name for glast_error, so the two names differ.
const std::map<std::string, std::string*>& string_globals() {
  static const std::map<std::string, std::string*> m = {
      {"gpop", &gpop},
      {"gmessage", &gmessage}, {"gname", &gname}, {"gjigsaw_dir", &gjigsaw_dir},
      {"gsave_dir", &gsave_dir}, {"gdata", &gdata}, {"gnew", &gnew}, {"gver", &gver}, {"glanguage", &glanguage},
      {"gmac_home", &gmac_home}, {"last_error", &glast_error},
      {"result_text", &gscript_result_text}};
  return m;
}

// 1 when the middle of every group (the box round its pieces' centres) and every single
// piece lies on the table of the size in use: nothing is out of the player's reach.
int table_in_reach() {
  // Each group gets one bounding box of its pieces' positions. A piece outside any group is keyed
  // by its negated number, so it gets a box of its own that cannot clash with a positive group
  // number.
  std::map<int, std::array<int, 4>> box;  // group: x1, y1, x2, y2
  for (int k = 1; k <= gtot; ++k) {
    const piece_type& p = gpiece[k];
    // A piece with gp 3 joins group 3's box. A lone piece 7 is keyed -7.
    const int key = p.gp > 0 ? p.gp : -k;
    auto [it, fresh] = box.try_emplace(key, std::array<int, 4>{p.x, p.y, p.x, p.y});
    auto& b = it->second;
    // A new key was already seeded with the piece's own point, so only later pieces widen the box.
    // For example, x values 10 and 30 give the box 10..30 and a centre of 20.
    if (fresh) continue;
    b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
  }
  for (const auto& [key, b] : box) {
    // The sum is taken in long long so that two large int coordinates cannot overflow. Division
    // truncates toward zero, so a box from -1 to 0 has centre 0 and still counts as in reach.
    const long long cx = (static_cast<long long>(b[0]) + b[2]) / 2;
    const long long cy = (static_cast<long long>(b[1]) + b[3]) / 2;
    // Returns 0 at the first centre off the display. With no pieces the map is empty and the
    // result is 1.
    if (cx < 0 || cy < 0 || cx >= display_width() || cy >= display_height()) return 0;
  }
  return 1;
}

// Values that are not globals but that scenarios need to see.
const std::map<std::string, std::function<std::string()>>& computed_values() {
  static const std::map<std::string, std::function<std::string()>> m = {
      {"complete", [] { return std::to_string(complete()); }},
      {"ended", [] { return std::to_string(gended); }},
      {"sound.click", [] { return std::to_string(headless_sound_plays("click.wav")); }},
      {"sound.magic", [] { return std::to_string(headless_sound_plays("magic.wav")); }},
      {"sound.music", [] { return std::to_string(headless_sound_plays("music.ogg")); }},
      {"music.playing", [] { return std::to_string(gmusic_chn && channel_playing(gmusic_chn) ? 1 : 0); }},
      {"marked_count", [] { return std::to_string(marked_count()); }},
      {"undo_count", [] { return std::to_string(undo_count()); }},
      {"redo_count", [] { return std::to_string(redo_count()); }},
      // The browser's caption for the entry under the pointer, "" when none.
      {"browse_label", [] { return browse_label(); }},
      {"share_joined", [] { return std::to_string(share_joined()); }},
      // The time played on the jigsaw on the table and its best time (-1 none), in ms.
      {"gplay_ms", [] { return std::to_string(play_time_ms()); }},
      {"gbest_ms", [] { return std::to_string(best_time_ms()); }},
      {"finish_note", [] { return finish_note(); }},
      // The window's title as the platform holds it, and how often it was changed.
      {"window_title", [] { return headless_window_title(); }},
      {"title_changes", [] { return std::to_string(headless_title_changes()); }},
      // 1 while the box lists keep their rules; boxes_fault says which one broke.
      {"boxes_ok", [] { return std::to_string(boxes_fault().empty() ? 1 : 0); }},
      {"boxes_fault", [] { return boxes_fault(); }},
      // 1 while the whole table keeps its rules (the box lists among them, every group
      // rigid); table_fault says which one broke.
      {"table_ok", [] { return std::to_string(table_fault().empty() ? 1 : 0); }},
      {"table_fault", [] { return table_fault(); }},
      {"table_in_reach", [] { return std::to_string(table_in_reach()); }},
      {"display.width", [] { return std::to_string(display_width()); }},
      {"display.height", [] { return std::to_string(display_height()); }},
      {"display.depth", [] { return std::to_string(display_depth()); }},
      {"display.hz", [] { return std::to_string(display_hz()); }},
      // 1 when the frame shows the lens's dark rim left of the pointer (its radius is
      // 100, the rim 101..103 out), 0 when the table shows there.
      {"lens.rim",
       [] {
         // Samples the single pixel 102 left of the pointer, which is the middle of the rim band.
         // It counts as rim only on an exact 40, 40, 40 grey.
         const pixmap_type pm = grab_pixmap(g_mx - 102, g_my, 1, 1);
         int r = 0, g = 0, b = 0, a = 0;
         pixmap_read(pm, 0, 0, r, g, b, a);
         return std::to_string(r == 40 && g == 40 && b == 40 ? 1 : 0);
       }},
      {"clock", [] { return std::to_string(millisecs()); }},
      {"queue", [] { return std::to_string(headless_queue_size()); }}};
  return m;
}

}  // namespace

// Computed names are looked up on the whole text first, so "sound.click" is not split into the
// name "sound" and the field "click". The out value is reset so that no pointer from an earlier
// call survives.
bool resolve_lvalue(const std::string& text, lvalue_type& out, std::string& err) {
  out = lvalue_type{};
  if (auto it = computed_values().find(text); it != computed_values().end()) {
    out.computed = it->second;
    return true;
  }
  name_parts p;
  if (!split(text, p, err)) return false;
  // The bound is max_pieces + 1, so indices 0..max_pieces are accepted.
  const int n = max_pieces + 1;
  if (p.name == "gpiece" || p.name == "gord_pce" || p.name == "gpce_anim") {
    if (!in_range(p, 1, {n}, err)) return false;
    const int k = p.index[0];
    // An unknown field leaves out.i null, and the final check reports it.
    if (p.name == "gpiece") out.i = piece_field(gpiece[k], p.field);
    if (p.name == "gord_pce") out.i = pce_field(gord_pce[k], p.field);
    if (p.name == "gpce_anim") {
      piece_anim_type& a = gpce_anim[k];
      if (p.field == "anim") out.i = &a.anim;
      // Float fields set out.f, while "anim" sets out.i. This map is rebuilt on each call because
      // it points into the chosen element.
      const std::map<std::string, float*> f = {{"x1", &a.x1}, {"y1", &a.y1}, {"x2", &a.x2},
                                               {"y2", &a.y2}, {"dx", &a.dx}, {"dy", &a.dy}};
      if (auto it = f.find(p.field); it != f.end()) out.f = it->second;
    }
  } else if (p.name == "gbox_pce") {
    // The first index must be below 6 and the second below max_pieces + 1.
    if (!in_range(p, 2, {6, n}, err)) return false;
    out.i = pce_field(gbox_pce[p.index[0]][p.index[1]], p.field);
  } else if (p.name == "gz" || p.name == "gbox_pce_n" || p.name == "gbox_vis") {
    if (!p.field.empty()) {
      err = p.name + " has no fields";
      return false;
    }
    // in_range runs inside each condition. When it fails, err is already set and out.i stays null,
    // so the check below returns with that message.
    if (p.name == "gz" && in_range(p, 1, {n}, err)) out.i = &gz[p.index[0]];
    if (p.name == "gbox_pce_n" && in_range(p, 1, {6}, err)) out.i = &gbox_pce_n[p.index[0]];
    if (p.name == "gbox_vis" && in_range(p, 1, {6}, err)) out.i = &gbox_vis[p.index[0]];
    if (!out.i) return false;
  } else if (p.name == "gnew_list" || p.name == "gload_list") {
    // The bound comes from the list's size at the time of resolution. An empty list rejects every
    // index.
    std::vector<tn3_type>& list = p.name == "gnew_list" ? gnew_list : gload_list;
    if (!in_range(p, 1, {static_cast<int>(list.size())}, err)) return false;
    tn3_type& e = list[p.index[0]];
    if (p.field == "qv") out.s = &e.qv;
    if (p.field == "page") out.i = &e.page;
    if (p.field == "x") out.i = &e.x;
    if (p.field == "y") out.i = &e.y;
    if (p.field == "n") out.i = &e.n;
    if (p.field == "marked") out.i = &e.marked;
    if (p.field == "saved") out.i = &e.saved;
    // This is the one field that returns early as a read-only value. The lambda holds a reference
    // to the list element.
    if (p.field == "img") {
      // Whether the thumbnail is loaded: 1 or 0.
      out.computed = [&e] { return std::to_string(e.img ? 1 : 0); };
      return true;
    }
  } else if (p.name == "gtidy") {
    if (p.field == "k") out.i = &gtidy.k;
    if (p.field == "x") out.i = &gtidy.x;
    if (p.field == "y") out.i = &gtidy.y;
  } else if (p.index.empty() && p.field.empty()) {
    if (auto it = int_globals().find(p.name); it != int_globals().end()) out.i = it->second;
    if (auto it = string_globals().find(p.name); it != string_globals().end()) out.s = it->second;
    if (p.name == "gstate") out.state = &gstate;
    if (p.name == "gstate1") out.state = &gstate1;
  }
  // A message set earlier, such as an index out of range, is kept. Only a resolution that failed
  // without one gets the generic message.
  if (!out.i && !out.f && !out.s && !out.state) {
    if (err.empty()) err = "no such value: " + text;
    return false;
  }
  return true;
}

// The checks run in the same order as the pointers are filled: computed first, then int, float,
// string and state. Floats are truncated toward zero before printing, so 12.9 shows as "12" and
// -0.5 as "0".
std::string lvalue_text(const lvalue_type& lv) {
  if (lv.computed) return lv.computed();
  if (lv.i) return std::to_string(*lv.i);
  if (lv.f) return std::to_string(static_cast<int>(*lv.f));
  if (lv.s) return *lv.s;
  if (lv.state) return state_name(*lv.state);
  return "";
}

// Only strings and state names count as text. Computed values do not count, even those that return
// captions such as browse_label or window_title.
bool lvalue_is_text(const lvalue_type& lv) { return lv.s || lv.state; }
