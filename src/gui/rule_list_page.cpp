/*
 * Shows one list of rules, verification or cleaning by kind, as a table with buttons and a context
 * menu for editing and running it. Buttons, menu, double-click, Delete key and RuleCommand end in
 * the same few methods, which pass the selected row to rules_ and hand the resulting RowChange to
 * the table model, so view and list stay in step. Runs are not carried out here but requested by
 * signal. The Description column takes up spare width, while its own width is kept apart and is
 * what the settings receive on Deactivate.
 */
#include "gui/rule_list_page.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "gui/rule_table_model.h"

namespace {

// Narrower than this a saved width would hide its column.
constexpr int kMinColumnWidth = 16;
// The Description column, which takes the free width.
constexpr int kDescriptionColumn = 1;
// Above and below a row's line of text.
constexpr int kRowPadding = 6;

// Both strings are read as UTF-8. Auto-default is off so that, inside a dialog, Enter does not
// press whichever of these buttons has the focus.
QPushButton* MakeButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The listener is registered last, because its Reload needs table_model_ to exist.
RuleListPage::RuleListPage(AppModel& model, int kind, RuleEditorLauncher editor, QWidget* parent)
    : Page(Page::Kind::kRules, QString::fromUtf8(kind == 0 ? rule_list_text::kVerificationCaption
                                                           : rule_list_text::kCleaningCaption),
           parent),
      app_(model),
      rules_(model, kind) {
  setObjectName(kind == 0 ? "verificationRuleList" : "cleaningRuleList");
  rules_.SetEditor(std::move(editor));

  table_model_ = new RuleTableModel(rules_, this);
  table_ = new QTableView(this);
  table_->setObjectName("ruleList");
  table_->setModel(table_model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(true);
  // Row numbers go to rules_ unchanged as positions in the list, so the view must not reorder the
  // rows.
  table_->setSortingEnabled(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // One height for every row: the view then never measures rows it does not
  // show, however long the list.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // With a font height of 15, each row is 15 + 6 = 21 pixels high.
  const int rowHeight = table_->fontMetrics().height() + kRowPadding;
  table_->verticalHeader()->setMinimumSectionSize(rowHeight);
  table_->verticalHeader()->setDefaultSectionSize(rowHeight);
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setStretchLastSection(false);
  // The selection stays visible when the list loses the focus.
  QPalette palette = table_->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  table_->setPalette(palette);
  // A saved width of 0 comes back as 16, one of 120 stays 120. This runs before sectionResized is
  // connected, so restoring widths does not count as the user resizing.
  for (int c = 0; c < kRuleListColumns; ++c)
    table_->horizontalHeader()->resizeSection(
        c, std::max(kMinColumnWidth, app_.Settings().getInt(RuleListWidthKey(c))));
  descriptionWidth_ = table_->horizontalHeader()->sectionSize(kDescriptionColumn);
  // A column the user resizes: the Description column's new width becomes
  // its own, and the free width is shared out again.
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int size) {
            // FitDescription's own resize also arrives here. Without this test the stretched width
            // would be stored as the column's own, and the column could not shrink again with the
            // window.
            if (fitting_) return;
            if (column == kDescriptionColumn) descriptionWidth_ = size;
            FitDescription();
          });
  table_->viewport()->installEventFilter(this);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &RuleListPage::ShowMenu);
  connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // EditRule works on the selection, so the clicked row has to be selected first.
    SelectRow(index.row());
    EditRule();
  });

  add_ = MakeButton("&Add...", "addRuleButton", this);
  edit_ = MakeButton("&Edit...", "editRuleButton", this);
  remove_ = MakeButton(kind == 0 ? "Remo&ve" : "&Remove", "removeRuleButton", this);
  run_one_ = MakeButton("Run &One Rule", "runOneRuleButton", this);
  run_all_ = MakeButton("&Run All Rules", "runAllRulesButton", this);
  connect(add_, &QPushButton::clicked, this, &RuleListPage::AddRule);
  connect(edit_, &QPushButton::clicked, this, &RuleListPage::EditRule);
  connect(remove_, &QPushButton::clicked, this, &RuleListPage::RemoveRule);
  connect(run_one_, &QPushButton::clicked, this, &RuleListPage::RunOneRule);
  connect(run_all_, &QPushButton::clicked, this, &RuleListPage::RunAllRules);

  // The list grows both ways; Add, Edit and Remove keep to the bottom left,
  // the two run buttons to the bottom right.
  Body()->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(run_one_);
  buttons->addWidget(run_all_);
  Body()->addLayout(buttons);

  menu_ = new QMenu(this);
  menu_->setObjectName("ruleListMenu");
  QAction* add = menu_->addAction(QString::fromUtf8(rule_list_text::kMenuAdd), this, &RuleListPage::AddRule);
  add->setObjectName("addRuleAction");
  QAction* modify =
      menu_->addAction(QString::fromUtf8(rule_list_text::kMenuModify), this, &RuleListPage::EditRule);
  modify->setObjectName("modifyRuleAction");
  QAction* drop = menu_->addAction(QString::fromUtf8(rule_list_text::kMenuDrop), this, &RuleListPage::RemoveRule);
  drop->setObjectName("dropRuleAction");
  menu_->addSeparator();
  QAction* toggle =
      menu_->addAction(QString::fromUtf8(rule_list_text::kMenuToggle), this, &RuleListPage::ToggleRule);
  toggle->setObjectName("toggleRuleAction");
  // The default item is the one a double-click on a row performs.
  menu_->setDefaultAction(modify);

  listener_ = app_.AddListsReplacedListener([this] { Reload(); });
}

