// The refresh rate a full-screen display asks for; read from "refresh.txt", 0 = auto.
#include "shell/shell.h"

int refresh_rate = 0;
