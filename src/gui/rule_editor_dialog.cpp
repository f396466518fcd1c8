/*
 * Edits one rule in a dialog that serves two kinds, 0 for verification and 1 for cleaning. Build
 * makes the widgets, the constructor loads the rule into state_ and fills them from it. After that
 * a choice in a combo goes to state_ at once, while texts and check boxes are collected by
 * TakeTexts just before state_ is stored or handed on. ShowControls then shows, hides and enables
 * widgets as state_ says. The filling_ flag marks changes made by the code, so that the combos'
 * handlers ignore them.
 */
#include "gui/rule_editor_dialog.h"

#include <algorithm>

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
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/editor_object_list.h"
#include "app/program_settings.h"
#include "app/rule_preview_text.h"
#include "app/window_placement.h"
#include "common/db.h"
#include "common/settings.h"
#include "gui/editor_icons.h"
#include "gui/help_window.h"
#include "project/enums.h"

namespace {

// The action parameter edit's height, in lines, and the text's margin in it.
constexpr int kParamLines = 3;
// The value edit's height at the dialog's minimum size, in lines.
constexpr int kValueMinLines = 2;
// Counted twice in the height formulas, for the top and the bottom of the text.
constexpr int kTextMargin = 4;
// Above and below a preview row's line of text.
constexpr int kRowPadding = 6;
// Either side of a "..." button's text.
constexpr int kButtonPadding = 24;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The labels of the two editors (verification, cleaning).
struct Labels {
  const char* table;
  const char* column;
  const char* where;
  // Shown on a row of its own under the condition edit.
  const char* whereHint;
  const char* check;
  const char* operation;
  const char* from;
};
// Indexed by kind_. The letter after & is the Alt key, which should be unique within an editor:
// verification uses Alt+P for Operation, while cleaning uses Alt+R for "Terminate rule", so the
// Preview button differs between the two.
constexpr Labels kLabels[2] = {
    {"&Table Name :", "&Column :", "&Where :", "optional, empty string means \"all rows\"",
     "Check T&ype :", "O&peration :", "B&etween :"},
    {"&Table", "&Column", "&Where", "optional, empty string means \"for all rows\"", "C&heck",
     "Operation", "B&etween"},
};

// The buddy is the field that gets the focus when the label's Alt key is pressed. It may be null
// for a label without such a key, as with "Unique key :".
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// The table combo's images of a table and of a view (EditorObjectEntry).
constexpr int kTableImage = 11;
constexpr int kViewImage = 12;

// A combo's list is at least as wide as its longest entry, so that a long
// (qualified, quoted) name is shown whole when the list is open.
void FitPopup(QComboBox* combo) {
  // Call it after the combo is filled, since the width is measured from the entries. The scroll
  // bar's width is added so that it does not cover the end of the longest one.
  QAbstractItemView* view = combo->view();
  view->setMinimumWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width());
}

// A "..." button: as narrow as its text allows.
void Narrow(QPushButton* button) {
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding);
}

// Fills `combo` with `texts`, entry n with image n of `strip`.
void FillCombo(QComboBox* combo, const std::vector<std::string>& texts, int selected,
               EditorIconStrip strip) {
  // clear() sets the index to -1 and the first addItem moves it to 0, and both send
  // currentIndexChanged. Callers therefore set filling_ first, or the handlers would write these
  // passing values into state_.
  combo->clear();
  for (size_t i = 0; i < texts.size(); ++i)
    combo->addItem(EditorStripIcon(strip, static_cast<int>(i)), Q(texts[i]));
  combo->setCurrentIndex(selected);
}

// The operation combo has no images.
void FillCombo(QComboBox* combo, const std::vector<std::string>& texts, int selected) {
  combo->clear();
  for (const std::string& t : texts) combo->addItem(Q(t));
  // `selected` was worked out by the caller before the combo was cleared, so the refill cannot
  // alter it. An index of -1 leaves nothing chosen.
  combo->setCurrentIndex(selected);
}

}  // namespace

