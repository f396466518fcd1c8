#pragma once
// ReportBrowser: the read-only HTML view of the report pages. It shows a
// document given as text and keeps it to itself: a link inside the document
// ("#name") scrolls to its anchor, and every other link (a file, a script,
// a web address) is not followed. Nothing outside the document is loaded
// either: no picture, no style sheet, no frame; a report is one
// self-contained file.

#include <QTextBrowser>

class ReportBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit ReportBrowser(QWidget* parent = nullptr);

  // Replaces what is shown by `html`, scrolled to its top.
  void ShowHtml(const QString& html);

  // Every resource the document names: none is loaded.
  QVariant loadResource(int type, const QUrl& name) override;

 signals:
  // A link that was not followed (for the page's status line).
  void linkRefused(const QString& href);

 private:
  void Follow(const QUrl& url);
};
