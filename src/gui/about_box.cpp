/*
 * Builds a dialog with an icon beside scrollable HTML text and an OK button that closes it.
 * ShowAboutBox creates it on the stack and blocks in exec until it is closed.
 */
#include "gui/about_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/about_text.h"
#include "library/library_file.h"

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("aboutBox");
  setWindowTitle(QString("About ") + app_text::kProgramName);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // A missing parent or a window without an icon gives a null icon, which the style's information
  // icon replaces.
  const QIcon window_icon = parent != nullptr ? parent->window()->windowIcon() : QIcon();
  icon->setPixmap((window_icon.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation)
                                        : window_icon)
                      .pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  text_ = new QTextBrowser(this);
  text_->setObjectName("aboutText");
  // Links open in the desktop's browser; otherwise the text widget would try to load them itself.
  text_->setOpenExternalLinks(true);
  // qVersion is the Qt version loaded at run time, not the one compiled against.
  text_->setHtml(QString::fromStdString(AboutHtml(qVersion(), LicenceFolder(ExecutableDir()))));
  top->addWidget(text_, 1);
  layout->addLayout(top, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName("aboutButtons");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(620, 480);
}

void ShowAboutBox(QWidget* parent) {
  AboutBox box(parent);
  box.exec();
}
