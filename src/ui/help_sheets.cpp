// What each help picture says, row by row, and where its rows lie. The art tool draws
// the pictures from this table and the game finds its hotspots in it.
#include <algorithm>

#include "core/tr.h"
#include "ui/ui.h"

namespace qv {

namespace {

constexpr help_row_type dealt_d = {'D', N_("Start the next unsaved jigsaw")};
constexpr help_row_type size_f = {'F', N_("Switch the screen size")};
constexpr help_row_type close_h = {'H', N_("Close this help")};
constexpr help_row_type kill_k = {'K', N_("Kill jigsaws from the library")};
constexpr help_row_type load_l = {'L', N_("Load a saved jigsaw")};
constexpr help_row_type new_n = {'N', N_("Choose a new jigsaw")};
constexpr help_row_type pick_q = {'Q', N_("Quick pick: a random jigsaw")};
constexpr help_row_type save_s = {'S', N_("Save the jigsaw")};
constexpr help_row_type back = {'-', N_("Back to the table")};
constexpr help_row_type undo_z = {'<', N_("Undo the last move")};
constexpr help_row_type redo_y = {'>', N_("Redo the move undone")};
constexpr help_row_type time_9 = {'9', N_("Show / hide the time in the title")};

constexpr help_row_type table_rows[] = {
    {'A', N_("Show all pieces")},
    {'B', N_("Sort pieces into boxes")},
    {'C', N_("Show / hide the colour swatch")},
    dealt_d,
    {'E', N_("Show / hide the edge pieces")},
    size_f,
    {'G', N_("Show / hide the joined groups")},
    close_h,
    {'I', N_("Preferences")},
    {'J', N_("Push the edge pieces to the sides")},
    kill_k,
    load_l,
    {'M', N_("Put the first piece in its place")},
    new_n,
    {'O', N_("Show / hide unboxed loose pieces")},
    {'=', N_("Fetch the jigsaw you saved last")},
    {'P', N_("Show / hide the picture")},
    pick_q,
    {'R', N_("Reload: scatter this jigsaw again")},
    save_s,
    {'T', N_("Tidy the loose pieces near here")},
    {'U', N_("Turn every piece upright")},
    {'V', N_("Restart nearly assembled")},
    {'W', N_("Window / full screen")},
    {'Z', N_("Hide all pieces")},
    {'1', N_("Show / hide the pieces of box 1")},
    {'2', N_("Show / hide the pieces of box 2")},
    {'3', N_("Show / hide the pieces of box 3")},
    {'4', N_("Show / hide the pieces of box 4")},
    {'5', N_("Show / hide the pieces of box 5")},
    time_9,
    undo_z,
    redo_y,
    // Held, not typed: its row only tells of it, and a click on it does nothing.
    {' ', N_("Hold for a magnifier")},
    {'-', N_("Exit")},
};

constexpr help_row_type box_rows[] = {
    {'B', N_("Lay out the loose pieces again")},
    dealt_d,
    size_f,
    close_h,
    {'I', N_("Preferences")},
    kill_k,
    load_l,
    {'M', N_("File the pieces matching this box")},
    new_n,
    {'P', N_("Show / hide the picture")},
    pick_q,
    save_s,
    {'Z', N_("Hide all pieces, go to the table")},
    {'0', N_("Empty this box")},
    {'1', N_("Open box 1")},
    {'2', N_("Open box 2")},
    {'3', N_("Open box 3")},
    {'4', N_("Open box 4")},
    {'5', N_("Open box 5")},
    time_9,
    undo_z,
    redo_y,
    back,
};

constexpr help_row_type load_rows[] = {dealt_d, size_f, close_h, kill_k,
                                       new_n,   pick_q, save_s,  back};
constexpr help_row_type new_rows[] = {dealt_d, size_f, close_h, kill_k,
                                      load_l,  pick_q, save_s,  back};
constexpr help_row_type delete_rows[] = {
    {'A', N_("Mark every jigsaw on this page")},
    dealt_d,
    size_f,
    close_h,
    {'K', N_("Kill the marked jigsaws")},
    load_l,
    new_n,
    pick_q,
    save_s,
    {'U', N_("Clear the marks on this page")},
    back,
};

template <size_t N>
constexpr int count(const help_row_type (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

const help_sheet_type ghelp_sheet[5] = {
    {game_state::jigsaw, "images/help0.png", N_("Help: the table"), 12, 18, count(table_rows), table_rows},
    {game_state::box, "images/help1.png", N_("Help: the box screen"), 14, 12, count(box_rows), box_rows},
    {game_state::load1, "images/help2.png", N_("Help: saved jigsaws"), 16, 4, count(load_rows), load_rows},
    {game_state::new1, "images/help3.png", N_("Help: the library"), 16, 4, count(new_rows), new_rows},
    {game_state::delete1, "images/help4.png", N_("Help: killing jigsaws"), 16, 6, count(delete_rows),
     delete_rows},
};

std::string help_key_name(char letter) {
  switch (letter) {
    // Escape does what the way-back row does on each screen.
    // TRANSLATORS: the Escape key as its cap is labelled on the player's keyboard.
    case '-': return _("Esc");
    // TRANSLATORS: Control and Z, as the keys are labelled (German keyboards say Strg).
    case '<': return _("Ctrl Z");
    // TRANSLATORS: Control and Y, as the keys are labelled (German keyboards say Strg).
    case '>': return _("Ctrl Y");
    // TRANSLATORS: the space bar as its cap is labelled (German keyboards say Leertaste).
    case ' ': return _("Space");
    default: return std::string(1, letter);
  }
}

int help_sheet_h(const help_sheet_type& s) {
  return s.first_top + help_row_h * std::max(s.in_col1, s.n - s.in_col1) + help_footer_h;
}

}  // namespace qv
