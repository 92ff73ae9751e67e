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

} // namespace tavrine
