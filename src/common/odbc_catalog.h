#pragma once
// What the ODBC driver manager (unixODBC) knows: its data sources (DSNs) and
// its drivers, for a connection dialog to offer.
//
// The lists are read anew on every call, from the files the driver manager
// reads at that moment: user DSNs from $ODBCINI (default ~/.odbc.ini),
// system DSNs and drivers from $ODBCSYSINI (default /etc). A driver manager
// that cannot start gives empty lists; no call fails in any other way.
//
// Thread-safe as far as the driver manager is: each call uses its own
// environment handle.

#include <string>
#include <vector>

struct OdbcDataSource {
  std::string name;         // the DSN, as "DSN=name" names it
  std::string description;  // what the driver manager says of it: its driver's name
  bool system = false;      // a system DSN (false: the user's own)
};

struct OdbcDriver {
  std::string name;         // as "DRIVER={name}" names it
  std::string description;  // its "Description" attribute; may be empty
};

// The user DSNs, then the system DSNs, each group sorted by name (without
// regard to case). A name defined as both is listed twice, once per group.
std::vector<OdbcDataSource> ListDataSources();

// The installed drivers, sorted by name (without regard to case).
std::vector<OdbcDriver> ListDrivers();
