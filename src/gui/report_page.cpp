/*
 * Shows one report in one of three stacked widgets: an HTML browser, a table, or a label for a
 * table without rows. Activate asks model_ to refresh view_, and Show then copies view_ into the
 * widgets when it was loaded anew. The table model works on a pointer into view_, so view_ must
 * stay alive as long as that pointer is set.
 */
#include "gui/report_page.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include "gui/report_browser.h"
#include "gui/tab_report_model.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Builds all the widgets once, with the file line and the notice hidden. No report is read here;
// that waits for Activate.
ReportPage::ReportPage(AppModel& app, int kind, QWidget* parent)
    : Page(Kind::kReport, QString(), parent), model_(app, kind) {
  SetCaption(QString::fromLatin1(model_.Title()));

  file_ = new QLabel(this);
  file_->setObjectName("reportFile");
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  file_->setVisible(false);
  Body()->addWidget(file_);

  notice_ = new QFrame(this);
  notice_->setObjectName("reportNotice");
  notice_->setFrameShape(QFrame::StyledPanel);
  auto* noticeRow = new QHBoxLayout(notice_);
  auto* icon = new QLabel(notice_);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
  noticeText_ = new QLabel(notice_);
  noticeText_->setObjectName("reportNoticeText");
  noticeText_->setWordWrap(true);
  openWhole_ = new QPushButton(tr(app_text::kOpenWholeReport), notice_);
  openWhole_->setObjectName("openWholeReport");
  noticeRow->addWidget(icon, 0, Qt::AlignTop);
  noticeRow->addWidget(noticeText_, 1);
  noticeRow->addWidget(openWhole_, 0, Qt::AlignVCenter);
  notice_->setVisible(false);
  Body()->addWidget(notice_);
  // view_ is read at the click, so the button opens the report shown then, not the one present
  // when the page was built.
  connect(openWhole_, &QPushButton::clicked, this, [this] { model_.OpenWhole(view_); });

  views_ = new QStackedWidget(this);
  views_->setObjectName("reportViews");
  browser_ = new ReportBrowser(views_);
  table_ = new QTableView(views_);
  table_->setObjectName("reportTable");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);
  // One line of text plus 6 pixels: a font 15 pixels high gives rows of 21.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  tableModel_ = new TabReportModel(this);
  table_->setModel(tableModel_);
  // A link out of the report says why nothing happens, where it was clicked.
  connect(browser_, &ReportBrowser::linkRefused, this, [this](const QString& href) {
    QToolTip::showText(QCursor::pos(), tr(app_text::kLinkNotFollowed) + href, browser_);
  });
  // A tab-separated report without a line: a run that found nothing.
  empty_ = new QLabel(tr(app_text::kNoRecords), views_);
  empty_->setObjectName("reportEmpty");
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  views_->addWidget(browser_);
  views_->addWidget(table_);
  views_->addWidget(empty_);
  // The stretch of 1 gives the report the height that the file line and the notice leave over.
  Body()->addWidget(views_, 1);
}

// view_ is a member and is destroyed before QObject deletes the child widgets and tableModel_.
// Without the reset, the model would point to a destroyed table during that time.
ReportPage::~ReportPage() {
  // The model shows the view's table: let it go before the table does.
  tableModel_->SetTable(nullptr);
}

QString ReportPage::HelpTopic() const { return QString::fromLatin1(model_.HelpTopic()); }

// When Refresh returns false or nothing was reloaded, the widgets are not touched, so the scroll
// position and column widths stay.
void ReportPage::Activate() {
  SetCaption(QString::fromLatin1(model_.Title()));
  // The view is replaced, and shown anew, only when the file is new.
  if (model_.Refresh(view_) && view_.reloaded) Show();
}

// Puts the whole of view_ into the widgets. The file line stays hidden for kind 2 and for an empty
// path, and the notice is hidden when its text is empty.
void ReportPage::Show() {
  file_->setVisible(model_.Kind() != 2 && !view_.path.empty());
  file_->setText(tr("File: %1").arg(Q(view_.path)));
  const std::string notice = view_.Notice();
  notice_->setVisible(!notice.empty());
  noticeText_->setText(Q(notice));
  // Null for the other forms, so the table model never points to a table that is not being shown.
  tableModel_->SetTable(view_.form == ReportView::Form::kTable ? &view_.table : nullptr);
  switch (view_.form) {
    case ReportView::Form::kTable:
      // Must come after SetTable, because the widths are measured from the rows the model now has.
      table_->resizeColumnsToContents();
      views_->setCurrentWidget(view_.table.RowCount() > 0 ? static_cast<QWidget*>(table_) : empty_);
      break;
    // Override cursors form a stack, so each set needs its restore; without it the wait cursor
    // would stay for the whole application.
    case ReportView::Form::kHtml: {
      // A report of some megabytes takes a few seconds to lay out.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      browser_->ShowHtml(QString::fromUtf8(view_.html.data(),
                                           static_cast<qsizetype>(view_.html.size())));
      QApplication::restoreOverrideCursor();
      views_->setCurrentWidget(browser_);
      break;
    }
    // Nothing is loaded into the browser here; it comes to the front with what it last held.
    case ReportView::Form::kNothing:
      views_->setCurrentWidget(browser_);
      break;
  }
}
