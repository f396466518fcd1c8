#pragma once
// The About box: the program's name and version, the value library's
// sources with their licences and the notes on Qt and SQLite (the text is
// app/about_text.h's), scrollable, with an OK button.

#include <QDialog>

class QTextBrowser;

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QTextBrowser* Text() const { return text_; }

 private:
  QTextBrowser* text_ = nullptr;
};

// Shows the About box modally over `parent`.
void ShowAboutBox(QWidget* parent);