// The listener captures this, so it must be gone before the page is.
RuleListPage::~RuleListPage() { app_.RemoveListsReplacedListener(listener_); }

// Stores descriptionWidth_ for the Description column, not its size on screen: a column of 200
// stretched to 250 is saved as 200, so the next start does not take the spare width for its
// minimum.
void RuleListPage::Deactivate() {
  for (int c = 0; c < kRuleListColumns; ++c)
    app_.Settings().setInt(RuleListWidthKey(c), c == kDescriptionColumn
                                                    ? descriptionWidth_
                                                    : table_->horizontalHeader()->sectionSize(c));
  app_.Settings().SaveData();
  Page::Deactivate();
}

void RuleListPage::RuleCommand(Command command) {
  switch (command) {
    case Command::kAdd:
      AddRule();
      return;
    case Command::kModify:
      EditRule();
      return;
    case Command::kDrop:
      RemoveRule();
      return;
    case Command::kEnableDisable:
      ToggleRule();
      return;
  }
}

// Gives the topmost selected row, or -1 when nothing is selected; callers pass the -1 on to rules_
// without testing it.
int RuleListPage::SelectedRow() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  int first = -1;
  for (const QModelIndex& index : rows)
    if (first < 0 || index.row() < first) first = index.row();
  return first;
}

// A row outside the model, such as -1 or any row of an empty list, clears the selection.
void RuleListPage::SelectRow(int row) {
  if (row < 0 || row >= table_model_->rowCount()) {
    table_->clearSelection();
    return;
  }
  table_->selectRow(row);
  table_->scrollTo(table_model_->index(row, 0));
}

void RuleListPage::SetRunning(bool running) {
  for (QPushButton* b : {add_, edit_, remove_, run_one_, run_all_}) b->setEnabled(!running);
  for (QAction* a : menu_->actions()) a->setEnabled(!running);
}

// The model must take the change first: SelectRow checks against its row count, and an appended
// row it did not know yet would clear the selection instead.
void RuleListPage::ApplyChange(const RowChange& change) {
  table_model_->Apply(change);
  if (change.kind == RowChange::kAppended) SelectRow(change.row);
}

void RuleListPage::AddRule() { ApplyChange(rules_.Add()); }

void RuleListPage::EditRule() { ApplyChange(rules_.Edit(SelectedRow())); }

void RuleListPage::RemoveRule() { ApplyChange(rules_.Remove(SelectedRow())); }

void RuleListPage::ToggleRule() { ApplyChange(rules_.Toggle(SelectedRow())); }

// RunOneIndex turns the selection into the index to run; a negative result means no request is
// sent.
void RuleListPage::RunOneRule() {
  const int index = rules_.RunOneIndex(SelectedRow());
  if (index >= 0) emit runOneRequested(rules_.Kind(), index);
}

void RuleListPage::RunAllRules() { emit runAllRequested(rules_.Kind()); }

void RuleListPage::Reload() { table_model_->Reload(); }

void RuleListPage::ShowMenu(const QPoint& where) {
  // The chosen item runs as a command; closing the menu runs nothing.
  menu_->popup(table_->viewport()->mapToGlobal(where));
}

// The column gets what the others leave free, but never less than its own width. With others at
// 350 and an own width of 200, a viewport of 600 gives 250; one of 500 would leave 150, so it
// stays 200 and the table scrolls sideways.
void RuleListPage::FitDescription() {
  QHeaderView* header = table_->horizontalHeader();
  int others = 0;
  for (int c = 0; c < kRuleListColumns; ++c)
    if (c != kDescriptionColumn) others += header->sectionSize(c);
  const int width = std::max(descriptionWidth_, table_->viewport()->width() - others);
  if (header->sectionSize(kDescriptionColumn) == width) return;
  // The header emits sectionResized during resizeSection, so the flag need only be set around this
  // call.
  fitting_ = true;
  header->resizeSection(kDescriptionColumn, width);
  fitting_ = false;
}

// The viewport already has its new width when the resize event arrives. The event is passed on, so
// the table still handles it.
bool RuleListPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::Resize) FitDescription();
  return Page::eventFilter(watched, event);
}

// Holding Delete down removes one rule, not a run of them, as auto-repeated releases are skipped.
// Delete with a modifier such as Shift goes to the base class.
void RuleListPage::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    event->accept();
    RemoveRule();
    return;
  }
  Page::keyReleaseEvent(event);
}
