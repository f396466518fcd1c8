#include "gui/gallery/picture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLayout>
#include <QWidget>

namespace gallery {

void Settle() {
  // Layout requests and repaints are posted events, and handling one may
  // post the next (a size change relayouts a child): a few rounds drain it.
  for (int round = 0; round < 5; ++round) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool SettleUntil(const std::function<bool()>& done, int bound_ms) {
  QDeadlineTimer deadline(bound_ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

QImage Render(QWidget& widget, int width, int height) {
  if (!widget.isVisible()) {
    widget.setWindowModality(Qt::NonModal);
    widget.show();
  }
  Settle();
  if (widget.layout() != nullptr) widget.layout()->activate();
  QSize size(width, height);
  if (width <= 0 || height <= 0) {
    // The size the widget gave itself (its default or remembered
    // placement), else the one its layout asks for.
    size = widget.testAttribute(Qt::WA_Resized)
               ? widget.size()
               : widget.sizeHint().expandedTo(widget.minimumSizeHint());
  }
  // A minimum size larger than asked wins: the picture shows the widget as a
  // person would see it at that size.
  widget.resize(size.expandedTo(widget.minimumSize()));
  Settle();
  return widget.grab().toImage();
}

bool IsOneColour(const QImage& image) {
  if (image.isNull()) return true;
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = rgb.pixel(0, 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (line[x] != first) return false;
  }
  return true;
}

bool SavePng(const QImage& image, const QString& path) { return image.save(path, "PNG"); }

}  // namespace gallery
