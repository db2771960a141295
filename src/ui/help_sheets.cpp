// What each help picture says, row by row, and where its rows lie. The art tool draws
// the pictures from this table and the game finds its hotspots in it.
#include <algorithm>

#include "ui/ui.h"

namespace qv {

namespace {

constexpr help_row_type dealt_d = {'D', "Start the next unsaved jigsaw"};
constexpr help_row_type size_f = {'F', "Switch the screen size"};
constexpr help_row_type close_h = {'H', "Close this help"};
constexpr help_row_type kill_k = {'K', "Kill jigsaws from the library"};
constexpr help_row_type load_l = {'L', "Load a saved jigsaw"};
constexpr help_row_type new_n = {'N', "Choose a new jigsaw"};
constexpr help_row_type pick_q = {'Q', "Quick pick: a random jigsaw"};
constexpr help_row_type save_s = {'S', "Save the jigsaw"};
constexpr help_row_type back = {'-', "Back to the table"};
constexpr help_row_type undo_z = {'<', "Undo the last move"};
constexpr help_row_type redo_y = {'>', "Redo the move undone"};
constexpr help_row_type time_9 = {'9', "Show / hide the time in the title"};

constexpr help_row_type table_rows[] = {
    {'A', "Show all pieces"},
    {'B', "Sort pieces into boxes"},
    {'C', "Show / hide the colour swatch"},
    dealt_d,
    {'E', "Show / hide the edge pieces"},
    size_f,
    {'G', "Show / hide the joined groups"},
    close_h,
    {'I', "Preferences"},
    {'J', "Push the edge pieces to the sides"},
    kill_k,
    load_l,
    {'M', "Put the first piece in its place"},
    new_n,
    {'O', "Show / hide unboxed loose pieces"},
    {'=', "Fetch the jigsaw you saved last"},
    {'P', "Show / hide the picture"},
    pick_q,
    {'R', "Reload: scatter this jigsaw again"},
    save_s,
    {'T', "Tidy the loose pieces near here"},
    {'U', "Turn every piece upright"},
    {'V', "Restart nearly assembled"},
    {'W', "Window / full screen"},
    {'Z', "Hide all pieces"},
    {'1', "Show / hide the pieces of box 1"},
    {'2', "Show / hide the pieces of box 2"},
    {'3', "Show / hide the pieces of box 3"},
    {'4', "Show / hide the pieces of box 4"},
    {'5', "Show / hide the pieces of box 5"},
    time_9,
    undo_z,
    redo_y,
    // Held, not typed: its row only tells of it, and a click on it does nothing.
    {' ', "Hold for a magnifier"},
    {'-', "Exit"},
};

constexpr help_row_type box_rows[] = {
    {'B', "Lay out the loose pieces again"},
    dealt_d,
    size_f,
    close_h,
    {'I', "Preferences"},
    kill_k,
    load_l,
    {'M', "File the pieces matching this box"},
    new_n,
    {'P', "Show / hide the picture"},
    pick_q,
    save_s,
    {'Z', "Hide all pieces, go to the table"},
    {'0', "Empty this box"},
    {'1', "Open box 1"},
    {'2', "Open box 2"},
    {'3', "Open box 3"},
    {'4', "Open box 4"},
    {'5', "Open box 5"},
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
    {'A', "Mark every jigsaw on this page"},
    dealt_d,
    size_f,
    close_h,
    {'K', "Kill the marked jigsaws"},
    load_l,
    new_n,
    pick_q,
    save_s,
    {'U', "Clear the marks on this page"},
    back,
};

template <size_t N>
constexpr int count(const help_row_type (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

const help_sheet_type ghelp_sheet[5] = {
    {game_state::jigsaw, "images/help0.png", "Help: the table", 12, 18, count(table_rows), table_rows},
    {game_state::box, "images/help1.png", "Help: the box screen", 14, 12, count(box_rows), box_rows},
    {game_state::load1, "images/help2.png", "Help: saved jigsaws", 16, 4, count(load_rows), load_rows},
    {game_state::new1, "images/help3.png", "Help: the library", 16, 4, count(new_rows), new_rows},
    {game_state::delete1, "images/help4.png", "Help: killing jigsaws", 16, 6, count(delete_rows),
     delete_rows},
};

std::string help_key_name(char letter) {
  switch (letter) {
    case '-': return "Esc";  // Escape does what the way-back row does on each screen
    case '<': return "Ctrl Z";
    case '>': return "Ctrl Y";
    case ' ': return "Space";
    default: return std::string(1, letter);
  }
}

int help_sheet_h(const help_sheet_type& s) {
  return s.first_top + help_row_h * std::max(s.in_col1, s.n - s.in_col1) + help_footer_h;
}

}  // namespace qv
