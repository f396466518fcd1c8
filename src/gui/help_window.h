#pragma once
// The help window: one non-modal window per main window, reused by every
// help request, showing the help pages (app/help_files.h) in a browser that
// follows their links, with Back, Forward and Contents buttons. Its title is
// the page's title. A topic that cannot be found shows a message naming it
// and where it was looked for.

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // `folder` is the help folder (HelpFolder). `parent` owns the window,
  // which is a window of its own.
  explicit HelpWindow(QString folder, QWidget* parent = nullptr);

  // Shows `topic` ("rules.html"), or the message when it is missing.
  void Open(const QString& topic);

  QTextBrowser* Browser() const { return browser_; }

 private:
  void ShowMessage(const QString& text);
  void UpdateTitle();

  QString folder_;
  QTextBrowser* browser_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QPushButton* contents_ = nullptr;
};

// Opens `topic` in the help window of `parent`'s main window (the outermost
// window above it), making that window on the first call and raising it.
// The pages are looked for in the help folder of the running program. With
// a null parent the window is one of its own and deletes itself when closed.
void ShowHelp(QWidget* parent, const QString& topic);
