#pragma once
// WidgetTexts: what a window shows, as data. For a top-level widget it gives
// the window title, every child widget (object name, class, the texts it
// shows, tooltip, shortcut, visible and enabled state) and the menus of its
// menu bar with their items and shortcuts, so that a test or a reviewer can
// read a picture's words without looking at the picture.
//
// The texts by widget kind:
//   QLabel, QAbstractButton (push buttons, check boxes, radio and tool
//   buttons)               "text"
//   QGroupBox              "text" (its title), "checked" when checkable
//   QLineEdit              "text", "placeholder"
//   QComboBox              "items", "currentText"
//   QPlainTextEdit, QTextEdit / QTextBrowser  "text" (the plain text)
//   QTreeWidget, QTreeView "items" (each row's texts, depth first, with
//                          "depth"), "headers"
//   QTableView, QListView and other item views  "headers" and "rows" (the
//                          model's texts, at most kMaxRows rows)
//   QTabWidget             "tabs"
// Widgets of Qt's own making inside others (a combo box's list, a scroll
// bar, a line edit inside a combo box) are listed like any other.

#include <nlohmann/json.hpp>

class QWidget;

namespace gallery {

// The most model rows an item view's entry lists.
inline constexpr int kMaxRows = 200;

// `window`'s texts. The widget is only read.
nlohmann::json WidgetTexts(const QWidget& window);

}  // namespace gallery
