// The game's operations by name, for `call`.
#include <cstdlib>

#include "boxes/boxes.h"
#include "platform/headless.h"
#include "ui/ui.h"
#include "library/library.h"
#include "puzzle/puzzle.h"
#include "script.h"
#include "app/app.h"
#include "table/table.h"

using namespace qv;

namespace {

// A missing argument reads as 0. strtol takes leading digits only, so "12x" gives 12 and a word
// without digits gives 0.
int num(const std::vector<std::string>& a, size_t i) {
  return i < a.size() ? static_cast<int>(strtol(a[i].c_str(), nullptr, 10)) : 0;
}

// A missing text argument reads as "".
std::string str(const std::vector<std::string>& a, size_t i) { return i < a.size() ? a[i] : ""; }

// Wrappers by the shape of the operation, so the table below stays one line each.
operation_fn none(void (*f)()) {
  // An operation with nothing to answer returns 0, which cmd_call stores as the script's result.
  return [f](const std::vector<std::string>&) {
    f();
    return 0;
  };
}
// The function's own int answer becomes the script's result.
operation_fn result(int (*f)()) {
  return [f](const std::vector<std::string>&) { return f(); };
}
// Arguments beyond the first are ignored by this and the other wrappers.
operation_fn one_int(void (*f)(int)) {
  return [f](const std::vector<std::string>& a) {
    f(num(a, 0));
    return 0;
  };
}
// Missing text arrives as "", never as a failure.
operation_fn one_string(void (*f)(const std::string&)) {
  return [f](const std::vector<std::string>& a) {
    f(str(a, 0));
    return 0;
  };
}
// An operation on a screen, given by its name ("new1", "delete1", ...).
operation_fn one_state(void (*f)(game_state)) {
  // s starts as game_state::none. state_from_name's answer isn't checked, so f runs even for a
  // name it doesn't know.
  return [f](const std::vector<std::string>& a) {
    game_state s = game_state::none;
    state_from_name(str(a, 0), s);
    f(s);
    return 0;
  };
}
// An operation that answers with a name: the name goes to `result_text`, and `result`
// is 1 when it is not "".
operation_fn name_result(std::string (*f)()) {
  // Leaves the text in gscript_result_text and also returns a 0/1 result, so a scenario can test
  // either one.
  return [f](const std::vector<std::string>&) {
    gscript_result_text = f();
    return gscript_result_text.empty() ? 0 : 1;
  };
}

}  // namespace

