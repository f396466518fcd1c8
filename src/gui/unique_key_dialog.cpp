/*
 * Turns a UniqueKeyChoice into a list the user can select in, and back. The constructor adds one
 * list row per choice item, and accept copies the selection back by row number before taking the
 * key. That number is the only link between the two, so both must keep the same order. Ask wraps
 * this in one modal call.
 */
#include "gui/unique_key_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/help_window.h"

namespace {
// Lower bounds for the opening size; the user may still shrink the window.
constexpr int kWidth = 360;
constexpr int kHeight = 460;
}  // namespace

UniqueKeyDialog::UniqueKeyDialog(CDB* session, const std::string& table, const std::vector<std::string>& keys,
                                 QWidget* parent)
    : QDialog(parent), choice_(session, table, keys) {
  setObjectName("uniqueKeyDialog");
  setWindowTitle(QString::fromUtf8(unique_key_text::kTitle));
  auto* layout = new QVBoxLayout(this);

  // Which table's columns these are: the rule's table as written.
  auto* tableName = new QLabel(
      QString::fromUtf8(unique_key_text::kTableLabel) + QString::fromStdString(table), this);
  tableName->setObjectName("keyTable");
  tableName->setTextFormat(Qt::PlainText);
  tableName->setWordWrap(true);
  layout->addWidget(tableName);

  auto* problem = new QLabel(QString::fromStdString(choice_.Problem()), this);
  problem->setObjectName("keyProblem");
  problem->setWordWrap(true);
  problem->setVisible(!choice_.Problem().empty());
  layout->addWidget(problem);

  list_ = new QListWidget(this);
  list_->setObjectName("keyColumns");
  // Set before the rows are filled: in the default single mode each preselected row would clear
  // the one before.
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  // Sorting would break the match between row i and choice item i.
  list_->setSortingEnabled(false);
  const auto& items = choice_.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(choice_.ItemText(i)), list_);
    if (!items[i].column) {
      QFont f = item->font();
      f.setItalic(true);
      item->setFont(f);
      item->setToolTip(QString::fromUtf8("Kept in the key until you clear it."));
    }
    // Takes effect because the item already belongs to list_; on an item without a list it does
    // nothing.
    item->setSelected(items[i].selected);
  }
  layout->addWidget(list_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("keyButtons");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  auto* help = new QAction(this);
  help->setObjectName("keyHelp");
  help->setShortcut(QKeySequence(Qt::Key_F1));
  // F1 also works while the list or a button has the focus.
  help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(help, &QAction::triggered, this,
          [this] { ShowHelp(this, QString::fromUtf8(unique_key_text::kHelpTopic)); });
  addAction(help);
  // Room for a table's usual number of columns without scrolling.
  resize(sizeHint().expandedTo(QSize(kWidth, kHeight)));
}

// Fills chosen_ before the base call ends the dialog; Cancel skips this, so chosen_ stays empty.
void UniqueKeyDialog::accept() {
  for (int i = 0; i < list_->count(); ++i) choice_.SetSelected(static_cast<size_t>(i), list_->item(i)->isSelected());
  chosen_ = choice_.ChosenKeys();
  QDialog::accept();
}

bool UniqueKeyDialog::Ask(QWidget* parent, CDB* session, const std::string& table,
                          std::vector<std::string>& keys) {
  UniqueKeyDialog dialog(session, table, keys, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Copied out while the local dialog still exists, since ChosenKeys returns a reference into it.
  // OK with nothing selected empties the caller's key.
  keys = dialog.ChosenKeys();
  return true;
}
