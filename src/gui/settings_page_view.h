#pragma once
// SettingsPageView: the settings page of the main window, a thin view over
// SettingsPageData (app/settings_page.h). Activate shows the stored values;
// Deactivate writes the controls back (the log follows a new file or level)
// and saves the settings. The "..." button picks the log file; its choice
// replaces the edit's text and is stored only when the page is left.

#include <string>

#include "gui/page.h"

class CLog;
class ProgramSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SettingsPageView : public Page {
  Q_OBJECT

 public:
  // `settings` and `log` are borrowed and must outlive the page;
  // `program_path` is the program file (for the log's start entry).
  SettingsPageView(ProgramSettings& settings, CLog& log, std::string program_path,
                   QWidget* parent = nullptr);

  void Activate() override;
  void Deactivate() override;
  QString HelpTopic() const override { return "settings.html"; }

 private:
  void Show();
  void ChooseLogFile();

  ProgramSettings& settings_;
  CLog& log_;
  std::string program_path_;
  QCheckBox* checks_[8] = {};
  QComboBox* date_conversion_ = nullptr;
  QComboBox* log_level_ = nullptr;
  QLineEdit* log_file_ = nullptr;
  QPushButton* choose_log_file_ = nullptr;
  QSpinBox* jobs_ = nullptr;
};
