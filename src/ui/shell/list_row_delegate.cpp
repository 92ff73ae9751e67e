/*
 * Paints a row in layers, background first, then divider, then text, so that neither fill covers
 * what comes after it; sizeHint reserves the height in which paint centres the text.
 */
#include "ui/shell/list_row_delegate.h"

#include <QPainter>

namespace tavrine {

namespace {
constexpr int kHorizontalPadding = 20;
constexpr int kVerticalPadding = 14;
} // namespace

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QPalette& palette = option.palette;
    // Selection is tested first, so a selected row under the mouse keeps its highlight.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette.color(QPalette::AlternateBase));

    painter->setPen(QPen(palette.color(QPalette::AlternateBase), 1));
    painter->drawLine(option.rect.bottomLeft() + QPoint(kHorizontalPadding, 0), option.rect.bottomRight());

    painter->setFont(option.font);
    painter->setPen(palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect = option.rect.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    // A row 300 wide leaves 260 for the text; anything longer ends in an ellipsis.
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // With a font 18 high the row is 18 + 2 * 14 = 46.
    return QSize(option.rect.width(), option.fontMetrics.height() + 2 * kVerticalPadding);
}

} // namespace tavrine
