/*
 * Presents the console's rows to a Qt view and keeps in shown_ how many of them the view has been
 * told of. Cell texts are not stored here but asked from the console when needed. ResultReplaced
 * starts the view afresh, while fetchMore has a block read and announces the added rows through
 * ShowNewRows, as RowsChanged does.
 */
#include "gui/console_result_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QString>
#include <climits>

#include "app/sql_console.h"

namespace {

// The text shown for a NULL (in grey, so that it differs from the text).
constexpr char kNullText[] = "NULL";

// Qt counts rows and columns in int, so a larger size stops at INT_MAX instead of wrapping to a
// wrong count.
int Clamp(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

}  // namespace

ConsoleResultModel::ConsoleResultModel(SqlConsole& console, QObject* parent)
    : QAbstractTableModel(parent), console_(console) {}

void ConsoleResultModel::ResultReplaced() {
  beginResetModel();
  shown_ = Clamp(console_.RowsRead());
  endResetModel();
}

void ConsoleResultModel::RowsChanged() { ShowNewRows(); }

void ConsoleResultModel::ShowNewRows() {
  const int now = Clamp(console_.RowsRead());
  if (now <= shown_) return;
  // The last row is inclusive: going from 200 rows to 500 announces 200 to 499. shown_ must change
  // between the begin and end calls, because rowCount returns it.
  beginInsertRows(QModelIndex(), shown_, now - 1);
  shown_ = now;
  endInsertRows();
}

// A valid parent is a cell, and cells of a table have no children.
int ConsoleResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int ConsoleResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Clamp(console_.Columns().size());
}

QVariant ConsoleResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_ || index.column() >= columnCount()) return QVariant();
  const size_t row = static_cast<size_t>(index.row());
  const size_t column = static_cast<size_t>(index.column());
  const bool null = console_.IsNull(row, column);
  switch (role) {
    case Qt::DisplayRole:
      return null ? QString(kNullText) : QString::fromStdString(console_.DisplayValue(row, column));
    // The tooltip is cut at 20000 characters, so that a huge value does not make a huge tooltip.
    case Qt::ToolTipRole:
      // The whole value where the cell shows only its start.
      if (!null && console_.Value(row, column).size() > console_limits::kCellDisplayBytes)
        return QString::fromStdString(console_.Value(row, column)).left(20000);
      return QVariant();
    case Qt::ForegroundRole:
      return null ? QVariant(QBrush(QColor(0x80, 0x80, 0x80))) : QVariant();
    case Qt::FontRole:
      if (null) {
        QFont f;
        f.setItalic(true);
        return f;
      }
      return QVariant();
    case Qt::TextAlignmentRole:
      return console_.ColumnIsNumeric(column) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                               : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return QVariant();
  }
}

QVariant ConsoleResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return QVariant();
  if (orientation == Qt::Horizontal) {
    if (section >= columnCount()) return QVariant();
    return QString::fromStdString(console_.Columns()[static_cast<size_t>(section)]);
  }
  return section + 1;
}

bool ConsoleResultModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && console_.CanFetchMore();
}

void ConsoleResultModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  console_.FetchMore(console_limits::kFetchBlock);
  ShowNewRows();
  // Emitted even when no row was added, so a listener also hears of a read that brought nothing.
  emit blockRead();
}
