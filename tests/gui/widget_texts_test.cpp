// What the gallery records of a window: the texts, states and menus of real
// widgets, read back from the JSON.
#include "gui/gallery/widget_texts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/gallery/picture.h"

namespace {

using nlohmann::json;

// The entry of the widget named `name`; null JSON when there is none.
json Named(const json& texts, const std::string& name) {
  // The first match in array order wins. The entry is returned by value, so the caller's copy does
  // not depend on the larger document.
  for (const json& w : texts["widgets"])
    if (w["objectName"] == name) return w;
  // Indexing this temporary null yields another null, so a missing widget shows up as a failed
  // comparison. Indexing a const copy of it by key, as with the locals b, t and tab below, throws
  // instead.
  return json();
}

// The test itself does not show the window, yet "status" is expected to be visible and "hidden" is
// not. The recorded flag therefore has to tell an explicitly hidden widget from one whose window
// is merely not on screen yet.
TEST(WidgetTextsTest, RecordsEachKindOfWidgetWithItsTextsAndStates) {
  // The window lives on the stack and owns, directly or through its children, what is created with
  // new below. Widgets made without a parent get one when the layout takes them.
  QWidget window;
  window.setWindowTitle("QOR Data Veldra [Untitled]");
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QMenuBar(&window);
  layout->setMenuBar(bar);
  QMenu* file = bar->addMenu("&File");
  QAction* connect = file->addAction("Connect...");
  connect->setShortcut(QKeySequence(Qt::Key_F2));
  // A separator is an action of its own, so the menu holds three entries: Connect at 0, the
  // separator at 1 and Exit at 2.
  file->addSeparator();
  QAction* exit = file->addAction("Exit");
  exit->setEnabled(false);

  auto* label = new QLabel("Not connected");
  label->setObjectName("status");
  auto* button = new QPushButton("&Execute");
  button->setObjectName("execute");
  button->setToolTip("Run the checked statements");
  // The explicit shortcut must follow the text, because setting a button's text replaces its
  // shortcut with the one from the ampersand, here Alt+E.
  button->setShortcut(QKeySequence("Ctrl+E"));
  button->setEnabled(false);
  auto* check = new QCheckBox("Open report");
  check->setObjectName("openReport");
  check->setChecked(true);
  auto* group = new QGroupBox("Connection");
  group->setObjectName("group");
  auto* edit = new QLineEdit("Database=demo.db");
  edit->setObjectName("connString");
  auto* combo = new QComboBox;
  combo->setObjectName("format");
  combo->addItems({"HTML", "Excel", "Text"});
  combo->setCurrentIndex(2);
  auto* tree = new QTreeWidget;
  tree->setObjectName("tree");
  tree->setHeaderLabels({"Page"});
  // The expected list is flat, with each parent before its children: Project at index 0,
  // Verification at 1 with depth 1, Settings at 2.
  auto* project = new QTreeWidgetItem(tree, QStringList{"Project"});
  new QTreeWidgetItem(project, QStringList{"Verification"});
  new QTreeWidgetItem(tree, QStringList{"Settings"});
  auto* table = new QTableWidget(2, 2);
  table->setObjectName("table");
  table->setHorizontalHeaderLabels({"Database Object", "Rows"});
  // Only the cell in row 1, column 0 gets an item. Its neighbour has none and must be read back as
  // empty text.
  table->setItem(1, 0, new QTableWidgetItem("customers"));
  auto* tool = new QToolButton;
  tool->setObjectName("load");
  auto* load = new QAction("Load Project", tool);
  load->setToolTip("Load project from Disk file (Ctrl+O)");
  // The shortcut and tool tip are set on the action, not on the button, and are still expected in
  // the button's entry.
  load->setShortcut(QKeySequence("Ctrl+O"));
  tool->setDefaultAction(load);
  auto* hidden = new QLabel("later");
  hidden->setObjectName("hidden");
  hidden->hide();
  // The element type is spelled out because the pointers have different static types, from which
  // no common one could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, check, group, edit, combo, tree,
                                                    table, tool, hidden})
    layout->addWidget(w);

  const json texts = gallery::WidgetTexts(window);
  EXPECT_EQ(texts["title"], "QOR Data Veldra [Untitled]");

  EXPECT_EQ(Named(texts, "status")["class"], "QLabel");
  EXPECT_EQ(Named(texts, "status")["text"], "Not connected");
  EXPECT_EQ(Named(texts, "status")["visible"], true);
  const json b = Named(texts, "execute");
  EXPECT_EQ(b["text"], "&Execute");
  EXPECT_EQ(b["toolTip"], "Run the checked statements");
  EXPECT_EQ(b["shortcut"], "Ctrl+E");
  EXPECT_EQ(b["enabled"], false);
  EXPECT_EQ(Named(texts, "openReport")["checked"], true);
  EXPECT_EQ(Named(texts, "group")["text"], "Connection");
  EXPECT_EQ(Named(texts, "connString")["text"], "Database=demo.db");
  EXPECT_EQ(Named(texts, "format")["items"], json({"HTML", "Excel", "Text"}));
  EXPECT_EQ(Named(texts, "format")["currentText"], "Text");
  const json t = Named(texts, "tree");
  EXPECT_EQ(t["headers"], json({"Page"}));
  // A const JSON array does not check its index, so the size has to be asserted before the
  // elements are read.
  ASSERT_EQ(t["items"].size(), 3u);
  EXPECT_EQ(t["items"][1]["texts"], json({"Verification"}));
  EXPECT_EQ(t["items"][1]["depth"], 1);
  EXPECT_EQ(t["items"][2]["texts"], json({"Settings"}));
  const json tab = Named(texts, "table");
  EXPECT_EQ(tab["headers"], json({"Database Object", "Rows"}));
  EXPECT_EQ(tab["rows"][1], json({"customers", ""}));
  EXPECT_EQ(Named(texts, "load")["toolTip"], "Load project from Disk file (Ctrl+O)");
  EXPECT_EQ(Named(texts, "load")["shortcut"], "Ctrl+O");
  EXPECT_EQ(Named(texts, "hidden")["visible"], false);

  ASSERT_EQ(texts["menus"].size(), 1u);
  const json& menu = texts["menus"][0];
  EXPECT_EQ(menu["text"], "&File");
  ASSERT_EQ(menu["items"].size(), 3u);
  EXPECT_EQ(menu["items"][0]["text"], "Connect...");
  EXPECT_EQ(menu["items"][0]["shortcut"], "F2");
  EXPECT_EQ(menu["items"][1]["separator"], true);
  EXPECT_EQ(menu["items"][2]["enabled"], false);
}

// The changed pixel is the last one of the 40 by 30 image, so a comparison that stops short in
// either direction would miss it. A null image counts as one colour.
TEST(WidgetTextsTest, APictureOfOneColourIsTold) {
  QImage blank(40, 30, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(gallery::IsOneColour(blank));
  EXPECT_TRUE(gallery::IsOneColour(QImage()));
  blank.setPixel(39, 29, qRgb(0, 0, 0));
  EXPECT_FALSE(gallery::IsOneColour(blank));

  QLabel label("Not connected");
  const QImage shown = gallery::Render(label, 200, 40);
  // The requested size is in logical pixels: at a device pixel ratio of 2 the image is 400 pixels
  // wide.
  EXPECT_EQ(shown.width(), 200 * shown.devicePixelRatio());
  EXPECT_FALSE(gallery::IsOneColour(shown));
}

}  // namespace