// The order matters: Build creates the widgets, Load gives state_ the rule and the table list, and
// only then can the combos and edits be filled. Any kind other than 1 counts as 0, which keeps the
// index into kLabels in range.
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

  CDB* db = services_.session ? services_.session() : nullptr;
  // Views are listed only when there are settings and the option in them is not zero.
  const bool views =
      services_.settings && services_.settings->getInt(setting::kShowViews) != 0;
  // Without a session an empty CONN_INFO stands in for the main connection.
  const CONN_INFO main = db ? db->Connection : CONN_INFO();
  state_.Load(rule_, ListEditorTables(db, views), main);

  filling_ = true;
  FillCombo(check_, RuleEditorState::CheckTypeEntries(), state_.CheckIndex(),
            EditorIconStrip::kCheckType);
  FillCombo(operation_, RuleEditorState::OperationEntries(), state_.OperationIndex());
  if (action_)
    FillCombo(action_, RuleEditorState::ActionEntries(), state_.ActionIndex(),
              EditorIconStrip::kAction);
  // Lowered before the next two calls because they raise and lower the flag themselves. It is a
  // plain bool and does not nest.
  filling_ = false;
  FillTables();
  FillValueList();
  // The check boxes and edits have no change handlers, so filling them needs no guard.
  not_->setChecked(state_.negate);
  ignoreCase_->setChecked(state_.ignoreCase);
  value_->setPlainText(Q(state_.value));
  from_->setText(Q(state_.from));
  to_->setText(Q(state_.to));
  note_->setText(Q(state_.note));
  where_->setText(Q(state_.where));
  // These widgets exist only in the cleaning editor, and connection_ only in the verification
  // editor, hence the null checks.
  if (terminate_) terminate_->setChecked(state_.terminate);
  if (actParams_) actParams_->setPlainText(Q(state_.actParams));
  if (connection_) {
    filling_ = true;
    connection_->setCurrentIndex(state_.ConnectionIndex());
    filling_ = false;
  }
  // Comes last because it reads the loaded state_, including the key and connection texts that it
  // copies into their fields.
  ShowControls();

  setMinimumSize(MinimumWidth(), MinimumHeight());
  if (services_.settings) {
    const WindowPlacement p = ReadPlacement(
        *services_.settings,
        kind_ == 0 ? setting::kRuleEditorPlacement : setting::kCleanRuleEditorPlacement);
    // Without a stored placement Qt chooses the position. A stored size below the minimum set
    // above is raised to it by resize.
    if (p.Stored()) {
      resize(p.rect.width, p.rect.height);
      move(p.rect.x, p.rect.y);
    }
  }
}

RuleEditorDialog::~RuleEditorDialog() = default;

