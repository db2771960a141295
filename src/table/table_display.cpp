// Drawing the table, the reference picture and the colour swatch that float above
// it, and the help picture that zooms in after the opening.
#include "core/core.h"
#include "table/table.h"

namespace qv {

void draw_piece(int k) {
  const piece_type& p = gpiece[k];
  set_rotation(static_cast<float>(p.a * 90));
  draw_image(p.img, p.x, p.y);
  set_rotation(0);
}

void clear_table() {
  reset_viewport();
  set_cls_color(gred, green, gblue);
  cls();
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
}

void display() {
  clear_table();
  for (int i = 1; i <= gtot; ++i) {
    const int k = gz[i];
    if (gpiece[k].visible == 1) draw_piece(k);
  }
  if (gtidy.k > 0) number_display(gtidy.k, gtidy.x, gtidy.y);
  start_message();
}

void number_display(int n, int x, int y) {
  const std::string t = std::to_string(n);
  set_font(gfont1);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  const int left = x - text_width(t) / 2;
  const int top = y - text_height(t) / 2;
  set_color(0, 0, 0);
  static const int outline[4][2] = {{-2, -2}, {2, 2}, {-2, 2}, {2, -2}};
  for (const auto& o : outline) draw_text(t, left + o[0], top + o[1]);
  set_color(255, 255, 255);
  draw_text(t, left, top);
}

void picture() {
  if (!gpic_visible) return;
  if (!mouse_in(gpic_x, gpic_y, gpic_x + gpic_w, gpic_y + gpic_h)) return;
  gleft_click = 0;
  if (gpic_carrying) {
    gpic_carrying = 0;
    return;
  }
  int mx, my;
  mouse_position(mx, my);
  gpic_dx = mx - gpic_x;
  gpic_dy = my - gpic_y;
  gpic_carrying = 1;
}

void swatch() {
  if (!gswatch_visible || gswatch_px.w <= 0) return;
  int mx, my;
  mouse_position(mx, my);
  const int dx = mx - gswatch_x;
  const int dy = my - gswatch_y;
  if (dx < 0 || dy < 0 || dx >= gswatch_px.w || dy >= gswatch_px.h) return;
  gleft_click = 0;
  int r, g, b, a;
  pixmap_read(gswatch_px, dx, dy, r, g, b, a);
  gred = r;
  green = g;
  gblue = b;
}

int zoom() {
  present();
  display();
  image help = load_image(language_file("images/help0.png"), IMG_PLAIN);
  if (!help) return 0;  // nothing to zoom; the help overlay reports its own picture
  image_mid_handle(help);
  set_color(255, 255, 255);
  set_alpha(1);
  set_blend(blend_mode::alpha);
  bool stop = false;
  int ended = 0;
  for (int i = 1; i <= 200 && !stop; ++i) {
    const int start = millisecs();
    const float s = i / 200.0f;
    set_scale(s, s);
    draw_image(help, 400, 300);
    present();
    // Nothing is cleared between steps: each larger copy lands on the smaller ones.
    // Input is looked at in every step, even when showing the frame took the whole
    // 11 ms (a 60 Hz vertical sync does), or a click would never end the zoom.
    for (;;) {
      event_type ev;
      while (!stop && poll_event(ev)) {
        lens_event(ev);
        if (ev.kind == ev_kind::mouse_down && ev.button == 1) stop = true;
        if ((ev.kind == ev_kind::key_down && ev.key == key_escape) || ev.kind == ev_kind::quit) {
          ended = 1;
          stop = true;
        }
      }
      if (stop || millisecs() - start >= 11) break;
      delay(1);
    }
  }
  set_scale(1, 1);
  free_image(help);
  return ended;
}

}  // namespace qv
