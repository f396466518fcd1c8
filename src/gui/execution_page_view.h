#pragma once
// ExecutionPageView: the verification or the cleaning execution page, a
// grid over the run's ExecutionPage (engine/exec_page.h) with one line per
// table and four columns. The lines follow the data as the run changes it
// (through ExecutionPage::onChange; the run lets the window paint between
// its steps). The column widths come from "LOG_W1" to "LOG_W4", which both
// pages share: read when the page is made and each time it is shown,
// written back when it is left and when it is destroyed.
//
// `data` and `settings` are borrowed and must outlive the view; the view
// holds the data's onChange while it lives.

#include <QAbstractTableModel>

#include "gui/page.h"

class ExecutionPage;
class QTableView;
class Settings;

// The lines of an ExecutionPage as a table model.
class ExecutionPageModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  ExecutionPageModel(ExecutionPage& data, int kind, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The data changed: lines appended, deleted or rewritten.
  void Refresh();

 private:
  ExecutionPage& data_;
  int kind_;
  int rows_ = 0;  // the lines the views know of
};

class ExecutionPageView : public Page {
  Q_OBJECT

 public:
  // `kind` 0: the verification page; 1: the cleaning page.
  ExecutionPageView(ExecutionPage& data, int kind, Settings& settings, QWidget* parent = nullptr);
  ~ExecutionPageView() override;

  void Activate() override;
  void Deactivate() override;
  QString HelpTopic() const override;

 private:
  void LoadWidths();
  void SaveWidths();

  ExecutionPage& data_;
  Settings& settings_;
  ExecutionPageModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
};
