// Placeholders until saving and resuming land; they keep the game linking and do
// nothing.
#include "library/library.h"

void save1() {}
int save() { return 0; }
void load1() {}
void load_it() {}
void fetch_working_on() {}
