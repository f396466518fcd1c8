#pragma once
// The native PostgreSQL session kind (dsType 2), on libpq. Use
// CDB::newDB(DS_PGSQL); this header only lets CDB::newDB make it.

#include <memory>

class CDB;

std::unique_ptr<CDB> NewPgsqlSession();