// Creates every control of this kind once, top to bottom; later changes only show or hide them.
// Signals are connected here too, while state_ does not hold the rule yet, so nothing in this
// method may set off a combo's handler. The fixed widths come at the end, when the widest label is
// known.
void RuleEditorDialog::Build() {
  const Labels& L = kLabels[kind_];
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid, 1);
  // The next free grid row. The lambdas below capture it by reference and move it on, so the order
  // of their calls is the order on screen.
  int row = 0;
  // A control of the field column that grows with the dialog.
  const auto growing = [&](QLabel* label, QWidget* field) {
    if (label) grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1);
  };
  // A row of the field column whose controls keep their place and size
  // (fixed_ widths are set once the layout knows its label column).
  const auto line = [&](QLabel* label, std::initializer_list<QWidget*> fields, bool grow = false) {
    auto* box = new QHBoxLayout();
    for (QWidget* w : fields) box->addWidget(w);
    if (!grow) box->addStretch(1);
    if (label) grid->addWidget(label, row, 0);
    grid->addLayout(box, row++, 1);
  };
  const auto heading = [&](const char* text) {
    // Spans both columns. The width loop at the end recognises headings by this and leaves them
    // out.
    grid->addWidget(new QLabel(QString::fromUtf8(text), this), row++, 0, 1, 2);
  };
  if (kind_ == 1) heading("IF:");

  table_ = new QComboBox(this);
  table_->setObjectName("table");
  line(Label(L.table, table_, this), {table_});
  // Collected here and given their common width at the end of Build.
  fieldWide_.push_back(table_);
  connect(table_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_) return;
    // Must precede FillColumns, which asks state_ for the selected table.
    state_.SelectTable(i);
    FillColumns();
  });

  column_ = new QComboBox(this);
  column_->setObjectName("column");
  growing(Label(L.column, column_, this), column_);
  connect(column_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) state_.SelectColumn(i);
  });

  if (kind_ == 0) {
    key_ = new QLineEdit(this);
    key_->setObjectName("uniqueKey");
    // The key is changed only through ChooseKey; the field just displays it.
    key_->setReadOnly(true);
    keyButton_ = new QPushButton("...", this);
    keyButton_->setObjectName("uniqueKeyButton");
    // Buttons in a dialog are auto-default, so this one would take Enter from Save while it has
    // the focus.
    keyButton_->setAutoDefault(false);
    Narrow(keyButton_);
    // ChooseKey calls the service without testing it, so the button must stay disabled when there
    // is none.
    keyButton_->setEnabled(static_cast<bool>(services_.chooseKey));
    line(Label("Unique key :", nullptr, this), {key_, keyButton_}, true);
    connect(keyButton_, &QPushButton::clicked, this, &RuleEditorDialog::ChooseKey);
  }

  where_ = new QLineEdit(this);
  where_->setObjectName("where");
  line(Label(L.where, where_, this), {where_});
  fieldWide_.push_back(where_);
  auto* whereHint = new QLabel(QString::fromUtf8(L.whereHint), this);
  whereHint->setObjectName("whereHint");
  grid->addWidget(whereHint, row++, 1);

  check_ = new QComboBox(this);
  check_->setObjectName("checkType");
  connect(check_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (filling_) return;
    // First the new check type, then the value list that depends on it, then the visibility of the
    // controls.
    state_.SelectCheck(i);
    FillValueList();
    ShowControls();
  });
  fieldWide_.push_back(check_);

  operation_ = new QComboBox(this);
  operation_->setObjectName("operation");
  operationLabel_ = Label(L.operation, operation_, this);
  not_ = new QCheckBox("&not", this);
  not_->setObjectName("not");
  ignoreCase_ = new QCheckBox("&ignore case sensitivity", this);
  ignoreCase_->setObjectName("ignoreCase");
  connect(operation_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) state_.SelectOperation(i);
  });
  if (kind_ == 0) {
    // Check type; then operation, not, ignore case on one line.
    line(Label(L.check, check_, this), {check_});
    line(operationLabel_, {operation_, not_, ignoreCase_});
  } else {
    // Check type and not; then operation and ignore case, Tab going the
    // same way.
    line(Label(L.check, check_, this), {check_, not_});
    line(operationLabel_, {operation_, ignoreCase_});
    // Tab follows the order of creation, which is check, operation, not, ignore case. These calls
    // move "not" between check and operation, as it stands on screen.
    setTabOrder(check_, not_);
    setTabOrder(not_, operation_);
    setTabOrder(operation_, ignoreCase_);
  }

  value_ = new QPlainTextEdit(this);
  value_->setObjectName("value");
  value_->setLineWrapMode(QPlainTextEdit::NoWrap);
  value_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Always on, so its height can be counted into the minimum height. With a line spacing of 16, a
  // bar of 14 and a frame of 1, that is 2*16 + 14 + 2*(1+4) = 56 pixels.
  value_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the edit instead of typing a tab character into the value.
  value_->setTabChangesFocus(true);
  // At the dialog's minimum size two lines show; it takes every pixel the
  // dialog grows by.
  value_->setMinimumHeight(value_->fontMetrics().lineSpacing() * kValueMinLines +
                           value_->horizontalScrollBar()->sizeHint().height() +
                           2 * (value_->frameWidth() + kTextMargin));
  // Must use the same row number as the next line, which moves it on. No other grid row has a
  // stretch.
  grid->setRowStretch(row, 1);
  grid->addWidget(value_, row++, 0, 1, 2);

  valueList_ = new QComboBox(this);
  valueList_->setObjectName("valueList");
  valueListLabel_ = Label("&Value is :", valueList_, this);
  growing(valueListLabel_, valueList_);
  connect(valueList_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!filling_) state_.SelectValueList(i);
  });

  from_ = new QLineEdit(this);
  from_->setObjectName("from");
  to_ = new QLineEdit(this);
  to_->setObjectName("to");
  fromLabel_ = Label(L.from, from_, this);
  toLabel_ = Label("and", to_, this);
  line(fromLabel_, {from_, toLabel_, to_});

  if (kind_ == 0) {
    connection_ = new QComboBox(this);
    connection_->setObjectName("connection");
    // Added before the handler is connected: the first entry moves the index from -1 to 0, and
    // that signal must not reach state_.
    connection_->addItem(editor_text::kDefaultConnection);
    connection_->addItem(editor_text::kCustomConnection);
    connectionLabel_ = Label("Connection :", connection_, this);
    connectionButton_ = new QPushButton("...", this);
    connectionButton_->setObjectName("connectionButton");
    connectionButton_->setAutoDefault(false);
    Narrow(connectionButton_);
    connectionText_ = new QLineEdit(this);
    connectionText_->setObjectName("connectionText");
    connectionText_->setReadOnly(true);
    line(connectionLabel_, {connection_, connectionButton_, connectionText_}, true);
    connect(connection_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (filling_) return;
      // ShowControls follows because the choice can change both the connection text and whether
      // the "..." button is enabled.
      state_.SelectConnection(i);
      ShowControls();
    });
    connect(connectionButton_, &QPushButton::clicked, this, &RuleEditorDialog::AskConnection);
  } else {
    heading("DO:");
    action_ = new QComboBox(this);
    action_->setObjectName("action");
    terminate_ = new QCheckBox("Terminate &rule", this);
    terminate_->setObjectName("terminate");
    line(Label("&Action", action_, this), {action_, terminate_});
    actParams_ = new QPlainTextEdit(this);
    actParams_->setObjectName("actParams");
    // The text wraps here, so only the vertical bar is forced and the height needs no allowance
    // for a horizontal one: with a line spacing of 16 and a frame of 1, 3*16 + 2*(1+4) = 58
    // pixels.
    actParams_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    actParams_->setTabChangesFocus(true);
    // Wider with the dialog, never taller: a few lines of text.
    actParams_->setFixedHeight(actParams_->fontMetrics().lineSpacing() * kParamLines +
                               2 * (actParams_->frameWidth() + kTextMargin));
    grid->addWidget(actParams_, row++, 0, 1, 2);
    connect(action_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (filling_) return;
      state_.SelectAction(i);
      ShowControls();
    });
  }

  note_ = new QLineEdit(this);
  note_->setObjectName("note");
  growing(Label("N&ote :", note_, this), note_);

  // Without a preview service neither the button nor the result widgets exist. RunPreview is
  // reached only from that button, so it uses them without a check.
  if (services_.preview) {
    // Preview sits beside Save and Cancel; what it found shows above them
    // once it ran.
    // Alt+R is free in the verification editor, Alt+P in the cleaning one.
    previewButton_ = new QPushButton(kind_ == 0 ? "P&review" : "&Preview", this);
    previewButton_->setObjectName("preview");
    previewButton_->setAutoDefault(false);
    previewSummary_ = new QLabel(this);
    previewSummary_->setObjectName("previewSummary");
    previewSummary_->setWordWrap(true);
    previewSummary_->hide();
    outer->addWidget(previewSummary_);
    previewErrors_ = new QLabel(this);
    previewErrors_->setObjectName("previewErrors");
    previewErrors_->setWordWrap(true);
    // Keeps the label from reading an error text that contains tags as markup.
    previewErrors_->setTextFormat(Qt::PlainText);
    previewErrors_->hide();
    outer->addWidget(previewErrors_);
    previewRows_ = new QTableWidget(this);
    previewRows_->setObjectName("previewRows");
    previewRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewRows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    previewRows_->setWordWrap(false);
    previewRows_->verticalHeader()->hide();
    previewRows_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font 15 pixels high gives rows of 21.
    const int rowHeight = previewRows_->fontMetrics().height() + kRowPadding;
    previewRows_->verticalHeader()->setMinimumSectionSize(rowHeight);
    previewRows_->verticalHeader()->setDefaultSectionSize(rowHeight);
    previewRows_->horizontalHeader()->setStretchLastSection(true);
    previewRows_->hide();
    // The same stretch as the rule's grid, so the two share the extra height once rows are shown.
    outer->addWidget(previewRows_, 1);
    connect(previewButton_, &QPushButton::clicked, this, &RuleEditorDialog::RunPreview);
  }

  if (kind_ == 0) {
    auto* hint = new QLabel(
        "Important: the rule must describe correct state of the data. to be verified .", this);
    hint->setObjectName("hint");
    hint->setWordWrap(true);
    outer->addWidget(hint);
  }
  auto* buttons = new QHBoxLayout();
  if (previewButton_) buttons->addWidget(previewButton_);
  buttons->addStretch(1);
  auto* save = new QPushButton("Save", this);
  save->setObjectName("save");
  // Enter saves from the single-line edits and the combos.
  save->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel");
  cancel->setAutoDefault(false);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  // The pointer names QDialog::accept, but the call is virtual and ends in the override below,
  // which stores the rule before closing.
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // The controls that keep their place are as wide as the field column is
  // at the dialog's minimum width; the two range edits share that width.
  int labels = 0;
  // Finds the widest label. Rows without a label, such as the hint's, have no item in column 0,
  // and an item that also fills column 1 is a heading.
  for (int r = 0; r < grid->rowCount(); ++r) {
    QLayoutItem* item = grid->itemAtPosition(r, 0);
    if (item && item->widget() && grid->itemAtPosition(r, 1) != item)
      labels = std::max(labels, item->widget()->sizeHint().width());
  }
  // The label column keeps its width while some of its labels are hidden,
  // so that the fields stay where they are.
  grid->setColumnMinimumWidth(0, labels);
  const QMargins m = outer->contentsMargins();
  // horizontalSpacing can be -1 when the style gives no single value, and that would make the
  // fields too wide.
  const int spacing = std::max(0, grid->horizontalSpacing());
  // Margins of 9, labels of 90 and a spacing of 6 give 610 - 18 - 90 - 6 = 496 pixels in the
  // verification editor.
  const int field = MinimumWidth() - m.left() - m.right() - labels - spacing;
  for (QWidget* w : fieldWide_) w->setFixedWidth(field);
  // The cleaning editor's "not" stands beside the check type.
  if (kind_ == 1) check_->setFixedWidth(field - not_->sizeHint().width() - spacing);
  // The "and" label and two gaps are taken off first. With a field of 496, a label of 25 and a
  // spacing of 6, each edit gets (496 - 25 - 12) / 2 = 229 pixels, rounded down.
  const int range = (field - toLabel_->sizeHint().width() - 2 * spacing) / 2;
  from_->setFixedWidth(range);
  to_->setFixedWidth(range);
  if (action_) action_->setFixedWidth(field / 2);
}

