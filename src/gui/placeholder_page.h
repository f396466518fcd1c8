#pragma once
// PlaceholderPage: a page of the main window whose controls are not built
// yet: its caption bar and a short note in its middle. It keeps the page's
// place, caption and help topic, so the tree, the commands and F1 work the
// same before and after the real page replaces it.

#include <QString>

#include "gui/page.h"

class PlaceholderPage : public Page {
  Q_OBJECT

 public:
  PlaceholderPage(Kind kind, const QString& caption, const QString& help_topic,
                  QWidget* parent = nullptr);

  QString HelpTopic() const override { return help_; }

 private:
  QString help_;
};
