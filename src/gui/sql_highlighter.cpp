/*
 * Colours the document from one classification of its whole text. An edit or a new dialect sets
 * stale_, and the first highlightBlock after that lets Classify rebuild kinds_ and suffixHash_;
 * the other lines of the same pass reuse them. Each line then formats its runs of equal kind and
 * stores a hash of what follows as its block state, which Qt compares to decide whether to go on
 * to the next line.
 */
#include "gui/sql_highlighter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// The UTF-8 length of the character that starts at `i` of `text`, and the
// number of UTF-16 units it takes (2 for a surrogate pair).
void Utf8Length(const QString& text, qsizetype i, int& bytes, int& units) {
  // An "a" gives 1 byte, "é" 2 and "€" 3, each in one unit; an emoji stored as a surrogate pair
  // gives 4 bytes in 2 units.
  const char16_t c = text.at(i).unicode();
  units = 1;
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
    bytes = 4;
    units = 2;
  } else {
    bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;  // a lone surrogate becomes U+FFFD: 3 bytes
  }
}

}  // namespace

// The cast picks the base constructor that only sets the parent. The one taking a document would
// attach at once, before the connection below is made.
SqlHighlighter::SqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(static_cast<QObject*>(document)) {
  // Connected before the base class connects itself (setDocument below), so
  // that the classification is marked stale before any line is coloured.
  connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    if (removed != 0 || added != 0) stale_ = true;
  });
  setDocument(document);
}

void SqlHighlighter::SetDialect(const SqlDialectInfo& dialect) {
  // With an unchanged dialect nothing is coloured again, so the console page can call this before
  // every run at little cost.
  if (dialect.kind == dialect_.kind && dialect.backslashEscapes == dialect_.backslashEscapes &&
      dialect.ansiQuotes == dialect_.ansiQuotes)
    return;
  dialect_ = dialect;
  stale_ = true;
  rehighlight();
}

QTextCharFormat SqlHighlighter::Format(SqlTokenKind kind) {
  QTextCharFormat f;
  switch (kind) {
    case SqlTokenKind::kPlain:
      break;
    case SqlTokenKind::kKeyword:
      f.setForeground(QColor(0x1f, 0x3f, 0x9f));
      f.setFontWeight(QFont::Bold);
      break;
    case SqlTokenKind::kNumber:
      f.setForeground(QColor(0x8a, 0x4b, 0x00));
      break;
    case SqlTokenKind::kString:
      f.setForeground(QColor(0xa3, 0x15, 0x15));
      break;
    case SqlTokenKind::kName:
      f.setForeground(QColor(0x6f, 0x2f, 0x8f));
      break;
    case SqlTokenKind::kComment:
      f.setForeground(QColor(0x2f, 0x7f, 0x2f));
      f.setFontItalic(true);
      break;
  }
  return f;
}

void SqlHighlighter::Classify() {
  if (!stale_) return;
  stale_ = false;
  const QString text = document()->toPlainText();
  const QByteArray utf8 = text.toUtf8();
  const std::vector<SqlTokenKind> bytes =
      ClassifySql(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), dialect_);
  kinds_.resize(text.size());
  size_t at = 0;
  // ClassifySql gives a kind per UTF-8 byte, while Qt counts UTF-16 units, so both positions
  // advance together and a character takes the kind of its first byte. In "é1" the é covers bytes
  // 0 and 1 but only unit 0, and the digit is byte 2 and unit 1.
  for (qsizetype i = 0; i < text.size();) {
    int n = 0, units = 0;
    Utf8Length(text, i, n, units);
    const quint8 kind = at < bytes.size() ? static_cast<quint8>(bytes[at]) : 0;
    for (int u = 0; u < units; ++u) kinds_[i + u] = kind;
    at += static_cast<size_t>(n);
    i += units;
  }
  suffixHash_.resize(text.size() + 1);
  suffixHash_[text.size()] = 17;
  // Built from the end, so one pass gives the hash of every suffix. The added 1 makes a character
  // of kind value 0 count as well: after 17 for the empty suffix it gives 17 * 31 + 0 + 1 = 528.
  for (qsizetype i = text.size() - 1; i >= 0; --i) suffixHash_[i] = suffixHash_[i + 1] * 31u + kinds_[i] + 1u;
}

void SqlHighlighter::highlightBlock(const QString& text) {
  Classify();
  const QTextBlock block = currentBlock();
  const qsizetype start = block.position();
  qsizetype i = 0;
  while (i < text.size() && start + i < kinds_.size()) {
    // kinds_ is indexed by document position, setFormat by position in the line, hence start + i
    // here and plain i there.
    const quint8 kind = kinds_[start + i];
    qsizetype j = i + 1;
    while (j < text.size() && start + j < kinds_.size() && kinds_[start + j] == kind) ++j;
    if (kind != static_cast<quint8>(SqlTokenKind::kPlain))
      setFormat(static_cast<int>(i), static_cast<int>(j - i), Format(static_cast<SqlTokenKind>(kind)));
    i = j;
  }
  // A block's length includes its separator, also for the last block, where the text has none. For
  // the single line "ab" start + length is 3, and the bound brings it back to 2, the entry of the
  // empty suffix.
  const qsizetype end = std::min<qsizetype>(start + block.length(), suffixHash_.size() - 1);
  // The mask keeps the state non-negative, clear of the -1 that Qt uses for a block without a
  // state.
  setCurrentBlockState(static_cast<int>(suffixHash_[std::max<qsizetype>(end, 0)] & 0x3fffffffu));
}
