#pragma once
// The ODBC session kind (dsType 1), through unixODBC. Use
// CDB::newDB(DS_ODBC); this header only lets CDB::newDB make it.

#include <memory>

class CDB;

std::unique_ptr<CDB> NewOdbcSession();