// The table of operations cmd_call looks up by the word after `call`. Each entry receives the
// argument words after evaluation: numbers as decimal text, quoted paths already expanded.
const std::map<std::string, operation_fn>& operations() {
  // A function-local static is built once, on the first call, and shared by every later call.
  static const std::map<std::string, operation_fn> m = {
      // start-up and folders
      {"save_dir", none(save_dir)},
      {"make_dir", one_string(make_dir)},
      {"mac_init", none(mac_init)},
      {"mac_files_666", one_string(mac_files_666)},
      {"error_exit", one_string(error_exit)},
      {"init", none(init)},
      // screen modes
      {"graphics_set", [](const auto& a) { return graphics_set(num(a, 0), num(a, 1)); }},
      {"screen_set", none(screen_set)},
      {"full_screen", none(full_screen)},
      {"window", none(window)},
      {"f2", none(f2)},
      // text and messages
      {"message",
       [](const auto& a) {
         // The third argument is read as a float and defaults to 0.5 when absent. A word strtof
         // can't read gives 0.
         message(str(a, 0), num(a, 1), a.size() > 2 ? strtof(a[2].c_str(), nullptr) : 0.5f);
         return 0;
       }},
      {"please_wait", one_string(please_wait)},
      {"start_message", none(start_message)},
      {"text",
       [](const auto& a) {
         // The arguments are the text followed by four whole numbers, each 0 when missing.
         text(str(a, 0), num(a, 1), num(a, 2), num(a, 3), num(a, 4));
         return 0;
       }},
      {"text_aa",
       [](const auto& a) {
         // Like text, with a fifth number.
         text_aa(str(a, 0), num(a, 1), num(a, 2), num(a, 3), num(a, 4), num(a, 5));
         return 0;
       }},
      // the command and screen tables, the main loop's own steps
      {"run_key", one_int(run_key)},
      {"run_help_row",
       [](const auto& a) {
         const std::string letter = str(a, 1);
         // Only the first character of the second word is used, and an empty or missing word
         // becomes '-'.
         run_help_row(num(a, 0), letter.empty() ? '-' : letter[0]);
         return 0;
       }},
      {"answer_pop", one_string(answer_pop)},
      {"state_frame", none(state_frame)},
      {"help_hotspot", result(help_hotspot)},
      {"help_sheet_of",
       [](const auto& a) {
         // Reads the screen name like one_state, but answers help_sheet_of's number as the result.
         game_state s = game_state::none;
         state_from_name(str(a, 0), s);
         return help_sheet_of(s);
       }},
      {"flight_ended", none(flight_ended)},
      {"opening_ended", none(opening_ended)},
      {"wire_layers", none(wire_layers)},
      {"open_photos",
       [](const auto& a) {
         // The whole argument list is passed on, with any quoted paths already expanded by the
         // runner.
         open_photos(a);
         return 0;
       }},
      {"add_photo",
       [](const auto& a) {
         // Same shape as name_result, but add_photo takes a path argument.
         gscript_result_text = add_photo(str(a, 0));
         return gscript_result_text.empty() ? 0 : 1;
       }},
      {"save_folder", name_result(save_folder)},
      {"restart_pages", none(restart_pages)},
      {"show_all", one_int(show_all)},
      {"lay_out_nearly_assembled", none(lay_out_nearly_assembled)},
      // the lens
      {"lens_hold",
       [](const auto& a) {
         // A nonzero second argument means true. The answer is glens read after the hold, so a
         // scenario sees the lens state it produced.
         lens_hold(num(a, 0), num(a, 1) != 0);
         return glens;
       }},
      {"lens_wheel", one_int(lens_wheel)},
      {"lens_draw", none(lens_draw)},
      {"lens_reset", none(lens_reset)},
      // sounds
      {"music_start", none(music_start)},
      {"music_stop", none(music_stop)},
      {"click", none(click)},
      {"magic", none(magic)},
      // pop-ups
      {"pop_display", none(pop_display)},
      {"pop_check", none(pop_click)},
      {"pop_key", one_int(pop_key)},
      // preferences
      {"fetch_prefer", none(fetch_prefer)},
      {"save_prefer", result(save_prefer)},
      // puzzle state, folders, scattering
      {"align", one_int(align)},
      {"complete", result(complete)},
      {"load_fixed", [](const auto& a) { return load_fixed(str(a, 0)); }},
      {"load_kelpo", none(load_kelpo)},
      {"p_rand",
       [](const auto& a) {
         // The first argument picks the piece in gpiece by index; a missing argument picks piece
         // 0.
         p_rand(gpiece[num(a, 0)]);
         return 0;
       }},
      {"shuffle", none(shuffle)},
      {"all", none(all)},
      {"wow", none(wow)},
      {"title", none(title)},
      // the table
      {"jigsaw", none(jigsaw)},
      {"jigsaw_left_click", none(jigsaw_left_click)},
      {"carry_draw", none(carry_draw)},
      {"mouse_on_piece", [](const auto& a) { return mouse_on_piece(num(a, 0)); }},
      {"which", result(which)},
      {"move_one_to_top", one_int(move_one_to_top)},
      {"move_to_top", one_int(move_to_top)},
      {"mouse_in",
       [](const auto& a) { return mouse_in(num(a, 0), num(a, 1), num(a, 2), num(a, 3)); }},
      {"close", [](const auto& a) { return close(gpiece[num(a, 0)], gpiece[num(a, 1)]); }},
      {"process", none(process)},
      {"edge_check", none(edge_check)},
      {"clear_table", none(clear_table)},
      {"display", none(display)},
      {"number_display",
       [](const auto& a) {
         // Three whole numbers, passed in the order given.
         number_display(num(a, 0), num(a, 1), num(a, 2));
         return 0;
       }},
      {"picture", none(picture)},
      {"swatch", none(swatch)},
      {"zoom", result(zoom)},
      {"anim", none(anim)},
      {"solve", none(solve)},
      {"flash", one_string(flash)},
      {"flash1", [](const auto& a) { return flash1(str(a, 0), num(a, 1), num(a, 2)); }},
      {"unrotate", none(unrotate)},
      {"unrotate_gp", one_int(unrotate_gp)},
      {"unrotate_all_gps", none(unrotate_all_gps)},
      // boxes and the box screen
      {"box_display", none(box_display)},
      {"box_visible", none(box_visible)},
      {"box_inc", none(box_inc)},
      {"box_dec", none(box_dec)},
      {"box_remove", one_int(box_remove)},
      {"box_remove_gps", none(box_remove_gps)},
      {"boxes_init", none(boxes_init)},
      {"box1", none(box1)},
      {"box_which", result(box_which)},
      {"ord", [](const auto& a) { return ord(num(a, 0)); }},
      {"ord_init", none(ord_init)},
      {"ord_xy", none(ord_xy)},
      {"box_repair", none(box_repair)},
      // rearrange LEN N: shuffles the list 0, 1, .., LEN with n = N; the list goes to
      // result_text, its entries separated by blanks.
      {"rearrange",
       [](const auto& a) {
         // Example: rearrange 4 N fills 0 1 2 3 4, which is LEN + 1 entries, before the shuffle.
         std::vector<int> list;
         // A negative LEN leaves the list empty, and result_text becomes "".
         for (int i = 0; i <= num(a, 0); ++i) list.push_back(i);
         rearrange(list, num(a, 1));
         // Cleared first so an earlier operation's text doesn't end up in front of the list.
         gscript_result_text.clear();
         for (size_t i = 0; i < list.size(); ++i)
           gscript_result_text += (i ? " " : "") + std::to_string(list[i]);
         // The result is always 0; the answer is in result_text alone.
         return 0;
       }},
      // sorting commands
      {"edge", none(edge)},
      {"groups_vis", none(groups_vis)},
      {"boxes_visible", none(boxes_visible)},
      {"orphan", none(orphan)},
      {"zap", none(zap)},
      {"move", none(move)},
      {"tidy", none(tidy)},
      {"just", none(just)},
      {"very", none(very)},
      {"colour_match", none(colour_match)},
      {"clear_box", none(clear_box)},
      // browsers
      {"new_init", none(new_init)},
      {"load_init", none(load_init)},
      {"new_display", one_state(new_display)},
      {"load_display", none(load_display)},
      {"new_which", name_result(new_which)},
      {"load_which", name_result(load_which)},
      {"draw_arrows", none(draw_arrows)},
      {"try_arrow", result(try_arrow)},
      {"page_heading", one_state(page_heading)},
      {"left1", none(left1)},
      {"right1", none(right1)},
      {"marked_count", result(marked_count)},
      {"plain_name", [](const auto& a) { return plain_name(str(a, 0)); }},
      {"mark_all", one_int(mark_all)},
      // starting, saving, killing
      {"new1", none(new1)},
      {"quick_pick", none(quick_pick)},
      {"dont_look_first", none(dont_look_first)},
      {"reset", none(reset)},
      {"reload", none(reload)},
      {"save1", none(save1)},
      {"save", result(save)},
      {"load1", none(load1)},
      {"load_it", none(load_it)},
      {"fetch_working_on", none(fetch_working_on)},
      {"delete1", none(delete1)},
      {"delete_k", none(delete_k)},
      {"delete0", one_string(delete0)},
      {"drop_photo", one_string(drop_photo)},
      {"photo_welcome", [](const auto&) { return photo_welcome() ? 1 : 0; }},
      {"offer_photo", [](const auto& a) { return offer_photo(str(a, 0), num(a, 1) != 0) ? 1 : 0; }},
      {"choose_photo_size",
       [](const auto& a) {
         // The chosen size's text goes to result_text, and the result is 1 when that text is not
         // empty.
         gscript_result_text = choose_photo_size(num(a, 0));
         return gscript_result_text.empty() ? 0 : 1;
       }},
      {"cancel_photo", none(cancel_photo)},
      {"photos_reset", none(photos_reset)},
      {"pop_tidy", none(pop_tidy)},
      {"popups_reset", none(popups_reset)},
      {"undo_reset", none(undo_reset)},
      {"title_reset", none(title_reset)},
      {"undo_note", none(undo_note)},
      {"undo", none(undo)},
      {"redo", none(redo)},
      {"undo_count", result(undo_count)},
      {"redo_count", result(redo_count)},
      {"photo_counts",
       [](const auto& a) {
         // The counts as one line, "24 48 96": scenarios compare it whole.
         gscript_result_text.clear();
         // Example: counts {24, 48, 96} give "24 48 96". The separator goes in only once the text
         // is no longer empty.
         for (const int n : photo_counts(num(a, 0), num(a, 1)))
           gscript_result_text += (gscript_result_text.empty() ? "" : " ") + std::to_string(n);
         // The result is the number of counts, taken from a second call with the same arguments.
         // For the example above it is 3.
         return static_cast<int>(photo_counts(num(a, 0), num(a, 1)).size());
       }},
      {"size_click", [](const auto&) { return size_click(); }},
      {"size_key", [](const auto& a) { return size_key(num(a, 0)); }},
      {"start_jigsaw", [](const auto& a) { return start_jigsaw(str(a, 0), num(a, 1)); }},
      {"start_afresh", [](const auto& a) { return start_afresh(str(a, 0), num(a, 1)); }},
      {"has_saved_game", [](const auto& a) { return has_saved_game(str(a, 0)); }},
      // keeping the player's place
      {"place_kept", none(place_kept)},
      {"place_changed", result(place_changed)},
      {"keep_place", result(keep_place)},
      {"keep_place_at_rest", none(keep_place_at_rest)},
      {"save_place", [](const auto& a) { return save_place(num(a, 0)); }},
      {"save_place_later", none(save_place_later)},
      {"resume", [](const auto& a) { return resume(str(a, 0)) == resume_result::resumed ? 1 : 0; }},
      {"mark_saved_game", one_string(mark_saved_game)},
      // play time
      // set_play_time MS: the clock of the jigsaw on the table at MS, as a resume sets it.
      {"set_play_time",
       [](const auto& a) {
         // The clock starts from MS, the first argument, and the result is always 0.
         play_time_start(num(a, 0));
         return 0;
       }},
      // time_text MS: the clock's text for MS, to result_text.
      {"time_text",
       [](const auto& a) {
         // The result stays 0 whatever the text.
         gscript_result_text = time_text(num(a, 0));
         return 0;
       }},
      {"toggle_show_time", none(toggle_show_time)},
      {"fetch_play_times", none(fetch_play_times)},
      {"forget_play_time", one_string(forget_play_time)},
      {"show_title", none(show_title)},
      // load_thumbnail PATH: the width the browsers would hold it at, 0 when unreadable.
      {"load_thumbnail",
       [](const auto& a) {
         // The thumbnail is loaded only to read its width, then freed at once, so repeated calls
         // hold nothing.
         const image img = load_thumbnail(str(a, 0));
         const int w = image_width(img);
         free_image(img);
         return w;
       }},
      {"colour_level", [](const auto& a) { return colour_level(num(a, 0)); }},
      {"sweep_leftovers", none(sweep_leftovers)},
      {"leave_jigsaw", one_string(leave_jigsaw)},
      {"bring_into_reach",
       [](const auto& a) {
         // Two whole numbers, passed in order.
         bring_into_reach(num(a, 0), num(a, 1));
         return 0;
       }},
      {"change_size", none(change_size)},
      {"end_program", none(end_program)},
      // help and the preferences screen
      // The help frame as the main loop runs it: a row clicked runs its command.
      {"help",
       [](const auto&) {
         // help() answers a letter, or 0 when no row was chosen. The row then runs on the help
         // sheet of the current screen, gstate1.
         if (const char letter = help()) run_help_row(help_sheet_of(gstate1), letter);
         return 0;
       }},
      {"box",
       [](const auto& a) {
         // Five whole numbers, passed in order.
         box(num(a, 0), num(a, 1), num(a, 2), num(a, 3), num(a, 4));
         return 0;
       }},
      {"prefer", none(prefer)},
      {"prefer_cancel", none(prefer_cancel)},
      {"help_hotspot", result(help_hotspot)},
      {"yes_no",
       [](const auto& a) {
         // Four whole numbers, passed in order.
         yes_no(num(a, 0), num(a, 1), num(a, 2), num(a, 3));
         return 0;
       }},
      // the loop
      {"main_loop_pass", none(main_loop_pass)},
      {"key_press", one_int(key_press)},
      {"mouse_press", one_int(mouse_press)},
      {"present", none(present)},
      {"end_sounds", none(headless_end_sounds)},
  };
  // Returns a reference to the single static map, so cmd_call's find and its end test compare
  // iterators of the same map.
  return m;
}
