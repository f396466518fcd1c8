/*
 * Lets the user choose and edit a database connection, try it out and accept it. Data goes in
 * through SetConnection, which turns a CONN_INFO into a ConnectionForm that SetForm spreads over
 * the widgets, and comes back through Form, which Connection, Test and TryAccept read. The checked
 * radio button decides which form rows are visible; the lists from RefreshLists fill the two combo
 * boxes and the notes below them. Ask runs the whole cycle on a dialog that can be reused, so it
 * refreshes the lists first and clears the password at the end.
 */
#include "gui/connection_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui_services.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// A label in the palette's disabled text colour, so it looks secondary but stays enabled. It has
// no parent until the form layout takes it in.
QLabel* Note(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
  label->setPalette(palette);
  return label;
}

}  // namespace

// All widgets and layouts are made before the signals are connected, and the lists and form are
// filled last. Checking a kind in SetForm can already run the toggle handler, which uses the form
// rows, the notes, the outcome label and the dialog's layout.
ConnectionDialog::ConnectionDialog(QWidget* parent, UiServices* ui) : QDialog(parent), ui_(ui) {
  setObjectName("connectionDialog");
  setWindowTitle("Connect to database");

  auto* kind_box = new QGroupBox("Connect to");
  kind_box->setObjectName("connectionKindBox");
  sqlite_kind_ = new QRadioButton("SQLite database file");
  sqlite_kind_->setObjectName("sqliteKind");
  dsn_kind_ = new QRadioButton("ODBC data source (DSN)");
  dsn_kind_->setObjectName("dsnKind");
  driver_kind_ = new QRadioButton("ODBC driver and connection string");
  driver_kind_->setObjectName("driverKind");
  pg_kind_ = new QRadioButton("PostgreSQL (native)");
  pg_kind_->setObjectName("pgKind");
  kinds_ = new QButtonGroup(this);
  // The button ids are the ConnectionKind values, which lets Kind cast the checked id straight
  // back and SetForm find the button for a kind.
  kinds_->addButton(sqlite_kind_, static_cast<int>(ConnectionKind::kSqliteFile));
  kinds_->addButton(dsn_kind_, static_cast<int>(ConnectionKind::kOdbcDataSource));
  kinds_->addButton(driver_kind_, static_cast<int>(ConnectionKind::kOdbcDriver));
  kinds_->addButton(pg_kind_, static_cast<int>(ConnectionKind::kPostgresNative));
  auto* kind_layout = new QVBoxLayout(kind_box);
  kind_layout->addWidget(sqlite_kind_);
  kind_layout->addWidget(dsn_kind_);
  kind_layout->addWidget(driver_kind_);
  kind_layout->addWidget(pg_kind_);

  file_ = new QLineEdit;
  file_->setObjectName("databaseFileEdit");
  browse_ = new QToolButton;
  browse_->setText("…");
  browse_->setObjectName("browseDatabaseButton");
  browse_->setToolTip("Choose the database file");
  // The edit and its browse button share one container, so the form treats them as a single field
  // and can hide both with their label.
  file_row_ = new QWidget;
  file_row_->setObjectName("databaseFileRow");
  auto* file_layout = new QHBoxLayout(file_row_);
  file_layout->setContentsMargins(0, 0, 0, 0);
  file_layout->addWidget(file_, 1);
  file_layout->addWidget(browse_);
  read_only_ = new QCheckBox("Open read-only");
  read_only_->setObjectName("readOnlyCheck");

  dsn_ = new QComboBox;
  dsn_->setObjectName("dataSourceCombo");
  // Editable, so that a name missing from the list can still be typed; NoInsert keeps typed names
  // from becoming entries of the list.
  dsn_->setEditable(true);
  dsn_->setInsertPolicy(QComboBox::NoInsert);
  dsn_note_ = Note("dataSourceNote");
  driver_ = new QComboBox;
  driver_->setObjectName("driverCombo");
  driver_->setEditable(true);
  driver_->setInsertPolicy(QComboBox::NoInsert);
  driver_note_ = Note("driverNote");
  attributes_ = new QLineEdit;
  attributes_->setObjectName("attributesEdit");
  attributes_->setPlaceholderText("Server=localhost;Port=5432;Database=shop");
  user_ = new QLineEdit;
  user_->setObjectName("userEdit");
  password_ = new QLineEdit;
  password_->setObjectName("passwordEdit");
  password_->setEchoMode(QLineEdit::Password);
  pg_connection_ = new QLineEdit;
  pg_connection_->setObjectName("pgConnectionEdit");
  pg_connection_->setPlaceholderText("host=localhost port=5432 dbname=shop user=me");
  pg_note_ = Note("pgConnectionNote");
  pg_note_->setText(conn_text::kPgConnectionNote);
  pg_note_->setWordWrap(true);
  owner_ = new QLineEdit;
  owner_->setObjectName("ownerEdit");
  owner_->setPlaceholderText("the database's default");

  form_ = new QFormLayout;
  form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form_->addRow("Database file:", file_row_);
  form_->addRow("", read_only_);
  form_->addRow("Data source:", dsn_);
  form_->addRow("", dsn_note_);
  form_->addRow("Driver:", driver_);
  form_->addRow("", driver_note_);
  form_->addRow("Attributes:", attributes_);
  form_->addRow("User:", user_);
  form_->addRow("Password:", password_);
  form_->addRow("Connection string:", pg_connection_);
  form_->addRow("", pg_note_);
  form_->addRow("Owner (schema):", owner_);

  outcome_ = new QLabel;
  outcome_->setObjectName("testOutcome");
  outcome_->setWordWrap(true);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Plain text shows a message containing angle brackets or other markup characters as it stands.
  outcome_->setTextFormat(Qt::PlainText);

  // Test stands apart on the left, OK and Cancel where the platform puts them.
  test_ = new QPushButton("Test");
  test_->setObjectName("testButton");
  // Push buttons in a dialog are auto-default; turned off here, so Enter in a field doesn't start
  // a connection test.
  test_->setAutoDefault(false);
  test_->setToolTip("Connect once with these settings and disconnect again");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->setObjectName("buttonBox");
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName("okButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(kind_box);
  layout->addLayout(form_);
  layout->addWidget(outcome_);
  layout->addStretch(1);
  auto* button_row = new QHBoxLayout;
  button_row->addWidget(test_);
  button_row->addStretch(1);
  button_row->addWidget(buttons);
  layout->addLayout(button_row);
  setMinimumWidth(520);

  connect(kinds_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    // Switching kinds emits this twice, for the button going off and for the one going on; only
    // the second is acted on. The old outcome is cleared, as it belonged to the previous kind, and
    // the dialog is then fitted to the rows now visible.
    if (!on) return;
    ShowFieldsOfKind();
    ShowOutcome("", true);
    adjustSize();
  });
  connect(browse_, &QPushButton::clicked, this, &ConnectionDialog::Browse);
  connect(dsn_, &QComboBox::currentTextChanged, this, [this] { UpdateNotes(); });
  connect(driver_, &QComboBox::currentTextChanged, this, [this] { UpdateNotes(); });
  connect(test_, &QPushButton::clicked, this, &ConnectionDialog::Test);
  // OK goes to TryAccept rather than accept, so a form with a problem keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::TryAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  RefreshLists();
  SetForm(ConnectionForm{});
}

