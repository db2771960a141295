// Help and preferences: the preference values with their file.
#pragma once

extern int gauto_help, gsave, gbgd_save;
extern int gredk, greenk, gbluek;  // the kept table colour
extern int gauto_helpk;            // -1: the preference screen's shadows are stale

void fetch_prefer();
void save_prefer();
// Back to the start values of the preferences (tests).
void prefer_reset();
