#include "common/console_mode.h"

int32_t consoleMode = 0;
