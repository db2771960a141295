// The command table: every key's command, the screens it acts on, and what a help row
// and a pop-up's answer run. The key handler, the help sheets' rows and the pop-ups all
// read this one table, so a command is written once; a new key is one row.
//
// A key first runs its row for every screen, then its row for the screen the keys act
// on (the screen below the help while the help is open), taken after the first has run.
// A help row runs the same command as its key, from the sheet's screen.
#include "app/app.h"
#include "boxes/boxes.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "ui/ui.h"
#include "core/tr.h"

namespace qv {

namespace {

const char* const maker_address = "https://vellmoor.example/quarvel";

using screens = unsigned;
constexpr screens on(game_state s) { return 1u << static_cast<unsigned>(s); }
constexpr screens every = ~0u;
constexpr screens none = 0;
constexpr screens table = on(game_state::jigsaw);
constexpr screens boxes = on(game_state::box);
constexpr screens killing = on(game_state::delete1);

// A row's key with Control, or Control and Shift, held.
constexpr int with_control = 0x1000, with_shift = 0x2000;
constexpr int control(int key) { return key | with_control; }
constexpr int control_shift(int key) { return key | with_control | with_shift; }

struct command_type {
  int key;
  screens where;  // every: runs first, on any screen; else the screens of its second round
  void (*run)(const command_type& c, origin o);
  screens closes_help;  // from a help row over these screens, the help closes after it
  const char* pop;      // the pop-up this command answers, "" none
  void (*answer)();     // what a confirmed pop-up runs
};

// ---------------------------------------------------------------- the commands

void toggle_pop(const char* name) {
  if (gpop == name) {
    gpop = "";
  } else {
    gpop = name;
    gmov = 0;  // a carried piece is let go where it is, without joining
  }
}
void pop_of(const command_type& c, origin) { toggle_pop(c.pop); }

void escape(const command_type&, origin o) {
  if (gstate == game_state::anim && gstart == 1) {
    end_program();
    return;
  }
  if (gpop == "X") {
    end_program();
    return;
  }
  // The box sheet's way back brings the current box's loose pieces along, as Escape
  // on the box screen itself does.
  if (o == origin::help_row && gstate1 == game_state::box) box_visible();
  if (gstate == game_state::new1 || gstate == game_state::delete1 || gstate == game_state::load1)
    gstate = game_state::jigsaw;
  if (gstate == game_state::box) {
    gstate = game_state::jigsaw;
    box_visible();  // the current box's loose pieces come along to the table
  }
  if (gstate == game_state::help && gstate1 != game_state::jigsaw) {
    gstate = game_state::jigsaw;
    gpop = "";
  } else {
    gpop = "X";
  }
  if (gstate == game_state::prefer) {
    prefer_cancel();
    gpop = "";
  }
}

void help_key(const command_type&, origin) {
  if (gstate == game_state::help) {
    gstate = gstate1;
  } else if (gstate == game_state::box || gstate == game_state::jigsaw ||
             gstate == game_state::new1 || gstate == game_state::delete1 ||
             gstate == game_state::load1) {
    gstate1 = gstate;
    gstate = game_state::help;
    gmov = 0;
    gmx = g_mx;
    gmy = g_my;
  }
}

void f1_key(const command_type&, origin) {
  if (gstate == game_state::help) {
    gstate = gstate1;
  } else {
    gstate1 = gstate;
    gstate = game_state::help;
  }
}

void kill_key(const command_type&, origin o) {
  // The kill sheet's row kills; the K key over that sheet goes back to the screen.
  if (gstate == game_state::delete1 || (o == origin::help_row && gstate1 == game_state::delete1))
    delete_k();
  else
    gstate = game_state::delete1;
}

void new_key(const command_type&, origin) {
  if (!gpop.empty())
    gpop = "";
  else
    gstate = game_state::new1;
}

void yes_key(const command_type&, origin) {
  // The exit pop-up has no Y answer.
  if (gpop.empty() || gpop == "X") return;
  const std::string p = gpop;
  gpop = "";
  answer_pop(p);
}

void picture_shown(const command_type&, origin) {
  if (gpic_img) gpic_visible = 1 - gpic_visible;
}

void box_shown(const command_type& c, origin) {
  gbox_vis[c.key - '0'] = 1 - gbox_vis[c.key - '0'];
  boxes_visible();
}

void seven(const command_type&, origin) {
  if (++g777 == 3) {
    g777 = 0;
    gfinale = 1;
    gmov = 0;  // a carried piece would drag the flown-home jigsaw after the pointer
    wow();
  }
}

void box_screen(const command_type&, origin) {
  gstate = game_state::box;
  ord_init();
  box_remove_gps();
}

void groups_shown(const command_type&, origin) {
  group_vis = 1 - group_vis;
  groups_vis();
}

void orphans_shown(const command_type&, origin) {
  gorphan_vis = 1 - gorphan_vis;
  orphan();
}

void tidy_key(const command_type&, origin o) {
  // A key tidies round the pointer; a help row round where the pointer was when the
  // help opened (gmx, gmy), not round the row that was clicked.
  if (o == origin::key) gmx = -1;
  tidy();
}

void unrotate_key(const command_type&, origin) {
  gunrotate_state = 1;
  gstate = game_state::unrotate;
}

void box_open(const command_type& c, origin) {
  gbox = c.key - '0';
  box_remove_gps();
}

void back_to_table(const command_type&, origin) {
  box_visible();
  gstate = game_state::jigsaw;
}

void zap_to_table(const command_type&, origin) {
  zap();
  gstate = game_state::jigsaw;
}

template <void (*f)()>
void plain(const command_type&, origin) {
  f();
}
template <game_state s>
void go(const command_type&, origin) {
  gstate = s;
}
void mark_page() { mark_all(1); }
void unmark_page() { mark_all(0); }
void maker() { gmessage = text_f(_("%s from %s"), gtitle.c_str(), maker_address); }
void control_down() { gcontrol = 1; }
void shift_down() { gshift = 1; }

// Rows for every screen come first; each key has at most one such row, and at most one
// row per screen.
const command_type gcommands[] = {
    // ---- every screen
    {key_escape, every, escape, none, "X", end_program},
    {key_left, every, plain<left1>, none, "", nullptr},
    {key_right, every, plain<right1>, none, "", nullptr},
    {'D', every, pop_of, none, "D", dont_look_first},
    {'F', every, plain<change_size>, none, "", nullptr},
    {'H', every, help_key, none, "", nullptr},
    {'K', every, kill_key, none, "", nullptr},
    {'L', every, go<game_state::load1>, none, "", nullptr},
    {'N', every, new_key, none, "", nullptr},
    {'Q', every, pop_of, none, "Q", quick_pick},
    {'S', every, plain<save1>, table | boxes, "", nullptr},
    {'W', every, plain<window>, none, "", nullptr},
    {'X', every, plain<maker>, none, "", nullptr},
    {'Y', every, yes_key, none, "", nullptr},
    {key_f1, every, f1_key, none, "", nullptr},
    {key_f2, every, plain<f2>, none, "", nullptr},
    {key_lcontrol, every, plain<control_down>, none, "", nullptr},
    {key_rcontrol, every, plain<control_down>, none, "", nullptr},
    {key_lshift, every, plain<shift_down>, none, "", nullptr},
    {key_rshift, every, plain<shift_down>, none, "", nullptr},
    // ---- the table and the box screen
    {control('Z'), table | boxes, plain<undo>, none, "", nullptr},
    {control('Y'), table | boxes, plain<redo>, none, "", nullptr},
    {control_shift('Z'), table | boxes, plain<redo>, none, "", nullptr},
    // ---- the table
    {'1', table, box_shown, none, "", nullptr},
    {'2', table, box_shown, none, "", nullptr},
    {'3', table, box_shown, none, "", nullptr},
    {'4', table, box_shown, none, "", nullptr},
    {'5', table, box_shown, none, "", nullptr},
    {'7', table, seven, none, "", nullptr},
    {'9', table | boxes, plain<toggle_show_time>, none, "", nullptr},
    {'A', table, plain<all>, none, "", nullptr},
    {'B', table, box_screen, none, "", nullptr},
    {'C', table, [](const command_type&, origin) { gswatch_visible = 1 - gswatch_visible; }, none, "", nullptr},
    {'E', table, plain<edge>, none, "", nullptr},
    {'G', table, groups_shown, none, "", nullptr},
    {'I', table | boxes, go<game_state::prefer>, none, "", nullptr},
    {'J', table, plain<just>, table, "", nullptr},
    {'M', table, plain<move>, none, "", nullptr},
    {'O', table, orphans_shown, none, "", nullptr},
    {'P', table | boxes, picture_shown, none, "", nullptr},
    {'R', table, pop_of, none, "R", reload},
    {'T', table, tidy_key, none, "", nullptr},
    {'U', table, unrotate_key, none, "", nullptr},
    {'V', table, plain<very>, none, "", nullptr},
    {'Z', table, plain<zap>, none, "", nullptr},
    {key_equals, table, pop_of, none, "=", fetch_working_on},
    // ---- the box screen
    {'1', boxes, box_open, boxes, "", nullptr},
    {'2', boxes, box_open, boxes, "", nullptr},
    {'3', boxes, box_open, boxes, "", nullptr},
    {'4', boxes, box_open, boxes, "", nullptr},
    {'5', boxes, box_open, boxes, "", nullptr},
    {key_left, boxes, plain<box_dec>, none, "", nullptr},
    {key_down, boxes, plain<box_dec>, none, "", nullptr},
    {key_up, boxes, plain<box_inc>, none, "", nullptr},
    {key_right, boxes, plain<box_inc>, none, "", nullptr},
    {'0', boxes, plain<clear_box>, none, "", nullptr},
    {'B', boxes, plain<ord_init>, boxes, "", nullptr},
    {'J', boxes, back_to_table, none, "", nullptr},
    {'M', boxes, plain<colour_match>, none, "", nullptr},
    {'Z', boxes, zap_to_table, none, "", nullptr},
    // ---- the kill screen
    {'A', killing, plain<mark_page>, none, "", nullptr},
    {'U', killing, plain<unmark_page>, none, "", nullptr},
};

// The row of `key` for every screen (s none) or for screen s; nullptr when there is none.
const command_type* find(int key, game_state s) {
  for (const command_type& c : gcommands) {
    if (c.key != key) continue;
    if (s == game_state::none ? c.where == every : c.where != every && (c.where & on(s)))
      return &c;
  }
  return nullptr;
}

// The screen whose rows a key runs: the one below the help while the help is open.
game_state keys_screen() { return gstate == game_state::help ? gstate1 : gstate; }

}  // namespace

void very() {
  // The large size first: the nearly assembled lay-out needs its room.
  if (gfull_screen == 0) full_screen();
  reload();
  lay_out_nearly_assembled();
}

void run_key(int key) {
  // A key with Control (and Shift) held runs its own row when it has one, and acts as
  // without them otherwise: only the keys given such a row change with Control.
  const int held = (gcontrol == 1 ? with_control : 0) | (gshift == 1 ? with_shift : 0);
  if (held != 0 && (find(key | held, game_state::none) || find(key | held, keys_screen())))
    key |= held;
  if (const command_type* c = find(key, game_state::none)) c->run(*c, origin::key);
  if (gended) return;
  const game_state s = keys_screen();
  if (const command_type* c = find(key, s)) c->run(*c, origin::key);
  // Only T keeps the tidy count on screen.
  if (s == game_state::jigsaw && key != 'T') gtidy.k = 0;
}

void run_help_row(int sheet, char letter) {
  const game_state s = ghelp_sheet[sheet].state;
  const int key = letter == '-'   ? int{key_escape}
                  : letter == '=' ? int{key_equals}
                  : letter == '<' ? control('Z')
                  : letter == '>' ? control('Y')
                                  : letter;
  const command_type* c = find(key, game_state::none);
  if (!c) c = find(key, s);
  if (!c) return;
  c->run(*c, origin::help_row);
  if ((c->closes_help & on(s)) && gstate == game_state::help) gstate = gstate1;
}

void answer_pop(const std::string& pop) {
  for (const command_type& c : gcommands)
    if (c.answer && pop == c.pop) {
      c.answer();
      return;
    }
}

}  // namespace qv
