#pragma once
// Page: the base of every page of the main window. A page is a widget with a
// caption bar on top (the page's kind as a small picture and its caption in
// the window's font, bold and a little larger) and its own content below.
// The main window shows one page at a time; it calls Activate when a page is
// shown and Deactivate when it is left (a page writes its edits back to the
// model there).

#include <QWidget>

class QLabel;
class QVBoxLayout;

class Page : public QWidget {
  Q_OBJECT

 public:
  // What a page shows; picks the caption bar's picture.
  enum class Kind { kRules, kSettings, kExecution, kLog, kReport, kConsole };

  // `caption` is shown as given (leading blanks are part of some captions).
  Page(Kind kind, const QString& caption, QWidget* parent = nullptr);

  // Shown / left by the main window. The base versions do nothing.
  virtual void Activate() {}
  virtual void Deactivate() {}
  // The help topic F1 opens on this page ("rules.html", ...).
  virtual QString HelpTopic() const = 0;

  void SetCaption(const QString& caption);
  QString Caption() const;

 protected:
  // The layout below the caption bar, where a page puts its controls.
  QVBoxLayout* Body() const { return body_; }

 private:
  QLabel* caption_ = nullptr;
  QVBoxLayout* body_ = nullptr;
};
