/*
 * Drives the modal dialog from within. AskWithScript queues the test's script before calling Ask,
 * which blocks until the dialog ends; the script then runs on the dialog's own event loop and uses
 * the click helpers.
 */
#include "gui/connection_dialog_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/connection_dialog.h"

bool AskWithScript(ConnectionDialog& dialog, CONN_INFO& info, const std::function<void()>& script) {
  // Stays false when Ask returns before the timer fires, so a script whose checks were never made
  // cannot pass unnoticed.
  bool ran = false;
  // Zero-delay: runs inside the dialog's own event loop, after exec has shown it.
  QTimer::singleShot(0, &dialog, [&] {
    ran = true;
    if (QApplication::activeModalWidget() != &dialog) {
      ADD_FAILURE() << "the connection dialog is not the active modal window";
      dialog.reject();
      return;
    }
    script();
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the script left the connection dialog open";
      dialog.reject();
    }
  });
  const bool accepted = dialog.Ask(info);
  EXPECT_TRUE(ran) << "the dialog closed before the script ran";
  return accepted;
}

QString ClickTest(ConnectionDialog& dialog) {
  auto* button = Child<QPushButton>(&dialog, "testButton");
  auto* outcome = Child<QLabel>(&dialog, "testOutcome");
  // Child has already failed the test for the missing control; returning here keeps the null
  // pointer from being used.
  if (button == nullptr || outcome == nullptr) return QString();
  QTest::mouseClick(button, Qt::LeftButton);
  return outcome->text();
}

void ClickOk(ConnectionDialog& dialog) {
  if (auto* button = Child<QPushButton>(&dialog, "okButton")) QTest::mouseClick(button, Qt::LeftButton);
}

void ClickCancel(ConnectionDialog& dialog) {
  if (auto* button = Child<QPushButton>(&dialog, "cancelButton")) QTest::mouseClick(button, Qt::LeftButton);
}
