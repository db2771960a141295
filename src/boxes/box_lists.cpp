// The five box lists kept in step with the pieces' box fields, the small operations
// that change the current box or clean its list, rebuilding the lists on resume, and
// drawing the box screen.
#include "boxes/boxes.h"
#include "core/core.h"
#include "table/table.h"
#include "core/tr.h"

namespace qv {

int gjx = 7, gjy = 41;

namespace {

// The inner colour of the label of each box.
const int label_rgb[6][3] = {{0, 0, 0},   {0, 0, 128},   {0, 128, 0},
                             {128, 0, 0}, {0, 128, 128}, {128, 128, 0}};

bool piece_number(int k) { return k >= 1 && k <= gtot && k <= max_pieces; }

// Every loop over a list goes through this count, so a count a save or a script set
// out of range never walks outside the slots.
int box_count(int b) {
  if (b < 1 || b > 5) return 0;
  const int n = gbox_pce_n[b];
  return n < 0 ? 0 : n > max_pieces ? max_pieces : n;
}

// The current box, brought back to 1 when something set it outside 1..5.
int current_box() {
  if (gbox < 1 || gbox > 5) gbox = 1;
  return gbox;
}

}  // namespace

void box_visible() {
  const int b = current_box();
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].gp == 0 && gpiece[k].box == b) gpiece[k].visible = 1;
  gbox_vis[b] = 1;
  // The way back to the table: the box's pieces lie where they were left, maybe in the
  // other size's extra area.
  bring_into_reach(screen_wide(), screen_high());
}

void box_inc() {
  gbox = current_box() == 5 ? 1 : gbox + 1;
  box_remove_gps();
}

void box_dec() {
  gbox = current_box() == 1 ? 5 : gbox - 1;
  box_remove_gps();
}

void box_remove(int k) {
  const int b = current_box();
  const int n = box_count(b);
  if (k < 1 || k > n) return;
  for (int s = k; s < n; ++s) gbox_pce[b][s] = gbox_pce[b][s + 1];
  gbox_pce[b][n].n = 0;
  gbox_pce_n[b] = n - 1;
}

void box_remove_gps() {
  const int b = current_box();
  // One pass that keeps the others in order does what removing the first grouped
  // slot and scanning again from slot 1 does.
  const int n = box_count(b);
  int kept = 0;
  for (int s = 1; s <= n; ++s) {
    const int k = gbox_pce[b][s].n;
    if (piece_number(k) && gpiece[k].gp > 0) continue;
    gbox_pce[b][++kept] = gbox_pce[b][s];
  }
  for (int s = kept + 1; s <= n; ++s) gbox_pce[b][s].n = 0;
  gbox_pce_n[b] = kept;
}

void boxes_init() {
  // A box the save names outside 1..5 belongs to no box: left as it is, the piece
  // would sit in no class that a key shows or hides, and never reach the box screen.
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].box < 0 || gpiece[k].box > 5) gpiece[k].box = 0;
  for (int b = 1; b <= 5; ++b) {
    gbox_vis[b] = 0;
    int count = 0;
    for (int k = 1; k <= gtot; ++k) {
      if (gpiece[k].gp != 0 || gpiece[k].box != b) continue;
      gbox_pce[b][++count].n = k;
      if (gpiece[k].visible != 0) gbox_vis[b] = 1;
    }
    gbox_pce_n[b] = count;
  }
}

std::string boxes_fault() {
  if (gbox < 1 || gbox > 5) return "the current box is " + std::to_string(gbox);
  int where[max_pieces + 1] = {};  // box that lists each piece, 0 = none yet
  for (int b = 1; b <= 5; ++b) {
    const std::string in_b = " in box " + std::to_string(b);
    if (gbox_pce_n[b] < 0 || gbox_pce_n[b] > max_pieces)
      return "box " + std::to_string(b) + " counts " + std::to_string(gbox_pce_n[b]);
    for (int s = 1; s <= gbox_pce_n[b]; ++s) {
      const int k = gbox_pce[b][s].n;
      const std::string slot = "slot " + std::to_string(s) + in_b;
      if (!piece_number(k)) return slot + " names piece " + std::to_string(k);
      if (gpiece[k].box != b)
        return slot + " lists piece " + std::to_string(k) + " whose box is " +
               std::to_string(gpiece[k].box);
      if (where[k] != 0)
        return "piece " + std::to_string(k) + " is listed" + in_b + " and in box " +
               std::to_string(where[k]);
      where[k] = b;
    }
  }
  for (int k = 1; k <= gtot; ++k) {
    const int b = gpiece[k].box;
    if (b < 0 || b > 5) return "piece " + std::to_string(k) + " has box " + std::to_string(b);
    if (b > 0 && gpiece[k].gp == 0 && where[k] != b)
      return "single piece " + std::to_string(k) + " has box " + std::to_string(b) +
             " and is not listed there";
  }
  return "";
}

