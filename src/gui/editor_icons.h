#pragma once
// The icon strips of the rule editors' image combos: entry n of the check
// type, well-known data, value library and action combos shows image n of
// its strip. Each image is a small badge in the strip's colour with a short
// sign of what the entry does; an index outside the strip gives a null icon.

#include <QIcon>

enum class EditorIconStrip { kCheckType, kKnownData, kLibraryList, kAction };

QIcon EditorStripIcon(EditorIconStrip strip, int index);
