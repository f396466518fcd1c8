#pragma once
// RuleTableModel: the rows of a rule list page for a QTableView, read from
// RuleListPageModel on demand (no widget or item per row, so a list of tens
// of thousands of rules scrolls and paints only what is visible).
//
// The page's commands change the working copy first and report a RowChange;
// Apply tells the view. The model keeps its own row count, so that while a
// change is announced the view sees the count it had before.

#include <QAbstractTableModel>

#include "app/rule_list_page.h"

class RuleTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // `rules` is borrowed and must outlive the model.
  explicit RuleTableModel(const RuleListPageModel& rules, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Follows a change a command made.
  void Apply(const RowChange& change);
  // Rebuilds every row (after the working copy was replaced as a whole).
  void Reload();

 private:
  const RuleListPageModel& rules_;
  int rows_ = 0;
};
