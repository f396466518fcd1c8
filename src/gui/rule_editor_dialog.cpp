/*
 * Runs the modal form for one rule. The constructor builds the widgets, loads the rule into state_
 * and then fills the controls from it; the order matters because filling reads entries and indexes
 * that the load has set. Combo changes enter state_ at once through their slots, while texts and
 * check boxes stay in the widgets until TakeTexts collects them, so code that needs the rule as
 * typed calls TakeTexts first. The filling_ flag marks combo changes made by the code itself,
 * which the slots must ignore. Save and Cancel both end in done, which records the placement.
 */
#include "gui/rule_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/editor_object_list.h"
#include "app/program_settings.h"
#include "app/rule_preview_text.h"
#include "app/window_placement.h"
#include "common/db.h"
#include "common/settings.h"
#include "gui/help_window.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Both conversions use UTF-8, so text outside ASCII survives the trip from the rule to a widget
// and back.
std::string S(const QString& s) { return s.toStdString(); }

// The labels of the two editors (verification, cleaning).
struct Labels {
  const char* table;
  const char* column;
  const char* where;
  const char* whereHint;
  const char* check;
  const char* operation;
  const char* from;
};
// Indexed by kind_, which the constructor has reduced to 0 or 1. An ampersand marks the letter
// used with Alt, and QLabel honours it only when the label has a buddy.
constexpr Labels kLabels[2] = {
    {"&Table Name :", "&Column :", "&Where :", "optional, empty string means \"all rows\"",
     "Check T&ype :", "O&peration :", "B&etween :"},
    {"&Table", "&Column", "&Where", "optional, empty string means \"for all rows\"", "C&heck",
     "Operation", "B&etween"},
};

// A null buddy gives a plain caption that leads to no control, as for the unique key. The label
// belongs to parent, so callers need not delete it.
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// Clearing the combo, adding the first item and setting the index can each emit
// currentIndexChanged. Callers therefore set filling_ around the call; otherwise the slots would
// take these steps for choices by the user and overwrite the loaded state. An index of -1 leaves
// nothing selected.
void FillCombo(QComboBox* combo, const std::vector<std::string>& texts, int selected) {
  combo->clear();
  for (const std::string& t : texts) combo->addItem(Q(t));
  combo->setCurrentIndex(selected);
}

}  // namespace

// Any kind other than 1 becomes 0, so a kind of 7 opens the verification editor and the lookups by
// kind_ stay in range. state_ is built from kind_, which works because the class declares kind_
// before it. The rule is held by reference and must outlive the dialog.
RuleEditorDialog::RuleEditorDialog(int kind, Rule& rule, RuleEditorServices services,
                                   QWidget* parent)
    : QDialog(parent),
      kind_(kind == 1 ? 1 : 0),
      rule_(rule),
      services_(std::move(services)),
      state_(kind_) {
  setObjectName(kind_ == 0 ? "ruleEditor" : "cleanRuleEditor");
  setWindowTitle(kind_ == 0 ? editor_text::kVerificationCaption : editor_text::kCleaningCaption);
  setSizeGripEnabled(true);
  Build();

  // Two cases give a null session here: no function was supplied, or the function returned null.
  // The table and column listings are then called with null, and the main connection is a default
  // CONN_INFO.
  CDB* db = services_.session ? services_.session() : nullptr;
  const bool views =
      services_.settings && services_.settings->getInt(setting::kShowViews) != 0;
  const CONN_INFO main = db ? db->Connection : CONN_INFO();
  // Must come before the filling below, which takes each entry list and selected index from
  // state_.
  state_.Load(rule_, ListEditorTables(db, views), main);

  // The slots are already connected by Build. Without the flag, adding the first check type would
  // select index 0 in state_ and lose the type that was just loaded.
  filling_ = true;
  FillCombo(check_, RuleEditorState::CheckTypeEntries(), state_.CheckIndex());
  FillCombo(operation_, RuleEditorState::OperationEntries(), state_.OperationIndex());
  // action_, like terminate_ and actParams_ below, exists only in the cleaning editor and is null
  // in the other one.
  if (action_) FillCombo(action_, RuleEditorState::ActionEntries(), state_.ActionIndex());
  filling_ = false;
  FillTables();
  FillValueList();
  // These widgets have no slots that write to state_, so they can be set without the filling_
  // guard.
  not_->setChecked(state_.negate);
  ignoreCase_->setChecked(state_.ignoreCase);
  value_->setPlainText(Q(state_.value));
  from_->setText(Q(state_.from));
  to_->setText(Q(state_.to));
  note_->setText(Q(state_.note));
  where_->setText(Q(state_.where));
  if (terminate_) terminate_->setChecked(state_.terminate);
  if (actParams_) actParams_->setPlainText(Q(state_.actParams));
  // Only the index is set, since Build has added the two entries. The guard keeps the slot from
  // handing the loaded choice back as an edit.
  if (connection_) {
    filling_ = true;
    connection_->setCurrentIndex(state_.ConnectionIndex());
    filling_ = false;
  }
  // The guarded slots skipped their own calls to this, so visibility, the connection text and the
  // key text are brought up to date once here.
  ShowControls();

  // Set before the stored size is applied, because resize keeps to the minimum. A stored 300 by
  // 200 therefore opens the verification editor at no less than 610 by 450.
  setMinimumSize(kind_ == 0 ? 610 : 560, kind_ == 0 ? 450 : 426);
  if (services_.settings) {
    const WindowPlacement p = ReadPlacement(
        *services_.settings,
        kind_ == 0 ? setting::kRuleEditorPlacement : setting::kCleanRuleEditorPlacement);
    // Without a stored placement, size and position are left to the toolkit.
    if (p.Stored()) {
      resize(p.rect.width, p.rect.height);
      move(p.rect.x, p.rect.y);
    }
  }
}

