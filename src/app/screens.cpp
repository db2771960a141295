// The screen table: for every state of the game, the frame the main loop draws for it.
// A frame that ends its screen (an animation landed, the pieces turned upright) moves
// the state on; a new screen is one row.
#include "app/app.h"
#include "boxes/boxes.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "table/table.h"
#include "ui/ui.h"
#include "core/tr.h"

namespace qv {

namespace {

void end_of_animation() {
  flight_ended();
  if (gstart == 0) {
    if (gname == "4975red_mixer") flash(_("You have just completed QV number 1000!"));
    gstate = game_state::jigsaw;
    return;
  }
  // The built-in jigsaw lies as the game laid it, so there is nothing of the player's
  // to keep until it is played; marked before the zoom, which may end the game.
  place_kept();
  if (ganim_int == 0 && gauto_help) {
    if (gfull_screen == 0 && zoom()) end_program();
    gstate1 = game_state::jigsaw;
    gstate = game_state::help;
  } else {
    gstate = game_state::jigsaw;
  }
  opening_ended();
}

void anim_frame() {
  anim();
  display();
  if (ganim_state == 4) end_of_animation();
}

void unrotate_frame() {
  unrotate();
  display();
  if (gunrotate_state == 4) gstate = game_state::jigsaw;
}

// A click on a help row runs the row's command on the screen below.
void help_frame() {
  if (const char letter = help()) run_help_row(help_sheet_of(gstate1), letter);
}

struct screen_type {
  game_state state;
  void (*frame)();
};

const screen_type gscreens[] = {
    {game_state::title, title},
    {game_state::anim, anim_frame},
    {game_state::jigsaw, jigsaw},
    {game_state::unrotate, unrotate_frame},
    {game_state::box, box1},
    {game_state::new1, new1},
    {game_state::delete1, delete1},
    {game_state::load1, load1},
    {game_state::help, help_frame},
    {game_state::prefer, prefer},
};

}  // namespace

void state_frame() {
  for (const screen_type& s : gscreens)
    if (s.state == gstate) {
      s.frame();
      return;
    }
}

}  // namespace qv