// Writes to info only when the dialog is accepted; a cancel leaves the caller's connection as it
// was.
bool ConnectionDialog::Ask(CONN_INFO& info) {
  // A window keeps one dialog for its life: data sources and drivers set up
  // since the last time show up now.
  RefreshLists();
  SetConnection(info);
  const bool accepted = exec() == QDialog::Accepted;
  // Must come before the password field is cleared, since Connection reads the widgets.
  if (accepted) info = Connection();
  // Cleared after a cancel too, because the dialog and its fields outlive this call.
  password_->clear();
  return accepted;
}

void ConnectionDialog::SetConnection(const CONN_INFO& info) {
  SetForm(FormFromConnection(info));
  ShowOutcome("", true);
}

CONN_INFO ConnectionDialog::Connection() const { return ConnectionFromForm(Form()); }

void ConnectionDialog::RefreshLists() {
  // Clearing a combo box also clears its edit text, and adding the first entry may select it. Both
  // texts are saved here and put back after refilling, so a typed name that isn't in the list
  // survives.
  const QString dsn = dsn_->currentText();
  const QString driver = driver_->currentText();
  // Assigned before the combo boxes change: each change of text runs UpdateNotes, which looks the
  // names up in these lists.
  sources_ = ListDataSources();
  drivers_ = ListDrivers();
  dsn_->clear();
  for (const OdbcDataSource& s : sources_) {
    dsn_->addItem(Q(s.name));
    // The note is made from a list holding just this source, and attached to the entry just added,
    // the last one.
    dsn_->setItemData(dsn_->count() - 1, Q(DataSourceNote({s}, s.name)), Qt::ToolTipRole);
  }
  driver_->clear();
  for (const OdbcDriver& d : drivers_) {
    driver_->addItem(Q(d.name));
    if (!d.description.empty()) driver_->setItemData(driver_->count() - 1, Q(d.description), Qt::ToolTipRole);
  }
  dsn_->setCurrentText(dsn);
  driver_->setCurrentText(driver);
  // Needed even though text changes call it: when the text ends up the same, no signal comes, but
  // the refreshed lists may give a different note.
  UpdateNotes();
}

void ConnectionDialog::SetForm(const ConnectionForm& form) {
  // Every ConnectionKind needs its button in the group: for an unknown id button() returns null.
  // The exclusive group unchecks the other buttons.
  kinds_->button(static_cast<int>(form.kind))->setChecked(true);
  file_->setText(Q(form.file));
  read_only_->setChecked(form.readOnly);
  dsn_->setCurrentText(Q(form.dsn));
  driver_->setCurrentText(Q(form.driver));
  attributes_->setText(Q(form.attributes));
  user_->setText(Q(form.user));
  password_->setText(Q(form.password));
  pg_connection_->setText(Q(form.pgConnection));
  owner_->setText(Q(form.owner));
  // Called explicitly because checking a button that is already checked emits no signal.
  ShowFieldsOfKind();
  // A remembered connection comes without its password: ask for it first.
  if ((form.kind == ConnectionKind::kOdbcDataSource || form.kind == ConnectionKind::kOdbcDriver) &&
      !form.user.empty() && form.password.empty())
    password_->setFocus();
}

