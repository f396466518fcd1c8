/*
 * Moves the saved project properties between the object and the store's current section; Load
 * replaces or skips unsuitable numbers, while Save writes the fields as they stand.
 */
#include "project/project_properties.h"

#include "common/sysreg.h"

void ProjectProperties::Load(const CSysReg& store, bool console_mode) {
  int32_t f1 = 0, f2 = 0;
  store.Read("Format1", f1, 0);
  store.Read("Format2", f2, 0);
  store.Read("Author", author, "");
  store.Read("Note", description, "");
  store.Read("VerifyReport", verifyReport, "");
  store.Read("ClearReport", clearReport, "");
  int32_t maxRows = kDefaultMaxReportRows;
  store.Read("MaxReportRows", maxRows, kDefaultMaxReportRows);
  maxReportRows = maxRows >= 0 ? maxRows : kDefaultMaxReportRows;
  auto shown = [console_mode](int32_t code) {
    return console_mode || (code >= 0 && code < kReportFormatCount);
  };
  // A stored 7 is taken in console mode, but otherwise the earlier format stays. A missing key
  // reads as 0, which passes and so resets the format.
  if (shown(f1)) verifyFormat = f1;
  if (shown(f2)) clearFormat = f2;
}

void ProjectProperties::Save(CSysReg& store) const {
  store.Save("Format1", verifyFormat);
  store.Save("Format2", clearFormat);
  store.Save("Author", author);
  store.Save("Note", description);
  store.Save("VerifyReport", verifyReport);
  store.Save("ClearReport", clearReport);
  store.Save("MaxReportRows", maxReportRows);
}