RuleEditorDialog::~RuleEditorDialog() = default;

// Creates the widgets for kind_ and connects them; the values come later from the constructor.
// Controls belonging to the other kind stay null, so the other methods test kind_ or the pointer
// before using them. Every widget gets a parent and is deleted with the dialog.
void RuleEditorDialog::Build() {
  const Labels& L = kLabels[kind_];
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  outer->addLayout(grid);
  // Next free grid row. The last widget placed on a line advances it with row++, so a widget added
  // to the end of a line has to take over that increment.
  int row = 0;
  if (kind_ == 1) grid->addWidget(new QLabel("IF:", this), row++, 0);

  table_ = new QComboBox(this);
  table_->setObjectName("table");
  grid->addWidget(Label(L.table, table_, this), row, 0);
  grid->addWidget(table_, row++, 1, 1, 4);
  connect(table_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_) return;
    // The state must know the new table first, because FillColumns asks it which table to list.
    state_.SelectTable(i);
    FillColumns();
  });

  column_ = new QComboBox(this);
  column_->setObjectName("column");
  grid->addWidget(Label(L.column, column_, this), row, 0);
  grid->addWidget(column_, row++, 1, 1, 4);
  connect(column_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Nothing else in the dialog depends on the column, so no refresh follows.
    if (!filling_) state_.SelectColumn(i);
  });

  if (kind_ == 0) {
    key_ = new QLineEdit(this);
    key_->setObjectName("uniqueKey");
    key_->setReadOnly(true);
    keyButton_ = new QPushButton("...", this);
    keyButton_->setObjectName("uniqueKeyButton");
    // ChooseKey calls the service without testing it, and an empty std::function throws when
    // called. Disabling the button keeps that call from being reached.
    keyButton_->setEnabled(static_cast<bool>(services_.chooseKey));
    grid->addWidget(Label("Unique key :", nullptr, this), row, 0);
    grid->addWidget(key_, row, 1, 1, 3);
    grid->addWidget(keyButton_, row++, 4);
    connect(keyButton_, &QPushButton::clicked, this, &RuleEditorDialog::ChooseKey);
  }

  where_ = new QLineEdit(this);
  where_->setObjectName("where");
  grid->addWidget(Label(L.where, where_, this), row, 0);
  grid->addWidget(where_, row++, 1, 1, 4);
  grid->addWidget(new QLabel(QString::fromUtf8(L.whereHint), this), row++, 1, 1, 4);

  check_ = new QComboBox(this);
  check_->setObjectName("checkType");
  grid->addWidget(Label(L.check, check_, this), row, 0);
  grid->addWidget(check_, row++, 1, 1, 4);
  connect(check_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_) return;
    // The check type decides both the entries of the value list and which controls are shown, so
    // the state changes first and the two refreshes follow.
    state_.SelectCheck(i);
    FillValueList();
    ShowControls();
  });

  operation_ = new QComboBox(this);
  operation_->setObjectName("operation");
  operationLabel_ = Label(L.operation, operation_, this);
  not_ = new QCheckBox("&not", this);
  not_->setObjectName("not");
  ignoreCase_ = new QCheckBox("&ignore case sensitivity", this);
  ignoreCase_->setObjectName("ignoreCase");
  grid->addWidget(operationLabel_, row, 0);
  grid->addWidget(operation_, row, 1);
  grid->addWidget(not_, row, 2);
  grid->addWidget(ignoreCase_, row++, 3, 1, 2);
  connect(operation_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) state_.SelectOperation(i);
  });

  value_ = new QPlainTextEdit(this);
  value_->setObjectName("value");
  value_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Gives spare height to the value editor. The row is read before the next line increments it.
  grid->setRowStretch(row, 1);
  grid->addWidget(value_, row++, 0, 1, 5);

  valueList_ = new QComboBox(this);
  valueList_->setObjectName("valueList");
  valueListLabel_ = Label("&Value is :", valueList_, this);
  grid->addWidget(valueListLabel_, row, 0);
  grid->addWidget(valueList_, row++, 1, 1, 4);
  connect(valueList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) state_.SelectValueList(i);
  });

  from_ = new QLineEdit(this);
  from_->setObjectName("from");
  to_ = new QLineEdit(this);
  to_->setObjectName("to");
  fromLabel_ = Label(L.from, from_, this);
  toLabel_ = Label("and", to_, this);
  grid->addWidget(fromLabel_, row, 0);
  grid->addWidget(from_, row, 1);
  grid->addWidget(toLabel_, row, 2);
  grid->addWidget(to_, row++, 3, 1, 2);

  if (kind_ == 0) {
    connection_ = new QComboBox(this);
    connection_->setObjectName("connection");
    // Added before the signal is connected, so the automatic selection of the first entry does not
    // reach state_.
    connection_->addItem(editor_text::kDefaultConnection);
    connection_->addItem(editor_text::kCustomConnection);
    connectionLabel_ = Label("Connection :", connection_, this);
    connectionButton_ = new QPushButton("...", this);
    connectionButton_->setObjectName("connectionButton");
    connectionText_ = new QLineEdit(this);
    connectionText_->setObjectName("connectionText");
    connectionText_->setReadOnly(true);
    grid->addWidget(connectionLabel_, row, 0);
    grid->addWidget(connection_, row, 1);
    grid->addWidget(connectionButton_, row, 2);
    grid->addWidget(connectionText_, row++, 3, 1, 2);
    connect(connection_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (filling_) return;
      // ShowControls follows because the choice affects the button's enabled state and the
      // connection text.
      state_.SelectConnection(i);
      ShowControls();
    });
    connect(connectionButton_, &QPushButton::clicked, this, &RuleEditorDialog::AskConnection);
  } else {
    grid->addWidget(new QLabel("DO:", this), row++, 0);
    action_ = new QComboBox(this);
    action_->setObjectName("action");
    terminate_ = new QCheckBox("Terminate &rule", this);
    terminate_->setObjectName("terminate");
    grid->addWidget(Label("&Action", action_, this), row, 0);
    grid->addWidget(action_, row, 1, 1, 2);
    grid->addWidget(terminate_, row++, 3, 1, 2);
    actParams_ = new QPlainTextEdit(this);
    actParams_->setObjectName("actParams");
    // The parameter editor shares the spare height equally with the value editor above, since both
    // rows have stretch 1.
    grid->setRowStretch(row, 1);
    grid->addWidget(actParams_, row++, 0, 1, 5);
    connect(action_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (filling_) return;
      state_.SelectAction(i);
      ShowControls();
    });
  }

  note_ = new QLineEdit(this);
  note_->setObjectName("note");
  grid->addWidget(Label("N&ote :", note_, this), row, 0);
  grid->addWidget(note_, row++, 1, 1, 4);
  grid->setColumnStretch(3, 1);

  // Without the service none of the preview widgets exist. RunPreview relies on this: its only
  // trigger is the button created here, so it uses the service and the widgets without testing
  // them.
  if (services_.preview) {
    auto* previewLine = new QHBoxLayout();
    previewButton_ = new QPushButton("Pre&view", this);
    previewButton_->setObjectName("preview");
    // Keeps Preview from becoming the Enter button while it has the focus; Save remains the
    // default.
    previewButton_->setAutoDefault(false);
    previewSummary_ = new QLabel(this);
    previewSummary_->setObjectName("previewSummary");
    previewSummary_->setWordWrap(true);
    previewLine->addWidget(previewButton_);
    previewLine->addWidget(previewSummary_, 1);
    outer->addLayout(previewLine);
    previewErrors_ = new QLabel(this);
    previewErrors_->setObjectName("previewErrors");
    previewErrors_->setWordWrap(true);
    // Error text may contain characters such as angle brackets, which automatic format detection
    // could take for markup.
    previewErrors_->setTextFormat(Qt::PlainText);
    previewErrors_->hide();
    outer->addWidget(previewErrors_);
    previewRows_ = new QTableWidget(this);
    previewRows_->setObjectName("previewRows");
    previewRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewRows_->verticalHeader()->hide();
    previewRows_->horizontalHeader()->setStretchLastSection(true);
    previewRows_->hide();
    outer->addWidget(previewRows_, 1);
    connect(previewButton_, &QPushButton::clicked, this, &RuleEditorDialog::RunPreview);
  }

  auto* buttons = new QHBoxLayout();
  if (kind_ == 0) {
    auto* hint = new QLabel(
        "Important: the rule must describe correct state of the data. to be verified .", this);
    hint->setWordWrap(true);
    buttons->addWidget(hint, 1);
  } else {
    buttons->addStretch(1);
  }
  auto* save = new QPushButton("Save", this);
  save->setObjectName("save");
  save->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel");
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  // accept is virtual, so the pointer to the base method still calls the override here, which
  // stores the rule before closing.
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills the tables from state_ with the slots silenced, then calls FillColumns itself, because
// the silenced table slot did not.
void RuleEditorDialog::FillTables() {
  filling_ = true;
  table_->clear();
  for (const EditorObjectEntry& e : state_.TableEntries()) table_->addItem(Q(e.text));
  table_->setCurrentIndex(state_.TableIndex());
  filling_ = false;
  FillColumns();
}

