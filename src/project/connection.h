#pragma once
// The connection description (CONN_INFO) that rules and project files carry:
// the database sessions' own.
#include "common/conn_info.h"
