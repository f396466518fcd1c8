#pragma once
// TabReportModel: a tab-separated report (TabReportTable) as a table model
// for a QTableView. The columns are headed by the report's first line when
// that is a group's header line (which the rows then start after); a later
// group's header line is a row of its own, bold on grey, like the header
// rows of the HTML report. Cells are read-only.
//
// The table is borrowed and must outlive the model, or be handed in again
// with SetTable after it changed.

#include <QAbstractTableModel>

class TabReportTable;

class TabReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TabReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Shows `table` (null: nothing).
  void SetTable(const TabReportTable* table);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // The table's line shown as row `row`.
  size_t Line(int row) const { return static_cast<size_t>(row) + (headed_ ? 1 : 0); }

  const TabReportTable* table_ = nullptr;
  bool headed_ = false;  // the first line heads the columns
};
