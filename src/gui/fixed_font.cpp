/*
 * Picks a font by what it resolves to: QFontInfo describes the font really used, so a substitute
 * for a missing family is tested too.
 */
#include "gui/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

QFont FixedPitchFont(int points) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (points > 0) font.setPointSize(points);
  if (QFontInfo(font).fixedPitch()) return font;
  // Well-known monospaced families first, then any that says it is one.
  QStringList candidates = {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Nimbus Mono PS"};
  candidates += QFontDatabase::families();
  for (const QString& family : candidates) {
    if (!QFontDatabase::isFixedPitch(family)) continue;
    QFont candidate(family);
    if (points > 0) candidate.setPointSize(points);
    else candidate.setPointSize(font.pointSize());
    if (QFontInfo(candidate).fixedPitch()) return candidate;
  }
  // No candidate passed, so the caller gets the desktop's font even though it was not reported as
  // fixed-pitch.
  return font;
}
