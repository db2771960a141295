// The jigsaw library: starting and restarting jigsaws.
#pragma once

// Clears the play state that precedes every start, restart and load of a jigsaw.
void reset();
// Restarts the current jigsaw: every piece scattered again, the boxes emptied.
void reload();
