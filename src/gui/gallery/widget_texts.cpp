/*
 * Describes a window as JSON: its own properties, a flat list of its descendant widgets, its menu
 * bar as a tree and a flat list of its actions. WidgetTexts drives it, passing each widget to
 * OneWidget, which adds keys by widget class and hands item views to the model readers. Menus and
 * actions share ActionTexts, which calls MenuTexts for submenus. Everything is read through const
 * references, and item texts come from the model rather than from what is painted, so rows
 * scrolled out of sight are included up to kMaxRows.
 */
#include "gui/gallery/widget_texts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

namespace gallery {
namespace {

using nlohmann::json;

// The JSON library expects UTF-8 strings, and toStdString gives that encoding whatever the locale.
std::string Utf8(const QString& s) { return s.toStdString(); }

// PortableText gives the same spelling on every platform, such as "Ctrl+S", where the native form
// would differ.
std::string ShortcutText(const QKeySequence& k) {
  return Utf8(k.toString(QKeySequence::PortableText));
}

// A section without a header gives an empty string, so entry i still belongs to section i.
json Headers(const QAbstractItemModel& model, Qt::Orientation orientation, int count) {
  json out = json::array();
  for (int i = 0; i < count; ++i)
    out.push_back(Utf8(model.headerData(i, orientation, Qt::DisplayRole).toString()));
  return out;
}

// One row's texts, every column.
json RowTexts(const QAbstractItemModel& model, int row, const QModelIndex& parent) {
  json texts = json::array();
  for (int c = 0; c < model.columnCount(parent); ++c)
    texts.push_back(Utf8(model.index(row, c, parent).data(Qt::DisplayRole).toString()));
  return texts;
}

// Depth first through a tree model, with an explicit stack: a deep model
// cannot exhaust the call stack.
json TreeItems(const QAbstractItemModel& model) {
  json items = json::array();
  // A level of the tree still being walked: row is the next one to read under parent. The stored
  // indexes hold only while the model stays unchanged.
  struct Next {
    QModelIndex parent;
    int row;
    int depth;
  };
  std::vector<Next> stack{{QModelIndex(), 0, 0}};
  // The cap counts items of all depths together, so a large first branch can use it up before
  // later branches are reached.
  while (!stack.empty() && static_cast<int>(items.size()) < kMaxRows) {
    Next& top = stack.back();
    if (top.row >= model.rowCount(top.parent)) {
      stack.pop_back();
      continue;
    }
    const QModelIndex parent = top.parent;
    // Advancing the row now lets this level resume at the next sibling once the children are done.
    // Take A with child A1, then B: A is read and row becomes 1, A1's level is pushed, read and
    // popped, and B follows. The items come out as A, A1, B with depths 0, 1, 0.
    const int row = top.row++;
    // Copied out, like parent and row, because the push_back below may move the stack's storage
    // and leave top dangling.
    const int depth = top.depth;
    json item;
    item["depth"] = depth;
    item["texts"] = RowTexts(model, row, parent);
    items.push_back(std::move(item));
    // Children are looked up under column 0, where Qt's tree models keep them by convention.
    const QModelIndex child = model.index(row, 0, parent);
    if (model.rowCount(child) > 0) stack.push_back({child, 0, depth + 1});
  }
  return items;
}

json ItemViewTexts(const QAbstractItemView& view) {
  json out;
  const QAbstractItemModel* model = view.model();
  if (model == nullptr) return out;
  out["headers"] = Headers(*model, Qt::Horizontal, model->columnCount());
  // Trees give "items" with depths, and other views give flat "rows"; a reader can tell them apart
  // by the key.
  if (qobject_cast<const QTreeView*>(&view) != nullptr) {
    out["items"] = TreeItems(*model);
    return out;
  }
  json rows = json::array();
  for (int r = 0; r < model->rowCount() && r < kMaxRows; ++r)
    rows.push_back(RowTexts(*model, r, QModelIndex()));
  out["rows"] = std::move(rows);
  // The model's full count, so a reader can see when the rows were cut at kMaxRows.
  out["rowCount"] = model->rowCount();
  return out;
}

// Declared ahead because the two functions call each other; the recursion ends at actions without
// a submenu.
json ActionTexts(const QAction& action);

json MenuTexts(const QMenu& menu) {
  json items = json::array();
  for (const QAction* a : menu.actions()) items.push_back(ActionTexts(*a));
  return items;
}

json ActionTexts(const QAction& action) {
  json out;
  if (action.isSeparator()) {
    // Kept as an entry of its own, so the grouping and order of a menu can be read back.
    out["separator"] = true;
    return out;
  }
  out["objectName"] = Utf8(action.objectName());
  out["text"] = Utf8(action.text());
  out["toolTip"] = Utf8(action.toolTip());
  out["shortcut"] = ShortcutText(action.shortcut());
  out["enabled"] = action.isEnabled();
  out["visible"] = action.isVisible();
  // Left out for an action that cannot be checked, which keeps "cannot be checked" apart from "not
  // checked".
  if (action.isCheckable()) out["checked"] = action.isChecked();
  if (action.menu() != nullptr) out["items"] = MenuTexts(*action.menu());
  return out;
}

json OneWidget(const QWidget& w, const QWidget& window) {
  json out;
  out["objectName"] = Utf8(w.objectName());
  // The name of the nearest class that declares Q_OBJECT; a subclass without the macro is reported
  // under its base class.
  out["class"] = w.metaObject()->className();
  out["toolTip"] = Utf8(w.toolTip());
  // Visibility relative to the window, so the answer does not depend on the window itself being
  // shown. A widget on a tab page that is not current gives false.
  out["visible"] = w.isVisibleTo(&window);
  out["enabled"] = w.isEnabled();
  if (const auto* label = qobject_cast<const QLabel*>(&w)) {
    out["text"] = Utf8(label->text());
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
    out["text"] = Utf8(button->text());
    QKeySequence shortcut = button->shortcut();
    if (const auto* tool = qobject_cast<const QToolButton*>(&w)) {
      // A tool button made from an action leaves the shortcut on the action, so its own is empty
      // and the action's is reported instead.
      if (shortcut.isEmpty() && tool->defaultAction() != nullptr)
        shortcut = tool->defaultAction()->shortcut();
      if (tool->menu() != nullptr) out["menu"] = MenuTexts(*tool->menu());
    }
    out["shortcut"] = ShortcutText(shortcut);
    if (button->isCheckable()) out["checked"] = button->isChecked();
  } else if (const auto* group = qobject_cast<const QGroupBox*>(&w)) {
    out["text"] = Utf8(group->title());
    if (group->isCheckable()) out["checked"] = group->isChecked();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
    out["text"] = Utf8(edit->text());
    out["placeholder"] = Utf8(edit->placeholderText());
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
    json items = json::array();
    for (int i = 0; i < combo->count(); ++i) items.push_back(Utf8(combo->itemText(i)));
    out["items"] = std::move(items);
    out["currentText"] = Utf8(combo->currentText());
  } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&w)) {
    out["text"] = Utf8(plain->toPlainText());
  } else if (const auto* rich = qobject_cast<const QTextEdit*>(&w)) {
    out["text"] = Utf8(rich->toPlainText());
  } else if (const auto* tabs = qobject_cast<const QTabWidget*>(&w)) {
    json names = json::array();
    for (int i = 0; i < tabs->count(); ++i) names.push_back(Utf8(tabs->tabText(i)));
    out["tabs"] = std::move(names);
  } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&w)) {
    // A header is itself an item view on its table's model; without this test the table's contents
    // would be repeated for each of its headers.
    if (qobject_cast<const QHeaderView*>(&w) == nullptr) out.update(ItemViewTexts(*view));
  }
  return out;
}

}  // namespace