// Lists the columns of the selected table and passes both the names and the listing's result to
// state_. The combo is then filled from the state's entries, not from the raw names, so SetColumns
// must run before ColumnEntries and ColumnIndex are read.
void RuleEditorDialog::FillColumns() {
  CDB* db = services_.session ? services_.session() : nullptr;
  std::vector<std::string> names;
  const bool listed = ListEditorColumns(db, state_.SelectedTable(), names);
  state_.SetColumns(names, listed);
  filling_ = true;
  column_->clear();
  for (const EditorObjectEntry& e : state_.ColumnEntries()) column_->addItem(Q(e.text));
  column_->setCurrentIndex(state_.ColumnIndex());
  filling_ = false;
}

void RuleEditorDialog::FillValueList() {
  filling_ = true;
  FillCombo(valueList_, state_.ValueListEntries(), state_.ValueListIndex());
  filling_ = false;
}

// Applies the state's visibility to the widgets and refreshes the read-only connection and key
// texts. It changes nothing in state_, so it can be repeated after any change. Labels are switched
// with their controls, so that no caption is left alone.
void RuleEditorDialog::ShowControls() {
  const bool operation = state_.Shown(EditorControl::kOperation);
  operationLabel_->setVisible(operation);
  operation_->setVisible(operation);
  value_->setVisible(state_.Shown(EditorControl::kValueEdit));
  const bool range = state_.Shown(EditorControl::kRange);
  for (QWidget* w : {static_cast<QWidget*>(fromLabel_), static_cast<QWidget*>(from_),
                     static_cast<QWidget*>(toLabel_), static_cast<QWidget*>(to_)})
    w->setVisible(range);
  ignoreCase_->setVisible(state_.Shown(EditorControl::kIgnoreCase));
  const bool list = state_.Shown(EditorControl::kValueList);
  valueListLabel_->setVisible(list);
  valueList_->setVisible(list);
  if (kind_ == 0) {
    const bool conn = state_.Shown(EditorControl::kConnection);
    for (QWidget* w : {static_cast<QWidget*>(connectionLabel_), static_cast<QWidget*>(connection_),
                       static_cast<QWidget*>(connectionButton_),
                       static_cast<QWidget*>(connectionText_)})
      w->setVisible(conn);
    // Needs both the state's consent and a service to call, because AskConnection calls the
    // service without testing it.
    connectionButton_->setEnabled(state_.ConnectionButtonEnabled() &&
                                  static_cast<bool>(services_.askConnection));
    connectionText_->setText(Q(state_.ConnectionText()));
    key_->setText(Q(state_.KeyText()));
  } else {
    actParams_->setVisible(state_.Shown(EditorControl::kActionParams));
  }
}

