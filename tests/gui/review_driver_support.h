#pragma once
// ReviewDriver: answers the modal widgets a test opens, from a timer that
// runs inside their event loops (and inside the processEvents calls of a
// run). On every tick it hands the active modal widget to `onModal`. After
// kMaxTicks ticks it gives up: it records that, answers every message box
// and closes what can be closed, so that a test never waits forever.

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

class ReviewDriver : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxTicks = 4000;

  explicit ReviewDriver(std::function<void(QWidget* modal)> on_modal);
  ~ReviewDriver() override;

  bool GaveUp() const { return gaveUp_; }

 private:
  void Tick();

  std::function<void(QWidget*)> onModal_;
  QTimer timer_;
  int ticks_ = 0;
  bool gaveUp_ = false;
  bool inside_ = false;
};