// Used for the dialog's minimum size and for the fixed field widths in Build, so both follow when
// a number changes here.
int RuleEditorDialog::MinimumWidth() const { return kind_ == 0 ? 610 : 560; }

int RuleEditorDialog::MinimumHeight() const { return kind_ == 0 ? 450 : 426; }

// Lists the tables again and then the columns of the selected one. The column step is called
// directly because filling_ keeps the combo's own handler from doing it.
void RuleEditorDialog::FillTables() {
  filling_ = true;
  table_->clear();
  // Tables and views by their icons; a kept name that is not listed has none.
  const QIcon tableIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  const QIcon viewIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
  for (const EditorObjectEntry& e : state_.TableEntries()) {
    if (e.image == kTableImage)
      table_->addItem(tableIcon, Q(e.text));
    else if (e.image == kViewImage)
      table_->addItem(viewIcon, Q(e.text));
    else
      table_->addItem(Q(e.text));
  }
  // Set explicitly, since adding the first entry has already selected index 0.
  table_->setCurrentIndex(state_.TableIndex());
  FitPopup(table_);
  filling_ = false;
  FillColumns();
}

// Reads the column names of the table selected in state_ and hands them over with a flag for
// whether the listing worked. The combo is then filled from state_.ColumnEntries, not from the raw
// names, so SetColumns has to come first.
void RuleEditorDialog::FillColumns() {
  CDB* db = services_.session ? services_.session() : nullptr;
  std::vector<std::string> names;
  const bool listed = ListEditorColumns(db, state_.SelectedTable(), names);
  state_.SetColumns(names, listed);
  filling_ = true;
  column_->clear();
  for (const EditorObjectEntry& e : state_.ColumnEntries()) column_->addItem(Q(e.text));
  column_->setCurrentIndex(state_.ColumnIndex());
  FitPopup(column_);
  filling_ = false;
}

