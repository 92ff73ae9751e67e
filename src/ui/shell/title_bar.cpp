/*
 * A strip of fixed height that paints its own background and lays out a title followed by buttons.
 * Colours come from the theme applier, once at construction and then with each frame of a theme
 * switch. They reach the title through the widget palette and the background through a stored
 * colour.
 */
#include "ui/shell/title_bar.h"

#include "ui/shell/theme_applier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace tavrine {

// The label and the layout have the bar as their parent, so Qt deletes them with it.
TitleBar::TitleBar(const QString& title, ThemeApplier& theme, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(56);
    m_layout->setContentsMargins(16, 0, 8, 0);
    m_layout->setSpacing(4);
    QFont font = m_title->font();
    // Scales the default font instead of fixing a size: 10 pt becomes 14.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.45);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    // The stretch gives the title the spare width, which pushes buttons added later to the right
    // edge, in the order they were added.
    m_layout->addWidget(m_title, 1);
    connect(&theme, &ThemeApplier::colorsApplied, this, &TitleBar::applyColors);
    // The signal comes with the next colour change, so the present colours are fetched here.
    applyColors(theme.shownColors());
}

void TitleBar::setTitle(const QString& title) { m_title->setText(title); }

// The bar owns the returned button; connecting its click is left to the caller.
QToolButton* TitleBar::addAction(const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // Title bars are a saturated colour in both themes: outlined white buttons read on both.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: 1px solid rgba(255,255,255,0.55);"
        " border-radius: 15px; padding: 5px 14px; }"
        "QToolButton:hover { background: rgba(255,255,255,0.16); }"
        "QToolButton:pressed { background: rgba(255,255,255,0.28); }"));
    button->setCursor(Qt::PointingHandCursor);
    m_layout->addWidget(button);
    return button;
}

void TitleBar::applyColors(const ThemeColors& colors)
{
    m_background = colors.titleBarBackground;
    // Starting from the current palette keeps its other roles. The title label inherits WindowText
    // from the bar, while the action buttons take their white text from their style sheet.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colors.titleBarText);
    palette.setColor(QPalette::ButtonText, colors.titleBarText);
    setPalette(palette);
    update();
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

} // namespace tavrine
