#pragma once

#include <QColor>
#include <QString>

namespace tavrine {

// A profile colour string as a colour: one leading "#" is dropped, six hexadecimal digits
// are opaque, eight carry the alpha first (AARRGGBB). Anything unreadable, the empty string
// included, is opaque grey 0xFF808080.
QColor hex2Color(const QString& text);

// The colour as "#AARRGGBB" in capitals.
QString colorToHex(const QColor& color);

} // namespace tavrine
