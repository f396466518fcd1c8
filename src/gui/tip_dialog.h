#pragma once
// The tip of the day: one tip of app/tips.h each time the dialog is shown,
// "Next Tip" for the following one, "Close", and the check box "Show tips
// at startup", which is stored (with the tip to show next time) when the
// dialog closes.

#include <QDialog>
#include <memory>

class Settings;
class QCheckBox;
class QLabel;
class TipOfTheDay;

class TipDialog : public QDialog {
  Q_OBJECT

 public:
  // `settings` is borrowed and must outlive the dialog (ProgramSettings).
  explicit TipDialog(Settings& settings, QWidget* parent = nullptr);
  ~TipDialog() override;

  // Whether the dialog is to be shown when the program starts.
  bool ShowsAtStartup() const;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTip();

  std::unique_ptr<TipOfTheDay> tips_;
  QLabel* tip_ = nullptr;
  QCheckBox* show_at_startup_ = nullptr;
};
