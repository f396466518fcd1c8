#include "review_driver_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

ReviewDriver::ReviewDriver(std::function<void(QWidget*)> on_modal) : onModal_(std::move(on_modal)) {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &ReviewDriver::Tick);
  timer_.start();
}

ReviewDriver::~ReviewDriver() { timer_.stop(); }

void ReviewDriver::Tick() {
  // A handler that opens a modal loop of its own (a click on a button that
  // shows a message box) must not be entered again from inside it.
  if (inside_) return;
  inside_ = true;
  QWidget* modal = QApplication::activeModalWidget();
  if (++ticks_ > kMaxTicks) {
    gaveUp_ = true;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->accept();
    } else if (modal != nullptr) {
      if (auto* cancel = modal->findChild<QAbstractButton*>("cancelButton"); cancel && cancel->isEnabled())
        cancel->click();
      else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    }
  } else if (modal != nullptr && onModal_) {
    onModal_(modal);
  }
  inside_ = false;
}
