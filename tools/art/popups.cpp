// The confirmation pop-ups and the preferences picture with its yes/no buttons. Their
// button rectangles are where the game tests clicks, so each button is drawn exactly on
// its region and nothing else that looks clickable sits near it.
#include <cstdio>

#include "art.h"
#include "core/tr.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

struct popup_type {
  const char* file;
  int w, h;
  rect_type button;  // the game's click region, right and bottom edges exclusive here
  const char* question;
  const char* detail;
  const char* label;
  rgba_type accent;
  const char* key_hint;
};

// Preference rows: top of the yes/no buttons, which the game draws at x 400 and 462.
constexpr int k_pref_row_top[7] = {44, 100, 156, 212, 268, 324, 380};
constexpr int k_answer_w = 56;  // yes at 400 must end before no starts at 462
constexpr int k_answer_h = 36;

const rgba_type k_card = rgb(246, 241, 231);

}  // namespace

static text_style_type style(int px, float bold, const rgba_type& colour) {
  text_style_type st;
  st.px = px;
  st.bold = bold;
  st.colour = colour;
  return st;
}

// The style at px, or smaller until text fits in width: a translation is never cut and
// never runs into what lies beside it.
static text_style_type fitted(text_style_type st, const std::string& text, float width) {
  while (st.px > 9 && label_width(st, text) > width) --st.px;
  return st;
}

static bool make_popup(const std::string& data, const popup_type& p, std::string& why) {
  canvas_type cv = canvas_make(p.w, p.h, g_panel_top);
  draw_panel(cv);
  float cx = p.w / 2.0f;
  // The exit pop-up's button sits high, so its question takes the band above it
  // alone and the detail goes underneath.
  bool low_button = p.button.y0 > 50;
  const float line_w = p.w - 24.0f;
  const std::string question = _(p.question), detail = _(p.detail);
  const text_style_type asks = fitted(style(17, 0.7f, g_ink), question, line_w);
  const text_style_type tells = fitted(style(13, 0, g_ink_soft), detail, line_w);
  if (low_button) {
    draw_label_centred(cv, asks, question, cx, 24);
    draw_label_centred(cv, tells, detail, cx, 47);
  } else {
    draw_label_centred(cv, asks, question, cx, p.button.y0 / 2.0f);
    draw_label_centred(cv, tells, detail, cx, (p.button.y1 + 3 + p.h) / 2.0f);
  }
  draw_button(cv, p.button, p.accent, _(p.label), 16);
  // The keyboard answer, kept well clear of the button so the region stays unmistakable.
  const std::string key_hint = _(p.key_hint);
  text_style_type hint = fitted(style(12, 0, g_ink_soft), key_hint, p.w - p.button.x1 - 16 - 10);
  draw_label(cv, hint, key_hint, p.button.x1 + 16,
             (p.button.y0 + p.button.y1) / 2.0f + cap_height(hint) / 2.0f);
  return save_png(cv, alpha_rule::plain, data + "images/" + p.file, why);
}

// The size pop-up, one picture per photo shape: the question, a sunken box the game
// draws the photo into, the six count buttons on the regions the game tests, each
// with its number key beside it, and how to answer. The game fades the counts a photo
// is too small for and rings the one Return chooses.
static bool make_size_popup(const std::string& data, const size_layout_type& l,
                            std::string& why) {
  canvas_type cv = canvas_make(size_pop_w, size_pop_h, g_panel_top);
  draw_panel(cv);
  const std::string question = _("How many pieces?");
  draw_label_centred(cv, fitted(style(17, 0.7f, g_ink), question, size_pop_w - 24.0f), question,
                     size_pop_w / 2.0f, 25);
  const rect_type photo{size_photo_x - 2.0f, size_photo_y - 2.0f,
                        size_photo_x + l.photo_w + 2.0f, size_photo_y + l.photo_h + 2.0f};
  fill_sdf(cv, grow(photo, 1), [=](float x, float y) { return sd_round_rect(x, y, photo, 2); },
           flat(rgb(92, 78, 64)));
  const text_style_type key = style(14, 0.5f, g_ink_soft);
  for (int k = 0; k < 6; ++k) {
    const float x = l.button_x[k], y = l.button_y[k];
    char count[64];
    std::snprintf(count, sizeof count, tr_n("%d piece", "%d pieces", photo_sizes[k]),
                  photo_sizes[k]);
    draw_button(cv, {x, y, x + size_button_w, y + size_button_h}, g_accent_go, count, 14);
    const std::string digit = std::to_string(k + 1);
    draw_label(cv, key, digit, x - 8 - label_width(key, digit),
               y + size_button_h / 2.0f + cap_height(key) / 2.0f);
  }
  const std::string how = _("Click a size or press its number  \u00b7  Esc: no jigsaw");
  draw_label_centred(cv, fitted(style(12, 0, g_ink_soft), how, size_pop_w - 24.0f), how,
                     size_pop_w / 2.0f, size_pop_h - 22.0f);
  return save_png(cv, alpha_rule::plain, data + "images/" + l.file, why);
}

