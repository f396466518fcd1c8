#pragma once
// SqlHighlighter: colours SQL in a text document: keywords, numbers, string
// literals, quoted names and comments, by the kinds app/sql_highlight.h
// gives, so literals and comments follow the session's dialect (a dollar
// quote is a string in PostgreSQL and nothing in SQLite).
//
// The whole text is classified once per change (a comment opened on one
// line reaches into the next ones); each line then takes its part. A line's
// block state is a hash of the kinds of everything after it, so that after
// an edit the lines that follow are coloured again exactly as far as their
// colours changed.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

#include "app/sql_highlight.h"
#include "common/sql_dialect.h"

class QTextDocument;

class SqlHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // Colours `document` (borrowed; the highlighter is its child).
  explicit SqlHighlighter(QTextDocument* document);

  // Reads the text as `dialect` does from now on (colours it again when the
  // dialect changed).
  void SetDialect(const SqlDialectInfo& dialect);
  const SqlDialectInfo& Dialect() const { return dialect_; }

  // The format of a kind (kPlain: the empty format).
  static QTextCharFormat Format(SqlTokenKind kind);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  // Classifies the document's text when it changed since the last time.
  void Classify();

  SqlDialectInfo dialect_;
  bool stale_ = true;
  QVector<quint8> kinds_;         // per character of the document (UTF-16 units)
  QVector<quint32> suffixHash_;   // hash of kinds_ from a position to the end
};
