#pragma once

#include <QStringView>

namespace tavrine {

// Unicode white space, and the byte-order mark some editors leave at a file's start.
bool isBlankCharacter(QChar c);
// `line` without blanks (as above) at either end: how the content files' lines are read.
QStringView trimLine(QStringView line);
// An ASCII digit of `base` (10, or 16 with either case of letter).
bool isAsciiDigit(QChar c, int base);

} // namespace tavrine
