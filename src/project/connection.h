#pragma once
// The connection description (CONN_INFO) that rules and project files carry.
// Until the database sessions land this is a stand-in with the same members
// and the same stored form (K.dsType, K.mode, K.connectionString, K.owner).
#include "project/conn_info_standin.h"
