// The headless backend's own hooks: the scenario runner and the tests drive it through
// these (events pushed, a busy Escape, display modes and failures, sounds counted).
// The game never calls them; on the desktop backend they do nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace qv {

void headless_push(const event_type& ev);
void headless_push_motion(int x, int y);
// The wheel turned n notches (positive: away from the player).
void headless_push_wheel(int n);
// A file dropped onto the window; the drop moves the pointer when it is taken.
void headless_push_drop(const std::string& path);
int headless_queue_size();
// The window given up or chosen again: a focus_lost or focus_gained event queued.
void headless_push_focus(bool gained);
// The title the window has now (the last display_open or set_window_title), and how
// many times set_window_title changed it since the platform started.
const std::string& headless_window_title();
int headless_title_changes();
// Escape pressed while the game is busy: the n-th busy_escape() from now sees it (n >= 1;
// 0 takes back one not yet seen).
void headless_busy_escape(int n);
void headless_set_modes(const std::vector<display_mode>& modes);
void headless_fail_display(bool fail);  // the next display_open fails
// Both backends: while on, every full-screen open fails as on a screen that can't show
// the mode; windows still open.
void refuse_full_screen(bool refuse);
int headless_sound_loads(const std::string& file_name);  // by name, e.g. "click.wav"
int headless_sound_plays(const std::string& file_name);
void headless_end_sounds();  // every channel stops as if its sound had ended

}  // namespace qv
