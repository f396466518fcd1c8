/*
 * Builds the settings form and moves values between its controls and the stored settings. Show
 * copies the settings into the controls; Deactivate copies them back, writes them and calls Show
 * again, so the form ends with what was stored. Edits live only in the controls until Deactivate
 * runs, and Activate overwrites them with the stored values. One table drives the creation,
 * reading and writing of the check boxes.
 */
#include "gui/settings_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/app_model.h"
#include "app/program_settings.h"
#include "app/settings_page.h"
#include "common/log.h"

namespace {

// The check boxes in the page's order, each with its setting (also the
// box's object name) and its field in SettingsPageData.
struct CheckBoxRow {
  const char* text;
  const char* key;
  // A pointer to the bool field, so that one loop can copy all the boxes in each direction through
  // d.*member.
  bool SettingsPageData::*member;
};
// A row's index here is also its index in checks_. The count 8 is repeated in that array and in
// the loops of the constructor, Show and Deactivate, so they have to change together when a row is
// added.
constexpr CheckBoxRow kCheckBoxes[8] = {
    {"Restore last connection at the program startup", setting::kRestoreConn,
     &SettingsPageData::restoreConn},
    {"Ask for connect if not present", setting::kAskConnect, &SettingsPageData::askConnect},
    {"&Load recent project at the program startup", setting::kLoadLastFile,
     &SettingsPageData::loadLastFile},
    {"Default interface mode is 'Verify'", setting::kIsVerify, &SettingsPageData::isVerify},
    {"Open report after project execution automatically", setting::kOpenReport,
     &SettingsPageData::openReport},
    {"Create .BAK file before save project", setting::kBackup, &SettingsPageData::backup},
    {"Show Views in the table list", setting::kShowViews, &SettingsPageData::showViews},
    {"Use 'NULL equals to NULL' value comparison mode", setting::kNullIsNull,
     &SettingsPageData::nullIsNull},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SettingsPageView::SettingsPageView(ProgramSettings& settings, CLog& log, std::string program_path,
                                   QWidget* parent)
    : Page(Kind::kSettings, "     Settings", parent),
      settings_(settings),
      log_(log),
      program_path_(std::move(program_path)) {
  setObjectName("settingsPage");
  auto* group = new QGroupBox(" General Settings ", this);
  group->setObjectName("generalSettings");
  auto* group_layout = new QVBoxLayout(group);
  for (int i = 0; i < 8; ++i) {
    checks_[i] = new QCheckBox(kCheckBoxes[i].text, group);
    checks_[i]->setObjectName(kCheckBoxes[i].key);
    group_layout->addWidget(checks_[i]);
  }
  Body()->addWidget(group);

  auto* grid = new QGridLayout;
  date_conversion_ = new QComboBox(this);
  date_conversion_->setObjectName("dateConversion");
  date_conversion_->setEditable(true);
  // The history decides what the list holds (when the page is left).
  date_conversion_->setInsertPolicy(QComboBox::NoInsert);
  date_conversion_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* date_label = new QLabel("Date Con&version :", this);
  date_label->setBuddy(date_conversion_);
  grid->addWidget(date_label, 0, 0);
  grid->addWidget(date_conversion_, 0, 1, 1, 2);

  log_level_ = new QComboBox(this);
  log_level_->setObjectName("logLevel");
  log_level_->addItems({app_text::kLogLevelDefault, app_text::kLogLevelFull});
  auto* level_label = new QLabel("&Log level :", this);
  level_label->setBuddy(log_level_);
  grid->addWidget(level_label, 1, 0);
  grid->addWidget(log_level_, 1, 1, Qt::AlignLeft);

  log_file_ = new QLineEdit(this);
  log_file_->setObjectName("logFilePath");
  auto* file_label = new QLabel("Log &File Location :", this);
  file_label->setBuddy(log_file_);
  choose_log_file_ = new QPushButton("...", this);
  choose_log_file_->setObjectName("chooseLogFile");
  choose_log_file_->setFixedWidth(choose_log_file_->fontMetrics().horizontalAdvance("...") + 24);
  grid->addWidget(file_label, 2, 0);
  grid->addWidget(log_file_, 2, 1);
  grid->addWidget(choose_log_file_, 2, 2);

  jobs_ = new QSpinBox(this);
  jobs_->setObjectName(setting::kJobs);
  // The spin box clamps what it is given: a 0 passed to setValue shows as 1, and 1 is then what
  // Deactivate reads back.
  jobs_->setRange(1, setting::kMaxJobs);
  jobs_->setToolTip(
      "How many tables (or parts of a large table) a run reads at once, each on a database "
      "session of its own");
  auto* jobs_label = new QLabel("Parallel &jobs :", this);
  jobs_label->setBuddy(jobs_);
  grid->addWidget(jobs_label, 3, 0);
  grid->addWidget(jobs_, 3, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  Body()->addLayout(grid);
  Body()->addStretch(1);

  connect(choose_log_file_, &QPushButton::clicked, this, &SettingsPageView::ChooseLogFile);
  // Fills the controls at once, so that a Deactivate without an earlier Activate writes back
  // stored values and not empty controls.
  Show();
}

void SettingsPageView::Show() {
  const SettingsPageData d = ReadSettingsPage(settings_);
  for (int i = 0; i < 8; ++i) checks_[i]->setChecked(d.*kCheckBoxes[i].member);
  date_conversion_->clear();
  for (const std::string& entry : d.dateConversionList) date_conversion_->addItem(Q(entry));
  // Set after the items, because the first item added to an empty combo box becomes the current
  // one and puts its own text in the edit.
  date_conversion_->setCurrentText(Q(d.dateConversion));
  // A stored position outside the list selects nothing (and is kept as -1).
  log_level_->setCurrentIndex(d.logLevel >= 0 && d.logLevel < log_level_->count() ? d.logLevel : -1);
  log_file_->setText(Q(d.logFilePath));
  jobs_->setValue(d.jobs);
}

// Reads the settings on each entry, so a value changed elsewhere since the last visit is shown and
// not overwritten on leaving.
void SettingsPageView::Activate() { Show(); }

void SettingsPageView::Deactivate() {
  // Starts from the stored data, so that a field without a control of its own, such as the date
  // conversion history, reaches WriteSettingsPage with its stored content.
  SettingsPageData d = ReadSettingsPage(settings_);
  for (int i = 0; i < 8; ++i) d.*kCheckBoxes[i].member = checks_[i]->isChecked();
  d.dateConversion = date_conversion_->currentText().toStdString();
  d.logLevel = log_level_->currentIndex();
  d.logFilePath = log_file_->text().toStdString();
  d.jobs = jobs_->value();
  WriteSettingsPage(settings_, d, log_, program_path_);
  // The list now holds the text just used, at its place in the history.
  Show();
}

void SettingsPageView::ChooseLogFile() {
  QFileDialog dialog(this, app_text::kLogFileTitle);
  dialog.setObjectName("logFileDialog");
  dialog.setNameFilter(Q(FileFilter(app_text::kLogFileFilter)));
  // Only a file that already exists can be picked here; the name of a new log file has to be typed
  // into the edit.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Opened on the edit's file, or on the folder of the log in use.
  const QString current = log_file_->text().isEmpty() ? Q(log_.FilePath()) : log_file_->text();
  // QFileInfo splits the path as text, so the file need not exist: /var/log/a.log opens the dialog
  // in /var/log and, if the path came from the edit, preselects a.log. A relative path is resolved
  // against the working directory.
  const QFileInfo info(current);
  dialog.setDirectory(info.absolutePath());
  if (!log_file_->text().isEmpty()) dialog.selectFile(info.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  log_file_->setText(dialog.selectedFiles().first());
}
