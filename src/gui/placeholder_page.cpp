/*
 * Fills the page body with one centred, greyed-out note; the base constructor has already made the
 * layout that Body() returns here.
 */
#include "gui/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(Kind kind, const QString& caption, const QString& help_topic,
                                 QWidget* parent)
    : Page(kind, caption, parent), help_(help_topic) {
  auto* note = new QLabel(tr("This page is not available in this version yet."), this);
  note->setObjectName("placeholderNote");
  note->setAlignment(Qt::AlignCenter);
  note->setEnabled(false);
  Body()->addWidget(note, 1);
}