// Run again whenever the check type changes, because both the entries and their icons depend on
// it. It ends with filling_ false, so do not call it from a stretch that still needs the flag.
void RuleEditorDialog::FillValueList() {
  filling_ = true;
  // The well-known data forms under "Is well known data", the value
  // library's lists under every other check type.
  FillCombo(valueList_, state_.ValueListEntries(), state_.ValueListIndex(),
            state_.CheckIndex() == kCheckKnownData ? EditorIconStrip::kKnownData
                                                   : EditorIconStrip::kLibraryList);
  filling_ = false;
}

// Brings the widgets in line with state_ after a choice that affects them. Hiding a control does
// not clear it, so a typed text is back when its control is shown again. The connection and key
// fields are rewritten here, as their texts belong to state_.
void RuleEditorDialog::ShowControls() {
  const bool operation = state_.Shown(EditorControl::kOperation);
  operationLabel_->setVisible(operation);
  operation_->setVisible(operation);
  value_->setVisible(state_.Shown(EditorControl::kValueEdit));
  const bool range = state_.Shown(EditorControl::kRange);
  // The casts give the braced list a single element type, which the loop needs.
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
    // Needs both the state's consent and a service to call, because AskConnection does not test
    // for the service itself.
    connectionButton_->setEnabled(state_.ConnectionButtonEnabled() &&
                                  static_cast<bool>(services_.askConnection));
    connectionText_->setText(Q(state_.ConnectionText()));
    key_->setText(Q(state_.KeyText()));
  } else {
    actParams_->setVisible(state_.Shown(EditorControl::kActionParams));
  }
}