// Studio calls this after rendering, so the width and height are those of the picture.
json WidgetTexts(const QWidget& window) {
  json out;
  out["title"] = Utf8(window.windowTitle());
  out["class"] = window.metaObject()->className();
  out["objectName"] = Utf8(window.objectName());
  out["width"] = window.width();
  out["height"] = window.height();

  json widgets = json::array();
  // Searches all levels below the window, not just its direct children, and leaves out the window
  // itself.
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    // A menu's own widget is reported with the menu bar below.
    if (qobject_cast<const QMenu*>(w) != nullptr) continue;
    widgets.push_back(OneWidget(*w, window));
  }
  out["widgets"] = std::move(widgets);

  json menus = json::array();
  // A window without a menu bar, such as a dialog, keeps an empty list.
  if (const QMenuBar* bar = window.findChild<QMenuBar*>()) {
    for (const QAction* a : bar->actions()) menus.push_back(ActionTexts(*a));
  }
  out["menus"] = std::move(menus);

  // Every action of the window (menus, toolbar, shortcuts without a menu
  // item), once each.
  json actions = json::array();
  // Actions may be attached to the window, owned by something inside it, or both. The attached
  // ones come first, and the search below adds only those not yet listed.
  QList<QAction*> all = window.actions();
  for (QAction* a : window.findChildren<QAction*>())
    if (!all.contains(a)) all.push_back(a);
  // Separators and actions without text are dropped here, though the menu tree above keeps them.
  // An action with a submenu again carries its whole submenu.
  for (const QAction* a : all)
    if (!a->isSeparator() && !a->text().isEmpty()) actions.push_back(ActionTexts(*a));
  out["actions"] = std::move(actions);
  return out;
}

}  // namespace gallery
