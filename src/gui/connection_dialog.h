#pragma once
// ConnectionDialog: asks which database to connect to. A SQLite file (with a
// "…" file chooser and a read-only option), an ODBC data source from the
// driver manager's list, or an ODBC driver with a connection string of the
// user's; user, password and owner (schema). Test connects a temporary
// session and shows the outcome in the dialog; OK checks the fields and
// hands the connection back. Every decision is ConnectionForm's
// (app/connection_form.h); this class only wires widgets to it.
//
// The dialog knows nothing of the window that uses it: the main connection
// and a rule's own connection both use it the same way. The password lives
// only in the password field while the dialog is open and in the
// connection string handed back; the dialog writes nothing anywhere.
//
// Window thread only.

#include <QDialog>
#include <vector>

#include "app/connection_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class UiServices;

class ConnectionDialog : public QDialog {
  Q_OBJECT

 public:
  // `ui` (borrowed, may be null) picks the SQLite file; without it the "…"
  // button opens Qt's file dialog.
  explicit ConnectionDialog(QWidget* parent = nullptr, UiServices* ui = nullptr);

  // Modal: reads the driver manager's lists again, opens on `info` (a
  // remembered connection without password fills every other field), and on
  // OK puts the chosen connection into `info` and returns true. Cancel returns false and leaves `info` alone. The password
  // field is emptied when the dialog closes.
  bool Ask(CONN_INFO& info);

  // The fields, without showing the dialog: what Ask opens on, and what it
  // hands back on OK.
  void SetConnection(const CONN_INFO& info);
  CONN_INFO Connection() const;

  // Reads the driver manager's data sources and drivers again (done by the
  // constructor too).
  void RefreshLists();

 private:
  void SetForm(const ConnectionForm& form);
  ConnectionForm Form() const;
  ConnectionKind Kind() const;
  void ShowFieldsOfKind();
  void UpdateNotes();
  void ShowOutcome(const std::string& text, bool ok);
  void Browse();
  void Test();
  void TryAccept();

  UiServices* ui_;
  std::vector<OdbcDataSource> sources_;
  std::vector<OdbcDriver> drivers_;

  QButtonGroup* kinds_;
  QRadioButton* sqlite_kind_;
  QRadioButton* dsn_kind_;
  QRadioButton* driver_kind_;
  QRadioButton* pg_kind_;
  QFormLayout* form_;
  QWidget* file_row_;
  QLineEdit* file_;
  QToolButton* browse_;
  QCheckBox* read_only_;
  QComboBox* dsn_;
  QLabel* dsn_note_;
  QComboBox* driver_;
  QLabel* driver_note_;
  QLineEdit* attributes_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLineEdit* pg_connection_;
  QLabel* pg_note_;
  QLineEdit* owner_;
  QLabel* outcome_;
  QPushButton* test_;
  QPushButton* ok_;
};
