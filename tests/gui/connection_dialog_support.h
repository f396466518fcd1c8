#pragma once
// Driving the modal connection dialog in widget tests.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <functional>

#include "common/conn_info.h"

class ConnectionDialog;

// Runs dialog.Ask(info) and, once the dialog is the active modal window,
// `script` (which fills fields and clicks buttons; it should end the dialog
// with OK or Cancel). A dialog that is not shown, or that the script leaves
// open, fails the test and is cancelled, so a test never waits for ever.
bool AskWithScript(ConnectionDialog& dialog, CONN_INFO& info, const std::function<void()>& script);

// The child of `parent` named `name`, of type T; null (and the test failed)
// when there is none.
template <typename T>
T* Child(const QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  if (child == nullptr) ADD_FAILURE() << "no control named " << name;
  return child;
}

// Clicks the dialog's Test button and returns the outcome it shows.
QString ClickTest(ConnectionDialog& dialog);

// Clicks the dialog's OK or Cancel button.
void ClickOk(ConnectionDialog& dialog);
void ClickCancel(ConnectionDialog& dialog);
