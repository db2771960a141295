// The preferences screen: seven yes/no rows on one picture, accept and cancel.
#include "core/core.h"
#include "puzzle/puzzle.h"
#include "ui/ui.h"

namespace qv {

int gauto_helpk = -1;
int gfull_screenk, gsoundk, gwindowk, ghelp_popupk;

namespace {

image gprefer_img, gyes_img, gno_img, gyes_grey_img, gno_grey_img;

// Rows 6 and 7 are edited live, with no shadow; these hold their values from when the
// screen opened, so that cancel can drop their changes with the others'.
int gsave_was, gbgd_save_was;

constexpr int k_rows = 7;
constexpr int k_row_offset[k_rows + 1] = {0, 44, 100, 156, 212, 268, 324, 380};
constexpr int k_yes_dx = 400, k_no_dx = 462;

// The value row r (1..7) shows and edits.
int* row_value(int r) {
  int* const values[k_rows + 1] = {nullptr,   &gauto_helpk, &gfull_screenk, &gsoundk,
                                   &gwindowk, &ghelp_popupk, &gsave,        &gbgd_save};
  return values[r];
}

// Rows 1 to 5: the live value and its shadow.
struct shadow_type {
  int* live;
  int* shadow;
};
const shadow_type k_shadows[] = {{&gauto_help, &gauto_helpk},
                                 {&gfull_screen0, &gfull_screenk},
                                 {&gsound, &gsoundk},
                                 {&gwindow0, &gwindowk},
                                 {&ghelp_popup, &ghelp_popupk}};

void load_shadows() {
  for (const shadow_type& s : k_shadows) *s.shadow = *s.live;
  gsave_was = gsave;
  gbgd_save_was = gbgd_save;
}

void load_images() {
  if (gprefer_img) return;
  gprefer_img = load_image(language_file("images/prefer.png"), IMG_PLAIN);
  gyes_img = load_image(language_file("images/yes.png"), IMG_PLAIN);
  gno_img = load_image(language_file("images/no.png"), IMG_PLAIN);
  gyes_grey_img = load_image(language_file("images/yes_grey.png"), IMG_PLAIN);
  gno_grey_img = load_image(language_file("images/no_grey.png"), IMG_PLAIN);
}

int in(int mx, int my, int x1, int y1, int x2, int y2) {
  return x1 <= mx && mx <= x2 && y1 <= my && my <= y2;
}

// Accept: the shadows become the live values and go to the file. When the file can't
// be written the failure has been shown and the screen stays, so the player can try
// again or cancel knowing nothing was stored.
void accept() {
  for (const shadow_type& s : k_shadows) *s.live = *s.shadow;
  // What is now live is what a later cancel returns to.
  gsave_was = gsave;
  gbgd_save_was = gbgd_save;
  if (save_prefer()) gstate = game_state::jigsaw;
}

void click(int x0, int y0) {
  int mx, my;
  mouse_position(mx, my);
  if (in(mx, my, x0 + 202, y0 + 443, x0 + 256, y0 + 476)) return accept();
  if (in(mx, my, x0 + 273, y0 + 443, x0 + 348, y0 + 476)) return prefer_cancel();
  const int w = image_width(gyes_img), h = image_height(gno_img);
  for (int r = 1; r <= k_rows; ++r) {
    const int top = y0 + k_row_offset[r];
    if (in(mx, my, x0 + k_yes_dx, top, x0 + k_yes_dx + w, top + h)) {
      *row_value(r) = 1;
      return;
    }
    if (in(mx, my, x0 + k_no_dx, top, x0 + k_no_dx + w, top + h)) {
      *row_value(r) = 0;
      return;
    }
  }
}

}  // namespace

void yes_no(int x, int y, int dx, int value) {
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  draw_image(value ? gyes_img : gyes_grey_img, x, y);
  draw_image(value ? gno_grey_img : gno_img, x + dx, y);
}

void prefer_cancel() {
  // Shadows never loaded mean the screen never showed: there is nothing to drop.
  if (gauto_helpk != -1) {
    gsave = gsave_was;
    gbgd_save = gbgd_save_was;
  }
  gauto_helpk = -1;
  gstate = game_state::jigsaw;
}

void prefer() {
  if (gauto_helpk == -1) load_shadows();
  reset_viewport();
  set_cls_color(gred, green, gblue);
  cls();
  load_images();
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  centre_draw(gprefer_img, 1);
  const int x0 = (screen_w() - image_width(gprefer_img)) / 2;
  const int y0 = (screen_h() - image_height(gprefer_img)) / 2;
  for (int r = 1; r <= k_rows; ++r)
    yes_no(x0 + k_yes_dx, y0 + k_row_offset[r], k_no_dx - k_yes_dx, *row_value(r));

  if (!gleft_click) return;
  gleft_click = 0;
  click(x0, y0);
}

void prefer_screen_reset() {
  gprefer_img = gyes_img = gno_img = gyes_grey_img = gno_grey_img = nullptr;
  gauto_helpk = -1;
  gfull_screenk = gsoundk = gwindowk = ghelp_popupk = 0;
  gsave_was = gbgd_save_was = 0;
}

}  // namespace qv
