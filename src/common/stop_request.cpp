#include "common/stop_request.h"

volatile int32_t stopRequested = 0;