// Copies what no slot reports. The combos are left out because their slots have already updated
// state_, and the key and connection are set through their own service calls.
void RuleEditorDialog::TakeTexts() {
  state_.value = S(value_->toPlainText());
  state_.from = S(from_->text());
  state_.to = S(to_->text());
  state_.note = S(note_->text());
  state_.where = S(where_->text());
  state_.negate = not_->isChecked();
  state_.ignoreCase = ignoreCase_->isChecked();
  if (kind_ == 1) {
    state_.terminate = terminate_->isChecked();
    state_.actParams = S(actParams_->toPlainText());
  }
}

void RuleEditorDialog::accept() {
  TakeTexts();
  // The only assignment to the caller's rule. Cancel does not come through here, so edits held in
  // state_ are dropped with the dialog.
  rule_ = state_.Store();
  QDialog::accept();
}

// QDialog's accept and reject both call this, so the placement is recorded after Cancel as well as
// after Save. Without settings nothing is written.
void RuleEditorDialog::done(int result) {
  if (services_.settings) {
    WindowPlacement p;
    const QRect g = geometry();
    p.rect = ScreenRect{g.x(), g.y(), g.width(), g.height()};
    WritePlacement(*services_.settings,
                   kind_ == 0 ? setting::kRuleEditorPlacement : setting::kCleanRuleEditorPlacement,
                   p);
  }
  QDialog::done(result);
}

void RuleEditorDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this, kind_ == 0 ? editor_text::kVerificationHelp : editor_text::kCleaningHelp);
    return;
  }
  // Needed for the standard dialog keys: Esc rejects and Enter presses the default button.
  QDialog::keyPressEvent(event);
}

// Previews the rule as typed, without touching the caller's copy: the stored form of the state
// goes straight to the service. Summary, errors and rows are each replaced, so nothing of the
// previous preview remains.
void RuleEditorDialog::RunPreview() {
  TakeTexts();
  const RulePreview p = services_.preview(state_.Store());
  previewSummary_->setText(Q(PreviewSummary(p, kind_, !state_.where.empty())));
  std::string errors;
  // Joins the errors with line breaks between them and none at the end; errors "a" and "b" give
  // two lines. No errors leaves the string empty, which hides the label below.
  for (const std::string& e : p.errors) {
    if (!errors.empty()) errors += '\n';
    errors += e;
  }
  previewErrors_->setText(Q(errors));
  previewErrors_->setVisible(!errors.empty());
  const std::vector<std::string> headers = PreviewHeaders(p, kind_);
  // Removes items and header texts but keeps the old dimensions, so both counts are set next. The
  // column count must precede the header labels, which are applied only to existing columns.
  previewRows_->clear();
  previewRows_->setColumnCount(static_cast<int>(headers.size()));
  previewRows_->setRowCount(static_cast<int>(p.rows.size()));
  QStringList labels;
  for (const std::string& h : headers) labels << Q(h);
  previewRows_->setHorizontalHeaderLabels(labels);
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const std::vector<std::string> cells = PreviewCells(p, i, kind_);
    for (size_t c = 0; c < cells.size(); ++c)
      previewRows_->setItem(static_cast<int>(i), static_cast<int>(c),
                            new QTableWidgetItem(Q(cells[c])));
  }
  previewRows_->setVisible(!p.rows.empty());
}

// Collects the typed texts first, so the service sees the rule as it now stands. The service edits
// a separate copy of the key, and a false result leaves the state's key as it was.
void RuleEditorDialog::ChooseKey() {
  TakeTexts();
  const Rule rule = state_.RuleForKeyChoice();
  std::vector<std::string> key = rule.Key;
  if (!services_.chooseKey(rule, key)) return;
  state_.SetKey(key);
  key_->setText(Q(state_.KeyText()));
}

void RuleEditorDialog::AskConnection() {
  // A copy, so a cancelled choice leaves the state's connection unchanged.
  CONN_INFO info = state_.CustomConnection();
  if (!services_.askConnection(info)) return;
  state_.SetCustomConnection(info);
  ShowControls();
}

// Blocks in exec until the dialog closes. The dialog takes its own copy of the services, but the
// settings pointer and whatever the functions refer to must stay valid until this returns.
bool EditRuleInDialog(QWidget* parent, int kind, Rule& rule, const RuleEditorServices& services) {
  RuleEditorDialog dialog(kind, rule, services, parent);
  return dialog.exec() == QDialog::Accepted;
}
