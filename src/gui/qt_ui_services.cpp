/*
 * Turns the program's requests for messages, file choices, title and status changes and text
 * display into Qt calls. Boxes and dialogs get their parent from Owner, while title, status and
 * page changes pass to surface_ and do nothing when it is null. Message has two paths: with a
 * QApplication it runs a modal box, and without one it queues the text in held_. The queue is
 * later emptied by ShowHeldMessages or WriteHeldMessagesTo, whichever is called first.
 */
#include "gui/qt_ui_services.h"
#include "gui/fixed_font.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon IconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kNone: return QMessageBox::NoIcon;
    case MsgIcon::kInformation: return QMessageBox::Information;
    case MsgIcon::kWarning: return QMessageBox::Warning;
    case MsgIcon::kError: return QMessageBox::Critical;
    case MsgIcon::kQuestion: return QMessageBox::Question;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new icon is not mapped.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk: return QMessageBox::Ok;
    case MsgButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::kYesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The answer of a box closed without a button (Esc, the close box): the
// cautious one of its buttons.
MsgAnswer Dismissed(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk: return MsgAnswer::kOk;
    case MsgButtons::kOkCancel: return MsgAnswer::kCancel;
    case MsgButtons::kYesNo: return MsgAnswer::kNo;
    case MsgButtons::kYesNoCancel: return MsgAnswer::kCancel;
    case MsgButtons::kYesNoDefaultNo: return MsgAnswer::kNo;
  }
  return MsgAnswer::kOk;
}

// The answer given for a message that is held instead of shown: kYes for the three Yes/No sets,
// kOk for the other two. kYesNoDefaultNo also gives kYes, since its default button counts only in
// a real box.
MsgAnswer FirstAnswer(MsgButtons buttons) {
  return buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel ||
                 buttons == MsgButtons::kYesNoDefaultNo
             ? MsgAnswer::kYes
             : MsgAnswer::kOk;
}

// The folder or file a picker opens on: `path` when it is set.
QString StartPath(const std::string& path) { return path.empty() ? QString() : Q(path); }

}  // namespace

QtUiServices::QtUiServices() = default;

// The QPointer turns null when the window's owner has already deleted it, and deleting null does
// nothing, so the window is not freed twice.
QtUiServices::~QtUiServices() { delete textWindow_.data(); }

// Without a surface the active window is used. That may be null, for instance while the start-up's
// messages are shown, and the box then has no parent.
QWidget* QtUiServices::Owner() const {
  if (surface_ != nullptr) return surface_->DialogOwner();
  return QApplication::activeWindow();
}

MsgAnswer QtUiServices::Message(const std::string& text, const std::string& caption, MsgIcon icon,
                                MsgButtons buttons) {
  if (QApplication::instance() == nullptr) {
    // The buttons are not kept: the question is already answered on the next line, so the message
    // can only be shown later for information, with OK.
    held_.push_back({text, caption, icon});
    return FirstAnswer(buttons);
  }
  QMessageBox box(IconOf(icon), Q(caption), Q(text), ButtonsOf(buttons), Owner());
  box.setObjectName("messageBox");
  // kYesNo and kYesNoDefaultNo have the same buttons; only this line makes Enter choose No.
  if (buttons == MsgButtons::kYesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::kOk;
    case QMessageBox::Cancel: return MsgAnswer::kCancel;
    case QMessageBox::Yes: return MsgAnswer::kYes;
    case QMessageBox::No: return MsgAnswer::kNo;
    default: return Dismissed(buttons);
  }
}

// `path` goes in as the starting place and comes out as the choice. On cancel it is left as it was
// and false is returned.
bool QtUiServices::PickOpenFile(const std::string& title, const std::string& filter,
                                std::string& path) {
  QFileDialog dialog(Owner(), Q(title), StartPath(path), Q(filter));
  dialog.setObjectName("openFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().front().toStdString();
  return true;
}

bool QtUiServices::PickSaveFile(const std::string& title, const std::string& filter,
                                const std::string& default_extension, std::string& path) {
  QFileDialog dialog(Owner(), Q(title), StartPath(path), Q(filter));
  dialog.setObjectName("saveFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Added by the dialog to a name typed without an extension.
  dialog.setDefaultSuffix(Q(default_extension));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().front().toStdString();
  return true;
}

void QtUiServices::SetTitle(const std::string& title) {
  if (surface_ != nullptr) surface_->SetTitleText(Q(title));
}

void QtUiServices::SetStatus(const std::string& text) {
  if (surface_ != nullptr) surface_->SetStatusText(Q(text));
}

void QtUiServices::ShowPage(int page) {
  if (surface_ != nullptr) surface_->ShowPageIndex(page);
}

// Builds the window on the first call, or again when its owner has deleted it, and otherwise only
// changes the caption and text.
void QtUiServices::ShowText(const std::string& caption, const std::string& text) {
  if (textWindow_ == nullptr) {
    // Owned here, not by the window: it may outlive a page change and is
    // deleted with the services (or with its owner, whichever comes first).
    auto* window = new QDialog(Owner());
    window->setObjectName("textWindow");
    window->setModal(false);
    window->resize(700, 500);
    auto* layout = new QVBoxLayout(window);
    auto* edit = new QPlainTextEdit(window);
    edit->setObjectName("textWindowText");
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(FixedPitchFont());
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // Close has the reject role, so it arrives as `rejected`. Hiding keeps the window and its size
    // for the next call.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::hide);
    layout->addWidget(buttons);
    textWindow_ = window;
  }
  textWindow_->setWindowTitle(Q(caption));
  // Finds the edit by the object name given above; the two strings must stay the same.
  textWindow_->findChild<QPlainTextEdit*>("textWindowText")->setPlainText(Q(text));
  textWindow_->show();
  textWindow_->raise();
}

bool QtUiServices::OpenWithDefaultApp(const std::string& path) {
  const QFileInfo file(Q(path));
  // isFile is false for a folder as well as for a missing path, so neither reaches the desktop.
  if (path.empty() || !file.isFile()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void QtUiServices::ShowHeldMessages() {
  std::vector<HeldMessage> held;
  // Empties held_ before the first box opens, so whatever is queued meanwhile goes into a fresh
  // list and not into the one being walked.
  held.swap(held_);
  for (const HeldMessage& m : held) Message(m.text, m.caption, m.icon, MsgButtons::kOk);
}

// The swap leaves held_ empty, so a second call writes nothing. The window host relies on this: it
// calls this both when no window follows and in its destructor.
void QtUiServices::WriteHeldMessagesTo(UiServices& ui) {
  std::vector<HeldMessage> held;
  held.swap(held_);
  for (const HeldMessage& m : held) ui.Message(m.text, m.caption, m.icon, MsgButtons::kOk);
}
