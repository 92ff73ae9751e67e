#pragma once

#include "core/state/theme_provider.h"

#include <QObject>
#include <QPalette>
#include <QVariantAnimation>

namespace tavrine {

// Turns the theme state into the application's palette and redraws every screen, blending
// the old colours into the new ones over 200 ms.
class ThemeApplier : public QObject {
    Q_OBJECT
public:
    explicit ThemeApplier(ThemeProvider& theme, QObject* parent = nullptr);

    static QPalette paletteFor(const ThemeColors& colors);
    static ThemeColors blend(const ThemeColors& from, const ThemeColors& to, double progress);
    const ThemeColors& shownColors() const { return m_shown; }

Q_SIGNALS:
    // The colours on screen changed (each frame of a theme switch): for widgets that paint
    // with theme colours that the palette has no role for.
    void colorsApplied(const tavrine::ThemeColors& colors);

private:
    void apply(const ThemeColors& colors);

    ThemeProvider& m_theme;
    ThemeColors m_shown;
    ThemeColors m_from;
    QVariantAnimation m_animation;
};

} // namespace tavrine
