/*
 * Goes to the application's clipboard on each call; without one, reading gives an empty string and
 * writing does nothing.
 */
#include "backends/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavrine {

QString QtClipboard::text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void QtClipboard::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace tavrine
