// The main loop: one pass draws a frame for the screen on show, presents it, deals
// with a click nobody took, checks for a finished jigsaw, then handles exactly one
// event. Keys go to the command table, frames to the screen table.
#include "app/app.h"
#include "boxes/boxes.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "ui/ui.h"

namespace qv {

namespace {

// The assembling flight is on screen, or paused under the help.
bool animating() {
  return gstate == game_state::anim ||
         (gstate == game_state::help && gstate1 == game_state::anim);
}

// Photos waiting for the size pop-up: those named on the command line, and those
// dropped while it was asking about another. Each is started once made when `start`
// says so: a drop, and the first photo of the command line.
struct waiting_photo {
  std::string path;
  bool start;
};
std::vector<waiting_photo> gwaiting_photos;

// The next waiting photo offered, one a pass in place of an event, once no pop-up is
// on show and the screen welcomes a photo (the opening is cut short for it first, as a
// click would). false when there is none to take now.
bool offer_next_photo() {
  if (gwaiting_photos.empty() || !gpop.empty() || !photo_welcome()) return false;
  const waiting_photo next = gwaiting_photos.front();
  gwaiting_photos.erase(gwaiting_photos.begin());
  offer_photo(next.path, next.start);
  return true;
}

// The size pop-up's answer, from a click or a key: a count cuts the photo, Escape
// withdraws it.
void answer_size(int pieces) {
  if (pieces > 0)
    choose_photo_size(pieces);
  else if (pieces < 0)
    cancel_photo();
}

// A flight began and has neither ended nor landed. Kept apart from the state: a
// command may set the state before it replaces the jigsaw (do new shows the table
// first), and the flight must land on the jigsaw it was flying, not on the next one.
bool g_flying = false;

void note_flight() {
  if (animating()) g_flying = true;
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

void draw_pointer() {
  if (gmouse_visible != 1 || (gmov > 0 && gstate == game_state::jigsaw)) return;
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
  if (gstate == game_state::help) {
    gstate = gstate1;
    // The click is tested against the table's help picture whatever screen the help
    // lay over; it is loaded first if it never was, so a click on the picture shown
    // never falls through to the screen below.
    const image table_help = help_image(0);
    const int on_help =
        cmouse_in(table_help, 0, 0, image_width(table_help), image_height(table_help));
    if (!on_help && gstate == game_state::jigsaw) {
      swatch();
      if (gleft_click) picture();
      if (gleft_click) jigsaw_left_click();
    } else if (!on_help && gstate == game_state::box) {
      box_which();
    }
  } else if (gauto_help) {
    gstate1 = gstate;
    gstate = game_state::help;
    gmx = g_mx;
    gmy = g_my;
  }
  gleft_click = 0;
}

void completion_check() {
  if (!complete() || gfinale != 0) return;
  play_time_finished();
  music_start();
  shuffle();
  all();
  gstate = game_state::anim;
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
  if (gleft_click == 1) pop_click();
  if (gmov > 0) {
    gpiece[gmov].x = g_mx - gmdx;
    gpiece[gmov].y = g_my - gmdy;
    align(gmov);
  }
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
  // The size pop-up takes every key while it asks: its numbers are no commands then.
  if (gpop == "S") return answer_size(size_key(key));
  run_key(key);
  if (gended) return;
  if (key != '7') g777 = 0;
  pop_key(key);
}

void mouse_press(int button) {
  gmessage = "";
  gstart_message = 0;
  if (gpop == "S") {
    // Only a left click answers the size pop-up; nothing under it is touched.
    if (button == 1) gleft_click = 1;
  } else if (button == 2 || (button == 1 && gcontrol == 1)) {
    if (gstate == game_state::jigsaw || gstate == game_state::box) gright_click = 1;
  } else if (button == 1) {
    gleft_click = 1;
  }
}

void main_loop_pass() {
  if (gended) return;
  keep_place_at_rest();
  pop_tidy();
  if (!gwaiting_photos.empty() && gstate == game_state::anim && gstart == 1) gleft_click = 1;
  note_flight();
  state_frame();
  note_flight();
  if (gended) return;  // the zoom can end the program
  if (!gmessage.empty()) message("", 0, 0.5f);
  draw_finish_note();
  pop_display();
  draw_pointer();
  present();
  mouse_position(g_mx, g_my);
  pending_left_click();
  completion_check();
  note_flight();

  if (offer_next_photo()) {
    if (quit_requested()) end_program();
    return;
  }
  play_time_pass();
  show_title();
  const event_type ev = wait_event();
  play_time_event(ev);
  lens_event(ev);
  switch (ev.kind) {
    case ev_kind::quit: end_program(); return;
    case ev_kind::key_down: key_press(ev.key); break;
    case ev_kind::key_up:
      if (ev.key == key_lcontrol || ev.key == key_rcontrol) gcontrol = 0;
      if (ev.key == key_lshift || ev.key == key_rshift) gshift = 0;
      break;
    // Control or Shift let go in another window is never seen here.
    case ev_kind::focus_lost: gcontrol = gshift = 0; break;
    case ev_kind::mouse_down: mouse_press(ev.button); break;
    case ev_kind::drop:
      // One photo is asked about at a time; the others wait their turn.
      if (gpop == "S" || !gwaiting_photos.empty())
        gwaiting_photos.push_back({dropped_file(), true});
      else
        drop_photo(dropped_file());
      break;
    default: break;
  }
  if (gended) return;
  followers();
  // A command that went to another screen (the help's rows, a pop-up's button and the
  // keys alike) left the flight unfinished.
  if (g_flying && !animating()) land_animation();
  undo_note();
  if (quit_requested()) end_program();
}

void flight_ended() { g_flying = false; }

void opening_ended() {
  gstart = 0;
  gmouse_visible = 1;
}

void pop_click() {
  std::string pop;
  if (gpop.empty()) return;
  gleft_click = 0;
  // A click beside the size pop-up's counts leaves it asking: Escape is its way out.
  if (gpop == "S") return answer_size(size_click());
  if (pop_check(pop)) answer_pop(pop);
}

void open_photos(const std::vector<std::string>& paths) {
  gwaiting_photos.clear();
  for (const std::string& p : paths) gwaiting_photos.push_back({p, gwaiting_photos.empty()});
}

void main_loop_reset() {
  g_flying = false;
  gwaiting_photos.clear();
  title_reset();
}

void game_reset() {
  core_reset();
  main_loop_reset();
  puzzle_reset();
  lens_reset();
  help_reset();
  boxes_reset();
  library_reset();
  wire_layers();
}

}  // namespace qv
