// Painted badges for the rule editors' image combos.

#include "gui/editor_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <iterator>

#include "project/enums.h"

namespace {

// The signs of each strip, in code order.
constexpr const char* kCheckSigns[] = {"=",  ".*", "Q=", "\xE2\x88\x85" /* empty set */,
                                       "\"\"", "[]", "ab", "*", "{}", "Q", "@", "L"};
constexpr const char* kKnownSigns[] = {"W", "@", "IP", "#", "+", "US", "CA", "@", "W"};
constexpr const char* kLibrarySigns[] = {"C", "C2", "C3", "$", "$3", "N",
                                         "M", "M3", "S", "S2", "P2", "L2"};
constexpr const char* kActionSigns[] = {"=", "\xE2\x88\x85" /* empty set */, "-", "1", "A", "X",
                                        "Q", "TR", "TL", "TB", "Lg"};

// The sign of entry `index` of a strip's table; an entry the table has no
// sign for (a list added later) shows its number.
template <size_t N>
QString Sign(const char* const (&signs)[N], int index) {
  return static_cast<size_t>(index) < N ? QString::fromUtf8(signs[index])
                                        : QString::number(index + 1);
}

// One badge at `size` pixels square.
QPixmap Badge(const QColor& colour, const QString& sign, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
  QFont font;
  font.setBold(true);
  font.setPixelSize(sign.size() > 1 ? size * 9 / 16 : size * 11 / 16);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, sign);
  return pixmap;
}

}  // namespace

QIcon EditorStripIcon(EditorIconStrip strip, int index) {
  int count = 0;
  QString sign;
  QColor colour;
  switch (strip) {
    case EditorIconStrip::kCheckType:
      count = kCheckTypeCount, sign = Sign(kCheckSigns, index), colour = QColor(0x2f, 0x6f, 0xb3);
      break;
    case EditorIconStrip::kKnownData:
      count = kKnownDataCount, sign = Sign(kKnownSigns, index), colour = QColor(0x3a, 0x8a, 0x4a);
      break;
    case EditorIconStrip::kLibraryList:
      count = kLibraryListCount, sign = Sign(kLibrarySigns, index), colour = QColor(0x8a, 0x5a, 0x2b);
      break;
    case EditorIconStrip::kAction:
      count = kActionTypeCount, sign = Sign(kActionSigns, index), colour = QColor(0xa8, 0x3a, 0x3a);
      break;
  }
  if (index < 0 || index >= count) return QIcon();
  QIcon icon;
  for (int size : {16, 32}) icon.addPixmap(Badge(colour, sign, size));
  return icon;
}
