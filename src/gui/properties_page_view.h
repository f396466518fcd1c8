#pragma once
// PropertiesPageView: the project properties page of the main window
// (page 7), a thin view over PropertiesPageModel (app/properties_page.h).
// Top to bottom: the description and the author; under the bold heading
// "Verification Report" the verification report's format and file; under
// "Cleaning Report" the cleaning report's; and the note on the macros of
// the file names. The verification group ends with the number of records
// of one rule its HTML report lists (a spin box, 0 = all). The edits grow with the page's width, the "..." buttons
// keep to its right edge.
//
// What a person types or chooses goes into the project's properties at
// once (and marks the project modified when it changes something); a
// project loaded into the window is shown without marking it.

#include "app/properties_page.h"
#include "gui/page.h"

class AppModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class PropertiesPageView : public Page {
  Q_OBJECT

 public:
  // `model` is borrowed and must outlive the page.
  explicit PropertiesPageView(AppModel& model, QWidget* parent = nullptr);

  // Shows the properties as they are now.
  void Activate() override { Show(); }
  QString HelpTopic() const override { return properties_text::kHelpTopic; }

 private:
  // The format list, the file edit and the "..." button of a kind of run.
  struct ReportControls {
    QComboBox* format = nullptr;
    QLineEdit* file = nullptr;
    QPushButton* choose = nullptr;
  };

  void Show();
  void ChooseFile(int kind);

  PropertiesPageModel page_;
  QLineEdit* description_ = nullptr;
  QLineEdit* author_ = nullptr;
  ReportControls reports_[2];  // 0 verification, 1 cleaning
  QSpinBox* maxReportRows_ = nullptr;
};