// Copies the edits and check boxes into state_; the combos are already there through their
// handlers. Call it before anything that reads these values from state_, or the last typing is
// missed. Hidden controls are read as well.
void RuleEditorDialog::TakeTexts() {
  state_.value = S(value_->toPlainText());
  state_.from = S(from_->text());
  state_.to = S(to_->text());
  state_.note = S(note_->text());
  state_.where = S(where_->text());
  state_.negate = not_->isChecked();
  state_.ignoreCase = ignoreCase_->isChecked();
  // The verification editor does not create these two widgets.
  if (kind_ == 1) {
    state_.terminate = terminate_->isChecked();
    state_.actParams = S(actParams_->toPlainText());
  }
}

// The one place that writes rule_, so Cancel and Esc leave the rule as it was. QDialog::accept
// then goes on to done.
void RuleEditorDialog::accept() {
  TakeTexts();
  rule_ = state_.Store();
  QDialog::accept();
}

// Saving and cancelling both pass through here, so the placement is kept either way. Each kind has
// its own setting, and without settings nothing is written.
void RuleEditorDialog::done(int result) {
  if (services_.settings) {
    WindowPlacement p;
    // Taken before QDialog::done hides the dialog. It includes any growth that a preview caused.
    const QRect g = geometry();
    p.rect = ScreenRect{g.x(), g.y(), g.width(), g.height()};
    WritePlacement(*services_.settings,
                   kind_ == 0 ? setting::kRuleEditorPlacement : setting::kCleanRuleEditorPlacement,
                   p);
  }
  QDialog::done(result);
}

