// Placeholders until the help overlay and the preferences screen land; they keep the
// game linking and do nothing.
#include "help/help.h"

int gfull_screenk, gsoundk, gwindowk, ghelp_popupk;

void help() {}
void box(int, int, int, int, int) {}
void prefer() {}
void yes_no(int, int, int, int) {}
void help_reset() {}
