/*
 * Shows the project properties as editable fields and passes each edit on to page_, which the page
 * reads back for display. The constructor builds one grid: description and author, then a group
 * for each kind of run with its report format and file. User edits go straight from the widget
 * signals into page_, so there is no apply step. In the other direction Show copies page_ into the
 * widgets with their signals blocked, so a refresh does not come back as an edit. It runs at the
 * end of construction, from the listener set on page_ and after a report file was chosen.
 */
#include "gui/properties_page_view.h"

#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The two kinds of run, as the page shows them top to bottom.
struct ReportGroup {
  const char* heading;
  const char* headingName;
  const char* formatLabel;
  const char* formatName;
  const char* fileLabel;
  const char* fileName;
  const char* chooseName;
  PropertyText text;
};
// The position is the run kind, 0 verification and 1 cleaning. It also indexes reports_ and is the
// kind passed to page_, so the order must not change on its own.
constexpr ReportGroup kGroups[2] = {
    {properties_text::kVerificationHeading, "verificationHeading",
     properties_text::kVerifyFormatLabel, "verifyFormat", properties_text::kVerifyFileLabel,
     "verifyReport", "chooseVerifyReport", PropertyText::kVerifyReport},
    {properties_text::kCleaningHeading, "cleaningHeading", properties_text::kClearFormatLabel,
     "clearFormat", properties_text::kClearFileLabel, "clearReport", "chooseClearReport",
     PropertyText::kClearReport},
};

// A heading in the page's font, bold and three pixels taller.
QLabel* Heading(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont f = label->font();
  f.setBold(true);
  // QFontInfo gives the resolved pixel size; QFont::pixelSize is -1 for a font set in points. A
  // font resolved to 13 pixels gives a heading of 16.
  f.setPixelSize(QFontInfo(f).pixelSize() + 3);
  label->setFont(f);
  return label;
}

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

PropertiesPageView::PropertiesPageView(AppModel& model, QWidget* parent)
    : Page(Kind::kRules, properties_text::kCaption, parent), page_(model) {
  setObjectName("propertiesPage");
  auto* grid = new QGridLayout;
  grid->setColumnStretch(1, 1);
  // The next free grid row; the last widget placed in a row advances it.
  int row = 0;

  description_ = new QLineEdit(this);
  description_->setObjectName("description");
  grid->addWidget(Label(properties_text::kDescriptionLabel, description_, this), row, 0);
  grid->addWidget(description_, row++, 1, 1, 2);
  author_ = new QLineEdit(this);
  author_->setObjectName("author");
  grid->addWidget(Label(properties_text::kAuthorLabel, author_, this), row, 0);
  grid->addWidget(author_, row++, 1, 1, 2);
  // textEdited fires for the user's typing only, not for setText.
  connect(description_, &QLineEdit::textEdited, this, [this](const QString& text) {
    page_.SetText(PropertyText::kDescription, text.toStdString());
  });
  connect(author_, &QLineEdit::textEdited, this, [this](const QString& text) {
    page_.SetText(PropertyText::kAuthor, text.toStdString());
  });

  for (int kind = 0; kind < 2; ++kind) {
    const ReportGroup& g = kGroups[kind];
    ReportControls& c = reports_[kind];
    // Some air above each group's heading.
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(Heading(g.heading, g.headingName, this), row++, 0, 1, 3);

    c.format = new QComboBox(this);
    c.format->setObjectName(g.formatName);
    for (const char* name : properties_text::kFormatNames) c.format->addItem(name);
    c.format->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Set before the connect below, so this first choice does not reach page_ as an edit.
    c.format->setCurrentIndex(0);
    grid->addWidget(Label(g.formatLabel, c.format, this), row, 0);
    grid->addWidget(c.format, row++, 1, Qt::AlignLeft);

    c.file = new QLineEdit(this);
    c.file->setObjectName(g.fileName);
    c.choose = new QPushButton(properties_text::kChooseFile, this);
    c.choose->setObjectName(g.chooseName);
    c.choose->setFixedWidth(c.choose->fontMetrics().horizontalAdvance("...") + 24);
    grid->addWidget(Label(g.fileLabel, c.file, this), row, 0);
    grid->addWidget(c.file, row, 1);
    grid->addWidget(c.choose, row++, 2);

    // Unlike textEdited, this signal also fires when code changes the index, which is why Show
    // blocks it. The value sent is the list position.
    connect(c.format, &QComboBox::currentIndexChanged, this,
            [this, kind](int index) { page_.SetFormat(kind, index); });
    const PropertyText text = g.text;
    connect(c.file, &QLineEdit::textEdited, this,
            [this, text](const QString& value) { page_.SetText(text, value.toStdString()); });
    connect(c.choose, &QPushButton::clicked, this, [this, kind] { ChooseFile(kind); });

    if (kind == 0) {
      // Only the verification report is limited: a cleaning report is the
      // record of the values its statements overwrite.
      maxReportRows_ = new QSpinBox(this);
      maxReportRows_->setObjectName("maxReportRows");
      maxReportRows_->setRange(0, properties_text::kMaxReportRowsLimit);
      maxReportRows_->setGroupSeparatorShown(true);
      // Typing 250 reports one value, on Enter or when the focus leaves, instead of 2, 25 and 250.
      maxReportRows_->setKeyboardTracking(false);
      // Label and box side by side across the grid: the long label does not
      // widen the label column of the other rows.
      auto* line = new QHBoxLayout;
      line->addWidget(Label(properties_text::kMaxReportRowsLabel, maxReportRows_, this));
      line->addWidget(maxReportRows_);
      line->addStretch(1);
      grid->addLayout(line, row++, 0, 1, 3);
      connect(maxReportRows_, &QSpinBox::valueChanged, this,
              [this](int value) { page_.SetMaxReportRows(value); });
    }
  }

  grid->setRowMinimumHeight(row++, 8);
  auto* note = new QLabel(properties_text::kMacrosNote, this);
  note->setObjectName("macrosNote");
  note->setWordWrap(true);
  grid->addWidget(note, row++, 0, 1, 3);
  Body()->addLayout(grid);
  Body()->addStretch(1);

  // Show touches the controls of both groups and the row limit, so this must stay after the loop
  // that creates them.
  page_.SetReplacedListener([this] { Show(); });
  Show();
}

void PropertiesPageView::Show() {
  // Showing what the properties hold is no edit (and the model would see
  // no change in it either).
  auto set_text = [](QLineEdit* edit, const std::string& text) {
    const QSignalBlocker block(edit);
    // setText moves the cursor to the end and clears the undo history, so a field that already
    // holds the text is left alone.
    if (edit->text() != Q(text)) edit->setText(Q(text));
  };
  set_text(description_, page_.Text(PropertyText::kDescription));
  set_text(author_, page_.Text(PropertyText::kAuthor));
  {
    const QSignalBlocker block(maxReportRows_);
    maxReportRows_->setValue(page_.MaxReportRows());
  }
  for (int kind = 0; kind < 2; ++kind) {
    set_text(reports_[kind].file, page_.Text(kGroups[kind].text));
    // A code that is no entry of the list leaves the list as it was.
    const int entry = page_.FormatEntry(kind);
    if (entry >= 0) {
      const QSignalBlocker block(reports_[kind].format);
      reports_[kind].format->setCurrentIndex(entry);
    }
  }
}

void PropertiesPageView::ChooseFile(int kind) {
  // The new path reaches the file field through Show; on false the fields stay as they are.
  if (page_.ChooseReportFile(kind)) Show();
}