// F1 opens the help topic of this kind and goes no further. Other keys go to QDialog, which
// handles Enter and Esc.
void RuleEditorDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this, kind_ == 0 ? editor_text::kVerificationHelp : editor_text::kCleaningHelp);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Tries the rule as it stands in the dialog, without touching rule_, so a preview followed by
// Cancel changes nothing. Each run replaces the results of the one before.
void RuleEditorDialog::RunPreview() {
  TakeTexts();
  const RulePreview p = services_.preview(state_.Store());
  previewSummary_->setText(Q(PreviewSummary(p, kind_, !state_.where.empty())));
  previewSummary_->show();
  std::string errors;
  for (const std::string& e : p.errors) {
    // The line break goes between errors only: two errors give "a\nb", and none gives an empty
    // text, which hides the label.
    if (!errors.empty()) errors += '\n';
    errors += e;
  }
  previewErrors_->setText(Q(errors));
  previewErrors_->setVisible(!errors.empty());
  const std::vector<std::string> headers = PreviewHeaders(p, kind_);
  // Removes cells and headers but keeps the old dimensions, so both counts are set anew from this
  // result.
  previewRows_->clear();
  previewRows_->setColumnCount(static_cast<int>(headers.size()));
  previewRows_->setRowCount(static_cast<int>(p.rows.size()));
  QStringList labels;
  for (const std::string& h : headers) labels << Q(h);
  // Needs the column count set above, since labels beyond it would be dropped.
  previewRows_->setHorizontalHeaderLabels(labels);
  for (size_t i = 0; i < p.rows.size(); ++i) {
    // One text per column for row i; the table takes ownership of the items made from them.
    const std::vector<std::string> cells = PreviewCells(p, i, kind_);
    for (size_t c = 0; c < cells.size(); ++c)
      previewRows_->setItem(static_cast<int>(i), static_cast<int>(c),
                            new QTableWidgetItem(Q(cells[c])));
  }
  previewRows_->setVisible(!p.rows.empty());
  // The dialog grows (within the screen) until what the preview shows fits
  // beside the rule.
  layout()->activate();
  // The layout was activated first so that its hint counts the widgets just shown. A dialog of
  // 610x450 with a hint of 640x700 on a screen with 1280x680 available becomes 640x680. A smaller
  // result later does not shrink it.
  QSize want = size().expandedTo(layout()->sizeHint());
  if (const QScreen* screen = this->screen())
    want = want.boundedTo(screen->availableGeometry().size());
  if (want != size()) resize(want);
}

// Takes the typed texts first, so the service gets the rule as it is now. The service works on a
// copy of the key, and when it returns false state_ keeps the old one.
void RuleEditorDialog::ChooseKey() {
  TakeTexts();
  const Rule rule = state_.RuleForKeyChoice();
  std::vector<std::string> key = rule.Key;
  if (!services_.chooseKey(rule, key)) return;
  state_.SetKey(key);
  key_->setText(Q(state_.KeyText()));
}

// Edits a copy of the custom connection; a refusal leaves state_ alone. ShowControls then puts the
// new connection's text into its field.
void RuleEditorDialog::AskConnection() {
  CONN_INFO info = state_.CustomConnection();
  if (!services_.askConnection(info)) return;
  state_.SetCustomConnection(info);
  ShowControls();
}

// Blocks until the dialog closes. True means it was accepted and the edited rule stored; on false
// the rule is unchanged.
bool EditRuleInDialog(QWidget* parent, int kind, Rule& rule, const RuleEditorServices& services) {
  RuleEditorDialog dialog(kind, rule, services, parent);
  return dialog.exec() == QDialog::Accepted;
}
