/*
 * Shows local HTML help pages in a QTextBrowser and keeps at most one such window under each
 * outermost window. ShowHelp finds or makes the window and calls Open, which turns a topic into a
 * file URL for the browser or puts an error text in its place. Links followed inside the browser
 * bypass Open, so the title and the Back and Forward buttons follow the browser's own signals.
 */
#include "gui/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/help_files.h"

namespace {

constexpr char kDefaultTitle[] = "QOR Data Veldra Help";

// The browser parses its text as HTML, so a "<" or "&" in the message must be escaped or it would
// be read as markup.
QString HtmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

HelpWindow::HelpWindow(QString folder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(std::move(folder)) {
  setObjectName("helpWindow");
  setWindowTitle(kDefaultTitle);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  back_ = new QPushButton("Back", this);
  back_->setObjectName("helpBack");
  forward_ = new QPushButton("Forward", this);
  forward_->setObjectName("helpForward");
  contents_ = new QPushButton("Contents", this);
  contents_->setObjectName("helpContents");
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(contents_);
  bar->addStretch(1);
  layout->addLayout(bar);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("helpBrowser");
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  layout->addWidget(browser_, 1);
  back_->setEnabled(false);
  forward_->setEnabled(false);

  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents_, &QPushButton::clicked, this, [this] { Open(help::kIndexTopic); });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
  resize(720, 560);
}

void HelpWindow::Open(const QString& topic) {
  const HelpTopicFile file = FindHelpTopic(folder_.toStdString(), topic.toStdString());
  if (!file.found()) {
    ShowMessage(QString::fromStdString(file.error));
    return;
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.path));
  // The part after "#" is a place within the page, not part of the file's name. "rules.html#keys"
  // has its "#" at index 10, so mid(11) gives the fragment "keys"; without a "#", indexOf gives -1
  // and the page opens at its top.
  const qsizetype hash = topic.indexOf('#');
  if (hash >= 0) url.setFragment(topic.mid(hash + 1));
  browser_->setSource(url);
  UpdateTitle();
}

void HelpWindow::ShowMessage(const QString& text) {
  browser_->setHtml("<h2>Help topic not available</h2><p>" + HtmlEscaped(text) + "</p>");
  setWindowTitle(kDefaultTitle);
}

void HelpWindow::UpdateTitle() {
  const QString title = browser_->documentTitle();
  setWindowTitle(title.isEmpty() ? QString(kDefaultTitle) : title);
}

void ShowHelp(QWidget* parent, const QString& topic) {
  // Climbs from dialog to owner until a window without a parent is reached, so help asked for in a
  // nested dialog shares the main window's help window.
  QWidget* owner = parent != nullptr ? parent->window() : nullptr;
  while (owner != nullptr && owner->parentWidget() != nullptr) owner = owner->parentWidget()->window();
  HelpWindow* help = owner != nullptr ? owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                                      : nullptr;
  if (help == nullptr) {
    help = new HelpWindow(QString::fromStdString(HelpFolder(ProgramFolder())), owner);
    // With an owner, closing just hides the window and the next call finds it again as a child.
    // Without one nothing would ever delete it, so closing must.
    if (owner == nullptr) help->setAttribute(Qt::WA_DeleteOnClose);
  }
  help->Open(topic);
  help->show();
  help->raise();
  help->activateWindow();
}
