/*
 * Builds a sort key for a text and orders two texts by their keys. The text is lower-cased, split
 * into base letters and marks, stripped of the marks, and the remaining non-ASCII letters go
 * through a fixed folding table. Both sides of a comparison take this path, so texts that differ
 * only in case or accents compare equal.
 */
#include "core/library/compare_special.h"

namespace tavrine {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Letters that decomposition does not split into a base letter and a mark.
QString foldLetter(QChar c)
{
    switch (c.unicode()) {
    case 0x00DF: return QStringLiteral("ss"); // ß
    case 0x00E6: return QStringLiteral("ae"); // æ
    case 0x0153: return QStringLiteral("oe"); // œ
    case 0x00F8: return QStringLiteral("o");  // ø
    case 0x0111: return QStringLiteral("d");  // đ
    case 0x00F0: return QStringLiteral("d");  // ð
    case 0x0142: return QStringLiteral("l");  // ł
    case 0x00FE: return QStringLiteral("th"); // þ
    case 0x0131: return QStringLiteral("i");  // dotless i
    case 0x0127: return QStringLiteral("h");  // ħ
    default: return QString(c);
    }
}

} // namespace

QString compareSpecialKey(const QString& text)
{
    const QString lower = text.toLower();
    if (isAscii(lower))
        return lower;
    const QString decomposed = lower.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // "é" arrives here as "e" plus U+0301; skipping the mark leaves "e".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // A letter missing from the table is kept unchanged, as are both halves of a surrogate
        // pair.
        if (c.unicode() < 0x80)
            key.append(c);
        else
            key.append(foldLetter(c));
    }
    return key;
}

int compareSpecial(const QString& a, const QString& b)
{
    return QString::compare(compareSpecialKey(a), compareSpecialKey(b), Qt::CaseSensitive);
}

} // namespace tavrine
