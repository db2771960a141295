// Placeholders until the browsers, saving and killing land; they keep the game
// linking and do nothing.
#include "library/library.h"

std::vector<tn3_type> gnew_list(1);
int gnew_last, gnew_last_page;
std::vector<tn3_type> gload_list(1);
int gload_last, gload_last_page;
image gcross;

void new_init() {}
void load_init() {}
void new_display(const std::string&) {}
void load_display() {}
std::string new_which() { return ""; }
std::string load_which() { return ""; }
void draw_arrows() {}
int try_arrow() { return 0; }
void page_heading(const std::string&) {}
void left1() {}
void right1() {}
int marked_count() { return 0; }
void mark_all(int) {}
void new1() {}
void quick_pick() {}
void dont_look_first() {}
void delete1() {}
void delete_k() {}
void delete0(const std::string&) {}
void library_reset() {}
