/*
 * Feeds a run's lines to a table grid and keeps the two in step. The view hooks its model's
 * Refresh to the data's change callback; Refresh compares the current line count with rows_, the
 * count last announced to the grid, and announces the difference. Cell texts are not cached but
 * read from the data when the grid asks.
 */
#include "gui/execution_page_view.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "app/execution_page_texts.h"
#include "common/settings.h"
#include "engine/exec_page.h"

// ---- ExecutionPageModel ------------------------------------------------------

ExecutionPageModel::ExecutionPageModel(ExecutionPage& data, int kind, QObject* parent)
    : QAbstractTableModel(parent),
      data_(data),
      kind_(kind),
      rows_(static_cast<int>(data.LineCount())) {}

int ExecutionPageModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ExecutionPageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : execution_text::kColumnCount;
}

QVariant ExecutionPageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // Qt counts columns from 0, the data from 1: grid column 0 reads text 1.
  return QString::fromStdString(data_.Text(index.row(), index.column() + 1));
}

QVariant ExecutionPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString(ExecutionColumn(kind_, section));
}

void ExecutionPageModel::Refresh() {
  // The data tells only that it changed: a run appends lines and rewrites
  // them, and clears them all when it starts.
  const int now = static_cast<int>(data_.LineCount());
  // Fewer lines than before are treated as a new list; the reset also drops the grid's selection.
  if (now < rows_) {
    beginResetModel();
    rows_ = now;
    endResetModel();
    return;
  }
  if (now > rows_) {
    // The range is inclusive: growing from 3 lines to 5 announces rows 3 and 4. rows_ changes
    // between the begin and end calls because the grid reads it through rowCount.
    beginInsertRows(QModelIndex(), rows_, now - 1);
    rows_ = now;
    endInsertRows();
  }
  // Lines may be rewritten without the count changing, so all rows are announced; with no rows
  // there is no valid index to name.
  if (rows_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, execution_text::kColumnCount - 1),
                     {Qt::DisplayRole});
}

// ---- ExecutionPageView -------------------------------------------------------

ExecutionPageView::ExecutionPageView(ExecutionPage& data, int kind, Settings& settings,
                                     QWidget* parent)
    : Page(Kind::kExecution, ExecutionCaption(kind), parent), data_(data), settings_(settings) {
  model_ = new ExecutionPageModel(data_, kind, this);
  grid_ = new QTableView(this);
  grid_->setObjectName("executionList");
  grid_->setModel(model_);
  grid_->setShowGrid(true);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid_->horizontalHeader()->setStretchLastSection(false);
  // Comes after setModel, as the header has no columns to size before it.
  LoadWidths();
  Body()->addWidget(grid_, 1);
  data_.onChange = [this] { model_->Refresh(); };
}

ExecutionPageView::~ExecutionPageView() {
  // The callback captures this and the data outlives the view, so it must not stay set. The grid
  // still exists here: Qt deletes child widgets in the base destructor.
  data_.onChange = nullptr;
  SaveWidths();
}

// The other execution page may have changed the shared widths since.
void ExecutionPageView::Activate() { LoadWidths(); }

void ExecutionPageView::Deactivate() { SaveWidths(); }

QString ExecutionPageView::HelpTopic() const { return execution_text::kExecutionHelp; }

void ExecutionPageView::LoadWidths() {
  for (int c = 0; c < execution_text::kColumnCount; ++c)
    grid_->setColumnWidth(c, settings_.getInt(ExecutionWidthKey(c)));
}

void ExecutionPageView::SaveWidths() {
  for (int c = 0; c < execution_text::kColumnCount; ++c)
    settings_.setInt(ExecutionWidthKey(c), grid_->columnWidth(c));
}
