#pragma once
// Driving a modal dialog from a widget test: the test arms WhenModal before
// the call that opens the dialog; the action runs inside the dialog's own
// event loop once a widget of type T is the active modal widget, and should
// end by closing it. When none comes up within a bounded number of looks,
// the test fails and whatever modal widget is up is closed, so that no test
// waits forever.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <class T>
void WhenModal(std::function<void(T*)> action, int looks = 500) {
  QTimer::singleShot(looks == 500 ? 0 : 10, [action, looks] {
    if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      action(w);
      return;
    }
    if (looks <= 0) {
      ADD_FAILURE() << "the expected modal dialog did not come up";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    WhenModal<T>(action, looks - 1);
  });
}
