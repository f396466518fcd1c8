#pragma once
// Pictures of widgets: a widget is shown (never modally), its layouts are
// given time to settle, and it is grabbed into an image that is saved as PNG.

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace gallery {

// Shows `widget` as a window of `width` x `height` (0 x 0: the size it gave
// itself, or else the size its layout asks for), lets the layouts and pending repaints run, and returns
// what it shows. A widget not shown yet is shown non-modally, also a dialog
// that is modal in the program; one already shown (a modal dialog open in
// its own event loop) is taken as it is. The widget stays shown.
QImage Render(QWidget& widget, int width, int height);

// Lets pending events (layouts, repaints, posted slots) run.
void Settle();

// Lets events run until `done` holds, for at most `bound_ms`. False when
// the bound was reached first.
bool SettleUntil(const std::function<bool()>& done, int bound_ms);

// True when every pixel of `image` has one colour (or it has none): a
// picture that shows nothing.
bool IsOneColour(const QImage& image);

// Writes `image` to `path` as PNG; false when the file cannot be written.
bool SavePng(const QImage& image, const QString& path);

}  // namespace gallery
