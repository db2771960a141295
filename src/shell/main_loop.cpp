// The main loop: one pass draws a frame for the current state, presents it, deals
// with a click nobody took, checks for a finished jigsaw, then handles exactly one
// event. Every keyboard command is decoded here.
#include "boxes/boxes.h"
#include "help/help.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"
#include "table/table.h"

std::string gstate = "title";
std::string gstate1;
int gcontrol;
int gmx = -1, gmy;
std::string gpop;
int gstart = 1, gstart_message, gmouse_visible, g777;
int gended;

namespace {

const char* const maker_address = "https://vellmoor.example/quarvel";

bool state_is(std::initializer_list<const char*> states) {
  for (const char* s : states)
    if (gstate == s) return true;
  return false;
}

// The assembling flight is on screen, or paused under the help.
bool animating() { return gstate == "anim" || (gstate == "help" && gstate1 == "anim"); }

// A flight began and has neither ended nor landed. Kept apart from the state: a
// command may set the state before it replaces the jigsaw (do new shows the table
// first), and the flight must land on the jigsaw it was flying, not on the next one.
bool g_flying = false;

void note_flight() {
  if (animating()) g_flying = true;
}

// The opening has ended: the pointer comes back.
void opening_ended() {
  gstart = 0;
  gmouse_visible = 1;
}

// An animation left by a command before its end ends as a click ends it: the music
// stopped, every piece home and grouped as the flight's last step leaves them (a
// celebrated jigsaw stays finished), and the opening's end. The state is the
// command's own.
void land_animation() {
  g_flying = false;
  if (ganim_state != 4) {
    music_stop();
    ganim_int = 1;
    solve();
    ganim_state = 4;
  }
  if (gstart == 1) {
    place_kept();  // the built-in jigsaw lies as the game laid it: nothing to keep yet
    opening_ended();
  }
}

// ---------------------------------------------------------------- frames

void end_of_animation() {
  g_flying = false;
  if (gstart == 0) {
    if (gname == "4975red_mixer") flash("You have just completed QV number 1000!");
    gstate = "jigsaw";
    return;
  }
  // The built-in jigsaw lies as the game laid it, so there is nothing of the player's
  // to keep until it is played; marked before the zoom, which may end the game.
  place_kept();
  if (ganim_int == 0 && gauto_help) {
    if (gfull_screen == 0) zoom();
    gstate1 = "jigsaw";
    gstate = "help";
  } else {
    gstate = "jigsaw";
  }
  opening_ended();
}

void state_frame() {
  if (gstate == "title") {
    title();
  } else if (gstate == "anim") {
    anim();
    display();
    if (ganim_state == 4) end_of_animation();
  } else if (gstate == "jigsaw") {
    jigsaw();
  } else if (gstate == "unrotate") {
    unrotate();
    display();
    if (gunrotate_state == 4) gstate = "jigsaw";
  } else if (gstate == "box") {
    box1();
  } else if (gstate == "new1") {
    new1();
  } else if (gstate == "delete1") {
    delete1();
  } else if (gstate == "load1") {
    load1();
  } else if (gstate == "help") {
    help();
  } else if (gstate == "prefer") {
    prefer();
  }
}

void draw_pointer() {
  if (gmouse_visible != 1 || (gmov > 0 && gstate == "jigsaw")) return;
  int x, y;
  mouse_position(x, y);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  draw_pointer_image(gpointer, x, y);
}

// A left click that no frame took: over the help it closes the help and, outside the
// help picture, goes on to the screen below; elsewhere it may open the help.
void pending_left_click() {
  if (gleft_click != 1) return;
  if (gstate == "help") {
    gstate = gstate1;
    // The click is tested against the table's help picture whatever screen the help
    // lay over; it is loaded first if it never was, so a click on the picture shown
    // never falls through to the screen below.
    const image table_help = help_image(0);
    const int on_help =
        cmouse_in(table_help, 0, 0, image_width(table_help), image_height(table_help));
    if (!on_help && gstate == "jigsaw") {
      swatch();
      if (gleft_click) picture();
      if (gleft_click) jigsaw_left_click();
    } else if (!on_help && gstate == "box") {
      box_which();
    }
  } else if (gauto_help) {
    gstate1 = gstate;
    gstate = "help";
    gmx = g_mx;
    gmy = g_my;
  }
  gleft_click = 0;
}

void completion_check() {
  if (!complete() || gfinale != 0) return;
  music_start();
  shuffle();
  all();
  gstate = "anim";
  ganim_state = 1;
  gfinale = 1;
}

// After every event the carried picture and the carried piece follow the pointer as it
// was when the last frame was shown.
void followers() {
  if (gpic_carrying == 1) {
    gpic_x = g_mx - gpic_dx;
    gpic_y = g_my - gpic_dy;
  }
  if (gleft_click == 1) pop_check();
  if (gmov > 0) {
    gpiece[gmov].x = g_mx - gmdx;
    gpiece[gmov].y = g_my - gmdy;
    align(gmov);
  }
}

// ---------------------------------------------------------------- keys

void toggle_pop(const char* name) {
  if (gpop == name) {
    gpop = "";
  } else {
    gpop = name;
    gmov = 0;  // a carried piece is let go where it is, without joining
  }
}

void key_escape_pressed() {
  if (gstate == "anim" && gstart == 1) {
    end_program();
    return;
  }
  if (gpop == "X") {
    end_program();
    return;
  }
  if (state_is({"new1", "delete1", "load1"})) gstate = "jigsaw";
  if (gstate == "box") {
    gstate = "jigsaw";
    box_visible();  // the current box's loose pieces come along to the table
  }
  if (gstate == "help" && gstate1 != "jigsaw") {
    gstate = "jigsaw";
    gpop = "";
  } else {
    gpop = "X";
  }
  if (gstate == "prefer") {
    prefer_cancel();
    gpop = "";
  }
}

// Commands of every state.
void table_a(int key) {
  switch (key) {
    case key_escape: key_escape_pressed(); break;
    case key_left: left1(); break;
    case key_right: right1(); break;
    case 'D': toggle_pop("D"); break;
    case 'F': change_size(); break;
    case 'H':
      if (gstate == "help") {
        gstate = gstate1;
      } else if (state_is({"box", "jigsaw", "new1", "delete1", "load1"})) {
        gstate1 = gstate;
        gstate = "help";
        gmov = 0;
        gmx = g_mx;
        gmy = g_my;
      }
      break;
    case 'K':
      if (gstate == "delete1")
        delete_k();
      else
        gstate = "delete1";
      break;
    case 'L': gstate = "load1"; break;
    case 'N':
      if (!gpop.empty())
        gpop = "";
      else
        gstate = "new1";
      break;
    case 'Q': toggle_pop("Q"); break;
    case 'S': save1(); break;
    case 'W': window(); break;
    case 'X': gmessage = gtitle + " from " + maker_address; break;
    case 'Y':
      // Four independent tests; the exit pop-up has no Y answer.
      if (gpop == "Q") {
        gpop = "";
        quick_pick();
      }
      if (gpop == "R") {
        gpop = "";
        reload();
      }
      if (gpop == "D") {
        gpop = "";
        dont_look_first();
      }
      if (gpop == "=") {
        gpop = "";
        fetch_working_on();
      }
      break;
    case key_f1:
      if (gstate == "help") {
        gstate = gstate1;
      } else {
        gstate1 = gstate;
        gstate = "help";
      }
      break;
    case key_f2: f2(); break;
    case key_lcontrol:
    case key_rcontrol: gcontrol = 1; break;
    default: break;
  }
}

// Commands of the table, also with the help open over it.
void table_c(int key) {
  if (key >= '1' && key <= '5') {
    gbox_vis[key - '0'] = 1 - gbox_vis[key - '0'];
    boxes_visible();
  }
  switch (key) {
    case '7':
      if (++g777 == 3) {
        g777 = 0;
        gfinale = 1;
        gmov = 0;  // a carried piece would drag the flown-home jigsaw after the pointer
        wow();
      }
      break;
    case 'A': all(); break;
    case 'B':
      gstate = "box";
      ord_init();
      box_remove_gps();
      break;
    case 'C': gswatch_visible = 1 - gswatch_visible; break;
    case 'E': edge(); break;
    case 'G':
      group_vis = 1 - group_vis;
      groups_vis();
      break;
    case 'I': gstate = "prefer"; break;
    case 'J': just(); break;
    case 'M': move(); break;
    case 'O':
      gorphan_vis = 1 - gorphan_vis;
      orphan();
      break;
    case 'P':
      if (gpic_img) gpic_visible = 1 - gpic_visible;
      break;
    case 'R': toggle_pop("R"); break;
    case 'T':
      gmx = -1;  // tidy round the pointer, not a point remembered by the help
      tidy();
      break;
    case 'U':
      gunrotate_state = 1;
      gstate = "unrotate";
      break;
    case 'V': very(); break;
    case 'Z': zap(); break;
    case key_equals: toggle_pop("="); break;
    default: break;
  }
  // Only T keeps the tidy count on screen.
  if (key != 'T') gtidy.k = 0;
}

// Commands of the box screen, also with the help open over it.
void table_b(int key) {
  if (key >= '1' && key <= '5') {
    gbox = key - '0';
    box_remove_gps();
  }
  switch (key) {
    case key_left:
    case key_down: box_dec(); break;
    case key_up:
    case key_right: box_inc(); break;
    case '0': clear_box(); break;
    case 'B': ord_init(); break;
    case 'I': gstate = "prefer"; break;
    case 'J':
      box_visible();
      gstate = "jigsaw";
      break;
    case 'M': colour_match(); break;
    case 'P':
      if (gpic_img) gpic_visible = 1 - gpic_visible;
      break;
    case 'Z':
      zap();
      gstate = "jigsaw";
      break;
    default: break;
  }
}

// Commands of the delete screen, also with the help open over it.
void table_d(int key) {
  if (key == 'A') mark_all(1);
  if (key == 'U') mark_all(0);
}

}  // namespace

