#pragma once
// UniqueKeyDialog: "Select Unique Key Columns", the modal dialog in which
// the verification rule editor picks the columns that identify a row of the
// rule's table (the rule's Key list). It names the table ("Table: " and the
// rule's table as written) and shows UniqueKeyChoice: the table's
// columns in the table's order, the current key preselected, key entries
// that are no column kept after them in italics and marked; several items
// may be selected (a click toggles one). OK hands the selection back in
// list order; Cancel, Esc and the close box leave the key as it was. F1
// opens the help topic "selpk.html".

#include <QDialog>
#include <string>
#include <vector>

#include "app/unique_key_choice.h"

class CDB;
class QLabel;
class QListWidget;

class UniqueKeyDialog : public QDialog {
  Q_OBJECT

 public:
  // `session` (MainSession; may be null or unconnected) is used only while
  // the dialog is made. `table` is the rule's table as written, `keys` its
  // current key list.
  UniqueKeyDialog(CDB* session, const std::string& table, const std::vector<std::string>& keys,
                  QWidget* parent = nullptr);

  // The chosen key after OK (empty before it, or when nothing was selected).
  const std::vector<std::string>& ChosenKeys() const { return chosen_; }

  // Opens the dialog modally on `keys`; on OK replaces `keys` by the chosen
  // ones and returns true.
  static bool Ask(QWidget* parent, CDB* session, const std::string& table, std::vector<std::string>& keys);

 public slots:
  void accept() override;

 private:
  UniqueKeyChoice choice_;
  QListWidget* list_ = nullptr;
  std::vector<std::string> chosen_;
};
