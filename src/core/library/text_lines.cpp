/*
 * Tests single characters and trims lines of text; trimming steps inward from both ends with the
 * blank test and returns a view into the caller's characters, which must outlive it.
 */
#include "core/library/text_lines.h"

namespace tavrine {

bool isBlankCharacter(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QStringView trimLine(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlankCharacter(line.at(start)))
        ++start;
    while (end > start && isBlankCharacter(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

bool isAsciiDigit(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return true;
    return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

} // namespace tavrine
