#include "gui/tab_report_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "app/tab_report_table.h"

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void TabReportModel::SetTable(const TabReportTable* table) {
  beginResetModel();
  table_ = table;
  // Set inside the reset, so that no view pairs the old row shift with the new table.
  headed_ = table_ != nullptr && table_->RowCount() > 0 && table_->IsHeader(0);
  endResetModel();
}

int TabReportModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || table_ == nullptr) return 0;
  return static_cast<int>(table_->RowCount() - (headed_ ? 1 : 0));
}

int TabReportModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || table_ == nullptr) return 0;
  return static_cast<int>(table_->ColumnCount());
}

QVariant TabReportModel::data(const QModelIndex& index, int role) const {
  if (table_ == nullptr || !index.isValid() || index.row() >= rowCount()) return QVariant();
  const size_t line = Line(index.row());
  const size_t column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return Q(table_->Field(line, column));
    case Qt::FontRole:
      if (table_->IsHeader(line)) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return QVariant();
    case Qt::BackgroundRole:
      if (table_->IsHeader(line)) return QBrush(QColor(0xe6, 0xe6, 0xe6));
      return QVariant();
    case Qt::ForegroundRole:
      if (table_->IsHeader(line)) return QBrush(Qt::black);
      return QVariant();
    default: return QVariant();
  }
}

QVariant TabReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || table_ == nullptr || section < 0) return QVariant();
  if (orientation == Qt::Vertical) return QVariant(section + 1);
  // The first line may be shorter than the table is wide: with 3 fields and 5 columns, sections 3
  // and 4 show "4" and "5".
  if (headed_ && static_cast<size_t>(section) < table_->FieldCount(0))
    return Q(table_->Field(0, static_cast<size_t>(section)));
  return QVariant(section + 1);
}
