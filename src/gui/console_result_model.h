#pragma once
// ConsoleResultModel: the SQL console's result for its grid. The rows come
// from the console model (app/sql_console.h), which reads them in blocks:
// the grid asks for more (canFetchMore, fetchMore) as it is scrolled to its
// end, so a result of a million rows is read only as far as it is looked at.

#include <QAbstractTableModel>

class SqlConsole;

class ConsoleResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // `console` is borrowed and must outlive the model.
  explicit ConsoleResultModel(SqlConsole& console, QObject* parent = nullptr);

  // The console ran a new text: the grid starts again from its result.
  void ResultReplaced();
  // The console's rows read changed outside fetchMore (a result closed).
  void RowsChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // A block was read (or reading failed): the page updates its note.
  void blockRead();

 private:
  void ShowNewRows();

  SqlConsole& console_;
  int shown_ = 0;  // the rows the grid knows of
};
