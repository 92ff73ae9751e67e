#pragma once

#include <QStyledItemDelegate>

namespace tavrine {

// Draws list rows the way every list of the app looks: generous padding for stage use,
// a thin divider, and the theme's highlight for the current row.
class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tavrine
