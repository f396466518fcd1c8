#pragma once
// Pictures of widgets: a widget is shown (never modally), its layouts are
// given time to settle, and it is grabbed into an image that is saved as PNG.

#include <QImage>
#include <QString>

class QWidget;

namespace gallery {

// Shows `widget` as a window of `width` x `height` (non-modal, also for a
// dialog that is modal in the program), lets the layouts and pending
// repaints run, and returns what it shows. The widget stays shown.
QImage Render(QWidget& widget, int width, int height);

// Lets pending events (layouts, repaints, posted slots) run.
void Settle();

// True when every pixel of `image` has one colour (or it has none): a
// picture that shows nothing.
bool IsOneColour(const QImage& image);

// Writes `image` to `path` as PNG; false when the file cannot be written.
bool SavePng(const QImage& image, const QString& path);

}  // namespace gallery
