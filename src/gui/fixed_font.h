#pragma once
// The font for text whose columns must line up (SQL, log lines): the
// desktop's fixed-pitch font, or where the font it names is not really
// fixed-pitch (a monospaced font whose font file does not say so, which the
// font database then takes for a proportional one), the first installed
// family that is.

#include <QFont>

// `points` > 0 sets the size; otherwise the desktop's size stays.
QFont FixedPitchFont(int points = 0);
