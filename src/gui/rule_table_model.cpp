/*
 * Serves a rule list to a Qt view without copying its cells: text is fetched from the rules
 * whenever the view asks, and only the row count is kept here. A command changes the rules first;
 * Apply or Reload then brings the count up to date between the begin and end calls that views rely
 * on to follow rows.
 */
#include "gui/rule_table_model.h"

RuleTableModel::RuleTableModel(const RuleListPageModel& rules, QObject* parent)
    : QAbstractTableModel(parent), rules_(rules), rows_(rules.RowCount()) {}

int RuleTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RuleTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kRuleListColumns;
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  // A description or note cut by its column's width is shown whole as the
  // cell's tooltip.
  const bool tip = role == Qt::ToolTipRole && (index.column() == 1 || index.column() == 2);
  if (role != Qt::DisplayRole && !tip) return QVariant();
  return QString::fromStdString(rules_.Cell(index.row(), index.column()));
}

QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return QString::fromUtf8(RuleListColumnTitle(section));
}

void RuleTableModel::Apply(const RowChange& change) {
  switch (change.kind) {
    case RowChange::kNone:
      return;
    case RowChange::kAppended:
      // rows_ still holds the old count here: with 3 rows before the append, the new one is
      // announced as row 3. Refreshing the count before beginInsertRows would announce the wrong
      // row.
      beginInsertRows(QModelIndex(), rows_, rows_);
      rows_ = rules_.RowCount();
      endInsertRows();
      return;
    case RowChange::kChanged:
      emit dataChanged(index(change.row, 0), index(change.row, kRuleListColumns - 1));
      return;
    case RowChange::kRemoved:
      beginRemoveRows(QModelIndex(), change.row, change.row);
      rows_ = rules_.RowCount();
      endRemoveRows();
      return;
  }
}

void RuleTableModel::Reload() {
  beginResetModel();
  rows_ = rules_.RowCount();
  endResetModel();
}