// Reads every field, including those in hidden rows, so what was typed for one kind is still there
// after switching to another and back. The form's kind travels with the values.
ConnectionForm ConnectionDialog::Form() const {
  ConnectionForm form;
  form.kind = Kind();
  form.file = S(file_->text());
  form.readOnly = read_only_->isChecked();
  form.dsn = S(dsn_->currentText());
  form.driver = S(driver_->currentText());
  form.attributes = S(attributes_->text());
  form.user = S(user_->text());
  form.password = S(password_->text());
  form.pgConnection = S(pg_connection_->text());
  form.owner = S(owner_->text());
  return form;
}

ConnectionKind ConnectionDialog::Kind() const {
  const int id = kinds_->checkedId();
  // checkedId is -1 while no button is checked; SQLite stands in for that case.
  return id < 0 ? ConnectionKind::kSqliteFile : static_cast<ConnectionKind>(id);
}

// Hiding a row by its field hides its label too. UpdateNotes comes last because the two combo
// notes also depend on the current text, while the PostgreSQL note simply follows its field.
void ConnectionDialog::ShowFieldsOfKind() {
  const ConnectionFields f = FieldsOf(Kind());
  form_->setRowVisible(file_row_, f.file);
  form_->setRowVisible(read_only_, f.readOnly);
  form_->setRowVisible(dsn_, f.dsn);
  form_->setRowVisible(driver_, f.driver);
  form_->setRowVisible(attributes_, f.attributes);
  form_->setRowVisible(user_, f.user);
  form_->setRowVisible(password_, f.password);
  form_->setRowVisible(pg_connection_, f.pgConnection);
  form_->setRowVisible(pg_note_, f.pgConnection);
  UpdateNotes();
}

// A note's row shows only when the kind uses its combo box and there is something to say, so an
// empty note leaves no gap. Runs on each text change, kind change and list refresh.
void ConnectionDialog::UpdateNotes() {
  const ConnectionFields f = FieldsOf(Kind());
  const QString dsn_note = Q(DataSourceNote(sources_, S(dsn_->currentText())));
  const QString driver_note = Q(DriverNote(drivers_, S(driver_->currentText())));
  dsn_note_->setText(dsn_note);
  driver_note_->setText(driver_note);
  form_->setRowVisible(dsn_note_, f.dsn && !dsn_note.isEmpty());
  form_->setRowVisible(driver_note_, f.driver && !driver_note.isEmpty());
}

// An empty text hides the label, and red is used only for a non-empty failure; progress such as
// "Connecting…" is passed as ok to keep the normal colour.
void ConnectionDialog::ShowOutcome(const std::string& text, bool ok) {
  outcome_->setText(Q(text));
  outcome_->setProperty("ok", ok);
  outcome_->setStyleSheet(ok || text.empty() ? QString() : QString("color: #b00020;"));
  outcome_->setVisible(!text.empty());
  // A long message wraps: grow the dialog to show all of it.
  layout()->activate();
  // A wrapped label's height depends on its width, so the layout is asked for the height at the
  // current width.
  const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                   : layout()->totalSizeHint().height();
  // Only ever grows the dialog; a shorter message leaves the size as it is.
  if (needed > height()) resize(width(), needed);
}

// A cancelled choice returns before the field or the outcome changes. With UiServices the path
// passes in and out of PickOpenFile; without it, Qt's file dialog opens in the folder of the file
// now entered.
void ConnectionDialog::Browse() {
  const std::string title = "Choose the SQLite database";
  std::string path = S(file_->text());
  if (ui_ != nullptr) {
    if (!ui_->PickOpenFile(title, conn_text::kFileFilter, path)) return;
  } else {
    const QString start = file_->text().isEmpty() ? QString() : QFileInfo(file_->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, Q(title), start, conn_text::kFileFilter);
    if (chosen.isEmpty()) return;
    path = S(chosen);
  }
  file_->setText(Q(path));
  ShowOutcome("", true);
}

void ConnectionDialog::Test() {
  ShowOutcome("Connecting…", true);
  outcome_->repaint();  // the connect below blocks the event loop
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Runs on the GUI thread with the fields as they are now, and doesn't close the dialog. The
  // override cursor is a stack, so each set needs its restore.
  const ConnectionTestResult result = TestConnection(Form());
  QApplication::restoreOverrideCursor();
  ShowOutcome(result.message, result.ok);
}

// An empty string from CheckForm means no problem. Test need not have been run, or have succeeded,
// before accepting.
void ConnectionDialog::TryAccept() {
  const std::string problem = CheckForm(Form());
  if (!problem.empty()) {
    ShowOutcome(problem, false);
    return;
  }
  accept();
}
