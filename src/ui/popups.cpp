// Confirmation pop-ups: a picture in the middle of the screen with one button; the
// size pop-up over a photo to be cut; and the helpers for pictures drawn centred on the
// screen.
#include <algorithm>

#include "library/library.h"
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

// ---- the size pop-up

struct size_pop_type {
  image picture[2] = {nullptr, nullptr};  // as gsize_layout; loaded on first use
  image photo = nullptr;                  // the offered photo, fitted to its box
  int photo_of = 0;                       // the offer it shows (gphoto.id)
};
size_pop_type gsize;

const size_layout_type& size_layout() {
  return gsize_layout[gphoto.picture.h > gphoto.picture.w ? 1 : 0];
}

image size_picture() {
  const int k = gphoto.picture.h > gphoto.picture.w ? 1 : 0;
  if (!gsize.picture[k]) gsize.picture[k] = load_image(language_file(std::string("images/") + gsize_layout[k].file), IMG_PLAIN);
  return gsize.picture[k];
}

// The pop-up's top-left corner: centred as centre_draw puts its picture.
void size_origin(int& x, int& y) {
  x = (screen_w() - size_pop_w) / 2;
  y = (screen_h() - size_pop_h) / 2;
}

bool offered(int pieces) {
  return std::find(gphoto.counts.begin(), gphoto.counts.end(), pieces) != gphoto.counts.end();
}

void size_display() {
  if (!gsize.photo && gphoto.picture.w > 0) {
    // One preview per offer, made when it first shows and kept while it is asked.
    const size_layout_type& l = size_layout();
    gsize.photo = image_from_pixmap(pixmap_resize(gphoto.picture, l.photo_w, l.photo_h), IMG_PLAIN);
    gsize.photo_of = gphoto.id;
  }
  const image picture = size_picture();
  int x0, y0;
  size_origin(x0, y0);
  if (picture) {
    centre_draw(picture, 1);
  } else {
    // Without its picture (a damaged data folder) the pop-up still answers its keys:
    // a plain panel keeps the photo and the choice visible.
    set_color(246, 241, 231);
    draw_rect(x0, y0, size_pop_w, size_pop_h);
    set_color(255, 255, 255);
  }
  if (gsize.photo) draw_image(gsize.photo, x0 + size_photo_x, y0 + size_photo_y);
  const size_layout_type& l = size_layout();
  const blend_mode old = get_blend();
  set_blend(blend_mode::alpha);
  for (int k = 0; k < 6; ++k) {
    const int bx = x0 + l.button_x[k], by = y0 + l.button_y[k];
    if (!offered(photo_sizes[k])) {
      // Too many pieces for this photo: faded into the panel, plainly not a choice.
      set_color(240, 234, 222);
      set_alpha(0.8f);
      draw_rect(bx - 24, by - 2, size_button_w + 28, size_button_h + 6);
    } else if (photo_sizes[k] == gphoto.marked) {
      // The ring round the count Return chooses: the last one chosen.
      set_color(38, 33, 30);
      set_alpha(1);
      draw_rect(bx - 4, by - 4, size_button_w + 8, 2);
      draw_rect(bx - 4, by + size_button_h + 2, size_button_w + 8, 2);
      draw_rect(bx - 4, by - 4, 2, size_button_h + 8);
      draw_rect(bx + size_button_w + 2, by - 4, 2, size_button_h + 8);
    }
  }
  set_alpha(1);
  set_color(255, 255, 255);
  set_blend(old);
}

}  // namespace

int size_click() {
  if (gpop != "S") return 0;
  int x0, y0, mx, my;
  size_origin(x0, y0);
  mouse_position(mx, my);
  const size_layout_type& l = size_layout();
  for (int k = 0; k < 6; ++k) {
    const int bx = x0 + l.button_x[k], by = y0 + l.button_y[k];
    if (bx <= mx && mx < bx + size_button_w && by <= my && my < by + size_button_h &&
        offered(photo_sizes[k]))
      return photo_sizes[k];
  }
  return 0;
}

int size_key(int key) {
  if (gpop != "S") return 0;
  if (key == key_escape) return -1;
  if (key == key_return) return gphoto.marked;
  if (key >= '1' && key <= '6' && offered(photo_sizes[key - '1'])) return photo_sizes[key - '1'];
  return 0;
}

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
  if (gpop == "S") size_display();
  if (const popup_type* p = current_popup()) centre_draw(*p->img, 1);
}

void pop_tidy() {
  if (gsize.photo && (gpop != "S" || gsize.photo_of != gphoto.id)) {
    free_image(gsize.photo);
    gsize.photo = nullptr;
    gsize.photo_of = 0;
  }
}

int pop_check(std::string& pop) {
  const popup_type* p = current_popup();
  if (!p) return 0;
  pop = gpop;
  const int on_button = cmouse_in(*p->img, p->x1, p->y1, p->x2, p->y2);
  gpop = "";
  return on_button;
}

void popups_reset() { gsize = size_pop_type{}; }

void pop_key(int key) {
  const popup_type* p = current_popup();
  if (p && key != p->key) gpop = "";
}

}  // namespace qv
