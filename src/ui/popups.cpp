// Confirmation pop-ups: a picture in the middle of the screen with one button, and
// the helpers for pictures drawn centred on the screen.
#include "ui/ui.h"

namespace qv {

namespace {

struct popup_type {
  const char* name;
  image* img;
  int x1, y1, x2, y2;  // button region, inclusive, relative to the picture
  int key;             // the one key that does not dismiss it
};

const popup_type gpopups[] = {
    {"X", &gexit_img, 149, 29, 226, 79, 27},
    {"R", &greload_img, 154, 68, 239, 99, 'R'},
    {"Q", &gquick_pick_img, 154, 68, 239, 99, 'Q'},
    {"D", &gdo_new_img, 154, 68, 239, 99, 'D'},
    {"=", &gfetch_img, 154, 68, 239, 99, 187},
};

const popup_type* current_popup() {
  for (const popup_type& p : gpopups)
    if (gpop == p.name) return &p;
  return nullptr;
}

}  // namespace

void centre_draw(image img, int shadow) {
  if (!img) return;
  const int x = (screen_w() - image_width(img)) / 2;
  const int y = (screen_h() - image_height(img)) / 2;
  if (shadow) {
    const blend_mode old = get_blend();
    set_blend(blend_mode::alpha);
    set_color(0, 0, 0);
    set_alpha(0.5f);
    draw_image(img, x + 7, y + 7);
    set_color(255, 255, 255);
    set_alpha(1);
    set_blend(old);
  }
  draw_image(img, x, y);
}

int cmouse_in(image img, int x1, int y1, int x2, int y2) {
  if (!img) return 0;
  const int x = (screen_w() - image_width(img)) / 2;
  const int y = (screen_h() - image_height(img)) / 2;
  int mx, my;
  mouse_position(mx, my);
  return (x + x1 <= mx && mx <= x + x2 && y + y1 <= my && my <= y + y2) ? 1 : 0;
}

void pop_display() {
  if (const popup_type* p = current_popup()) centre_draw(*p->img, 1);
}

int pop_check(std::string& pop) {
  const popup_type* p = current_popup();
  if (!p) return 0;
  pop = gpop;
  const int on_button = cmouse_in(*p->img, p->x1, p->y1, p->x2, p->y2);
  gpop = "";
  return on_button;
}

void pop_key(int key) {
  const popup_type* p = current_popup();
  if (p && key != p->key) gpop = "";
}

}  // namespace qv
