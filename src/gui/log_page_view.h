#pragma once
// LogPageView: the log page. Each time it is shown it reads the last rows of
// the program log (CLog::GetLastRows) into a read-only text, with the caret
// at the end and the end in view; it does not follow the log while shown.
// Below the text a note points to the whole log.
//
// `log` is borrowed and must outlive the view.

#include "gui/page.h"

class CLog;
class QPlainTextEdit;

class LogPageView : public Page {
  Q_OBJECT

 public:
  explicit LogPageView(CLog& log, QWidget* parent = nullptr);

  void Activate() override;
  QString HelpTopic() const override;

 private:
  CLog& log_;
  QPlainTextEdit* text_ = nullptr;
};
