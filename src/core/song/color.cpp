#include "core/song/color.h"

namespace tavrine {

QColor hex2Color(const QString& text)
{
    constexpr QRgb kGrey = 0xFF808080u;
    QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (digits.size() == 6)
        digits.prepend(QLatin1String("FF"));
    // A 32-bit ARGB value has at most eight digits. Signs, blanks and "0x" are not digits
    // of a colour, so every character is checked before the number is read.
    if (digits.isEmpty() || digits.size() > 8)
        return QColor::fromRgba(kGrey);
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return QColor::fromRgba(kGrey);
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    return QColor::fromRgba(ok ? QRgb(value) : kGrey);
}

QString colorToHex(const QColor& color)
{
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace tavrine