void box_repair() {
  current_box();
  for (int k = 1; k <= gtot; ++k)
    if (gpiece[k].box < 0 || gpiece[k].box > 5) gpiece[k].box = 0;
  bool listed[max_pieces + 1] = {};
  for (int b = 1; b <= 5; ++b) {
    const int n = box_count(b);
    int kept = 0;
    for (int s = 1; s <= n; ++s) {
      const int k = gbox_pce[b][s].n;
      if (!piece_number(k) || gpiece[k].box != b || listed[k]) continue;
      listed[k] = true;
      gbox_pce[b][++kept] = gbox_pce[b][s];
    }
    for (int s = kept + 1; s <= n; ++s) gbox_pce[b][s].n = 0;
    gbox_pce_n[b] = kept;
  }
  // A single piece that says it is in a box its box does not list would show in
  // neither the tray nor the loose-piece area: it goes back into its box.
  for (int k = 1; k <= gtot; ++k) {
    const int b = gpiece[k].box;
    if (b == 0 || gpiece[k].gp != 0 || listed[k]) continue;
    listed[k] = true;
    gbox_pce[b][++gbox_pce_n[b]] = pce_type{k, 0, 0};
  }
}

void box_display() {
  const int W = screen_wide();
  const int H = screen_high();
  const int b = current_box();
  clear_table();
  set_rotation(0);
  const int S = gfull_screen ? 936 : 712;  // the tray's strip
  image tray = gfull_screen ? gboxf_img : gbox_img;
  if (tray) draw_image(tray, 70, 5);
  if (gjigsaw_img) draw_image(gjigsaw_img, gjx, gjy);

  set_color(0, 0, 0);
  draw_rect(3, 5, 65, 31);
  set_color(label_rgb[b][0], label_rgb[b][1], label_rgb[b][2]);
  draw_rect(4, 6, 63, 29);
  set_font(gfont1);
  set_color(255, 255, 255);
  text_aa(text_f(_("Box %d"), b), 8, 5, 0, 0, 1);

  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  const int n = box_count(b);
  if (n > 0) {
    int T = 0;
    for (int s = 1; s <= n; ++s)
      if (piece_number(gbox_pce[b][s].n)) T += gpiece[gbox_pce[b][s].n].wd + 2;
    set_viewport(76, 11, S, 58);
    const int step = (W - 111) / n;
    int x = 105;
    for (int s = 1; s <= n; ++s) {
      pce_type& slot = gbox_pce[b][s];
      slot.x = x;
      slot.y = 40;
      if (!piece_number(slot.n)) continue;
      const piece_type& p = gpiece[slot.n];
      set_rotation(static_cast<float>(p.a * 90));
      draw_image(p.img, x, 40);
      set_rotation(0);
      x += T > S ? step : p.wd + 2;
    }
  }

  set_viewport(0, 77, W, H - 77);
  const int m = gord_pce_n < 0 ? 0 : gord_pce_n > max_pieces ? max_pieces : gord_pce_n;
  for (int j = 1; j <= m; ++j) {
    const pce_type& e = gord_pce[j];
    if (!piece_number(e.n)) continue;
    set_rotation(static_cast<float>(gpiece[e.n].a * 90));
    draw_image(gpiece[e.n].img, e.x, e.y);
    set_rotation(0);
  }
  if (gord_k > 0) number_display(gord_k, W - 29, H - 29);
  reset_viewport();
}

void boxes_reset() {
  gjx = 7;
  gjy = 41;
}

int screen_wide() { return gfull_screen ? 1024 : 800; }
int screen_high() { return gfull_screen ? 768 : 600; }

}  // namespace qv
