#pragma once
// ReportPage: one of the window's three report pages (kinds in
// app/report_page.h: 0 the last verification report, 1 the last cleaning
// report, 2 the project report). Each time it is shown it looks its file up
// again through its ReportPageModel (a file unchanged since is not laid out
// again) and shows it below its title: an HTML
// report in a ReportBrowser (links inside the report work; any other link
// is not followed, and a tooltip says so), a tab-separated one as a table. A report too large to show
// whole shows its beginning, with a note and a button that opens the whole
// report in the desktop's default application. When there is nothing new to
// show (no report yet), the model's message says so and the page keeps what
// it showed.
//
// The model is borrowed through `app` and must outlive the page.

#include <memory>

#include "app/report_page.h"
#include "gui/page.h"

class AppModel;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class ReportBrowser;
class TabReportModel;

class ReportPage : public Page {
  Q_OBJECT

 public:
  ReportPage(AppModel& app, int kind, QWidget* parent = nullptr);
  ~ReportPage() override;

  void Activate() override;
  QString HelpTopic() const override;

  // What the page shows now (for tests and the gallery).
  const ReportView& View() const { return view_; }
  ReportPageModel& Model() { return model_; }

 private:
  void Show();

  ReportPageModel model_;
  ReportView view_;
  QLabel* file_ = nullptr;       // the file shown (kinds 0 and 1)
  QFrame* notice_ = nullptr;     // the note on a report shown in part
  QLabel* noticeText_ = nullptr;
  QPushButton* openWhole_ = nullptr;
  QStackedWidget* views_ = nullptr;
  ReportBrowser* browser_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* empty_ = nullptr;  // in place of the table of an empty report
  TabReportModel* tableModel_ = nullptr;
};
