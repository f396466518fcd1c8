#include "gui/report_browser.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

#include "app/report_page.h"

namespace {

// The document of the browser. QTextDocument's own loadResource reads any
// local file a document names when its view gives nothing: this one loads
// nothing at all.
class SelfContainedDocument : public QTextDocument {
 public:
  explicit SelfContainedDocument(QObject* parent) : QTextDocument(parent) {}

 protected:
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

}  // namespace

ReportBrowser::ReportBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("reportBrowser");
  setDocument(new SelfContainedDocument(this));
  // Links come to Follow; QTextBrowser itself opens none.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setSearchPaths({});
  // Lines break between words only: a table's columns then get at least
  // their longest word, and a name such as customers.first_name is not cut.
  setWordWrapMode(QTextOption::WordWrap);
  connect(this, &QTextBrowser::anchorClicked, this, &ReportBrowser::Follow);
}

void ReportBrowser::ShowHtml(const QString& html) {
  setHtml(html);
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

QVariant ReportBrowser::loadResource(int, const QUrl&) { return QVariant(); }

void ReportBrowser::Follow(const QUrl& url) {
  const QString href = url.toString();
  const std::string anchor = ReportAnchor(href.toStdString());
  if (anchor.empty()) {
    emit linkRefused(href);
    return;
  }
  scrollToAnchor(QString::fromStdString(anchor));
}