void end_program() {
  if (gended) return;
  // Every way out keeps the player's place; a flight still on lands first, so what is
  // kept is the jigsaw as it stands when the flight is over.
  if (g_flying) land_animation();
  keep_place();
  gended = 1;
}

void leave_jigsaw(const std::string& next) {
  // Landed even for the same jigsaw: the flight's data would otherwise fly the one
  // that replaces it.
  if (g_flying) land_animation();
  if (next != gname) keep_place();
}

void key_press(int key) {
  gmessage = "";
  gstart_message = 0;
  table_a(key);
  if (gended) return;
  const bool help = gstate == "help";
  if (gstate == "box" || (help && gstate1 == "box"))
    table_b(key);
  else if (gstate == "jigsaw" || (help && gstate1 == "jigsaw"))
    table_c(key);
  else if (gstate == "delete1" || (help && gstate1 == "delete1"))
    table_d(key);
  if (key != '7') g777 = 0;
  pop_key(key);
}

void mouse_press(int button) {
  gmessage = "";
  gstart_message = 0;
  if (button == 2 || (button == 1 && gcontrol == 1)) {
    if (gstate == "jigsaw" || gstate == "box") gright_click = 1;
  } else if (button == 1) {
    gleft_click = 1;
  }
}

void main_loop_pass() {
  if (gended) return;
  keep_place_at_rest();
  note_flight();
  state_frame();
  note_flight();
  if (gended) return;  // the zoom can end the program
  if (!gmessage.empty()) message("", 0, 0.5f);
  pop_display();
  draw_pointer();
  present();
  mouse_position(g_mx, g_my);
  pending_left_click();
  completion_check();
  note_flight();

  const event_type ev = wait_event();
  switch (ev.kind) {
    case ev_kind::quit: end_program(); return;
    case ev_kind::key_down: key_press(ev.key); break;
    case ev_kind::key_up:
      if (ev.key == key_lcontrol || ev.key == key_rcontrol) gcontrol = 0;
      break;
    case ev_kind::mouse_down: mouse_press(ev.button); break;
    case ev_kind::drop: drop_photo(dropped_file()); break;
    default: break;
  }
  if (gended) return;
  followers();
  // A command that went to another screen (the help's rows, a pop-up's button and the
  // keys alike) left the flight unfinished.
  if (g_flying && !animating()) land_animation();
  if (quit_requested()) end_program();
}

void main_loop_reset() {
  gstate = "title";
  gstate1.clear();
  gcontrol = 0;
  gmx = -1;
  gmy = 0;
  gpop.clear();
  gstart = 1;
  gstart_message = gmouse_visible = g777 = 0;
  gended = 0;
  g_flying = false;
}

void game_reset() {
  shell_reset();
  puzzle_reset();
  prefer_reset();
  help_reset();
  boxes_reset();
  library_reset();
}