bool make_popups(const std::string& data, std::string& why) {
  // TRANSLATORS: the pop-ups' words. Esc and Y are the keys the game answers to, on
  // every keyboard: keep them as they are.
  const popup_type popups[] = {
      {"exit.png", 376, 110, {149, 29, 227, 80}, N_("Exit Quarvel?"),
       N_("Your place is kept for next time."), N_("Exit"), g_accent_stop, N_("or press Esc")},
      {"reload.png", 394, 116, {154, 68, 240, 100}, N_("Start this jigsaw again?"),
       N_("All its pieces are scattered afresh."), N_("Reload"), g_accent_go, N_("or press Y")},
      {"quick_pick.png", 394, 116, {154, 68, 240, 100}, N_("Start a random jigsaw?"),
       N_("One is picked for you from the library."), N_("Pick"), g_accent_go, N_("or press Y")},
      {"do_new.png", 394, 116, {154, 68, 240, 100}, N_("Start the next unsaved jigsaw?"),
       N_("The first library jigsaw you have not saved."), N_("Start"), g_accent_go, N_("or press Y")},
      {"fetch.png", 394, 116, {154, 68, 240, 100}, N_("Resume the jigsaw you saved last?"),
       N_("It comes back just as you left it."), N_("Fetch"), g_accent_go, N_("or press Y")},
  };
  for (const popup_type& p : popups)
    if (!make_popup(data, p, why)) return false;
  for (const size_layout_type& l : gsize_layout)
    if (!make_size_popup(data, l, why)) return false;
  return true;
}

// One answer button on the card colour, so it sits seamlessly on its preference row.
static bool make_answer(const std::string& data, const char* file, const std::string& label,
                        const rgba_type& accent, bool chosen, std::string& why) {
  canvas_type cv = canvas_make(k_answer_w, k_answer_h, k_card);
  rect_type r{3, 3, k_answer_w - 3.0f, k_answer_h - 5.0f};
  if (chosen) {
    draw_button(cv, r, accent, label, 15);
  } else {
    // Greyed: a flat, sunken-looking pill with faded text, plainly not the answer.
    rgba_type grey = rgb(214, 208, 198);
    fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, r, 7); },
             flat(rgb(180, 172, 160)));
    rect_type in = grow(r, -1);
    fill_sdf(cv, grow(r, 1), [=](float x, float y) { return sd_round_rect(x, y, in, 6); },
             vertical_gradient(in.y0, in.y1, shade(grey, 0.94f), grey));
    draw_label_centred(cv, fitted(style(15, 0.6f, rgb(150, 142, 132)), label, r.x1 - r.x0 - 8),
                       label, k_answer_w / 2.0f,
                       (r.y0 + r.y1) / 2.0f);
  }
  return save_png(cv, alpha_rule::plain, data + "images/" + file, why);
}

bool make_preferences(const std::string& data, std::string& why) {
  const char* labels[7][2] = {
      {N_("Automatic help"), N_("A click on nothing opens the help")},
      {N_("Start in large size (1024 × 768)"), N_("Takes effect at the next start")},
      {N_("Sound and music"), N_("The click, the chime and the music")},
      {N_("Start in a window"), N_("Otherwise full screen, from the next start")},
      {N_("Show the start hint"), N_("“press H at any time for Help”")},
      {N_("Confirm saving"), N_("Says “jigsaw saved” after each save")},
      {N_("Keep one table colour"), N_("New jigsaws get the table's colour as it is now")},
  };
  const int w = 560, h = 500;
  canvas_type cv = canvas_make(w, h, g_panel_top);
  draw_panel(cv);
  draw_label_centred(cv, style(20, 0.8f, g_ink), _("Preferences"), w / 2.0f, 20);
  for (int i = 0; i < 7; ++i) {
    int top = k_pref_row_top[i];
    // A flat card per row: the yes/no buttons are drawn onto it by the game, and their
    // images carry the same colour round their edges.
    rect_type card{14, top - 8.0f, w - 14.0f, top + 44.0f};
    fill_sdf(cv, grow(card, 1), [=](float x, float y) { return sd_round_rect(x, y, card, 6); },
             flat(rgb(205, 194, 176)));
    rect_type in = grow(card, -1);
    fill_sdf(cv, grow(card, 1), [=](float x, float y) { return sd_round_rect(x, y, in, 5); },
             flat(k_card));
    // The words end before the answer spots at x 400, whatever their language.
    const std::string name = _(labels[i][0]), note = _(labels[i][1]);
    draw_label(cv, fitted(style(15, 0.55f, g_ink), name, 362), name, 30, top + 14.0f);
    draw_label(cv, fitted(style(12, 0, g_ink_soft), note, 362), note, 30, top + 31.0f);
  }
  draw_button(cv, {202, 443, 257, 477}, g_accent_yes, _("Accept"), 13);
  draw_button(cv, {273, 443, 349, 477}, g_accent_quiet, _("Cancel"), 13);
  if (!save_png(cv, alpha_rule::plain, data + "images/prefer.png", why)) return false;
  const std::string yes = _("Yes"), no = _("No");
  return make_answer(data, "yes.png", yes, g_accent_yes, true, why) &&
         make_answer(data, "no.png", no, g_accent_stop, true, why) &&
         make_answer(data, "yes_grey.png", yes, g_accent_yes, false, why) &&
         make_answer(data, "no_grey.png", no, g_accent_stop, false, why);
}

