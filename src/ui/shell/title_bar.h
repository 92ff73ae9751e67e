#pragma once

#include "core/state/theme_provider.h"

#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace tavrine {

class ThemeApplier;

// The coloured bar at the top of a screen: a title and actions on the right.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(const QString& title, ThemeApplier& theme, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QToolButton* addAction(const QString& text, const QString& toolTip = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors(const ThemeColors& colors);

    QLabel* m_title;
    QHBoxLayout* m_layout;
    QColor m_background;
};

} // namespace tavrine
