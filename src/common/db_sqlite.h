#pragma once
// The SQLite session kind (dsType 0). Use CDB::newDB(DS_SQLITE); this
// header only lets CDB::newDB make it.

#include <memory>

class CDB;

std::unique_ptr<CDB> NewSqliteSession();
