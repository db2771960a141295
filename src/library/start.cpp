// Starting a jigsaw afresh: the play state cleared, pieces scattered, boxes emptied.
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "shell/shell.h"

void reset() {
  music_stop();
  gpop = "";
  gpic_visible = 0;
  gswatch_visible = 0;
  gmov = 0;
  gfinale = 0;  // the next completion celebrates again
  gbox = 1;
  // Joins spread the border flag over groups; a fresh start goes back to the grid's.
  for (int r = 1; r <= gnr; ++r)
    for (int c = 1; c <= gnc; ++c)
      gpiece[(r - 1) * gnc + c].edge = (r == 1 || r == gnr || c == 1 || c == gnc) ? 1 : 0;
  group_vis = 1;
  gorphan_vis = 1;
}

void reload() {
  please_wait("please wait");
  reset();  // which stops the music first
  shuffle();
  for (int b = 1; b <= 5; ++b) gbox_pce_n[b] = 0;
}
