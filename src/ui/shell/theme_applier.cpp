/*
 * Carries theme changes to the whole application as a short colour blend. A change of theme
 * restarts the animation from the colours now on screen, and each animation value is blended,
 * turned into a palette, set on the application and announced by signal. The colours last applied
 * are kept, since they are both what late listeners read and where the next blend starts.
 */
#include "ui/shell/theme_applier.h"

#include <QApplication>

namespace tavrine {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

ThemeApplier::ThemeApplier(ThemeProvider& theme, QObject* parent) : QObject(parent), m_theme(theme)
{
    m_animation.setDuration(200);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The target is read from the theme on each frame, not stored at the start, so the last
        // frame at 1.0 lands on the theme's current colours.
        apply(blend(m_from, m_theme.colors(), value.toDouble()));
    });
    connect(&m_theme, &ThemeProvider::themeChanged, this, [this] {
        // Starting an animation that already runs does nothing, so it is stopped first to begin
        // again at 0.
        m_animation.stop();
        // Taken before start, because the first frame already blends from it. A switch made
        // halfway through a blend goes on from the half-mixed colours without a jump.
        m_from = m_shown;
        m_animation.start();
    });
    // The first colours are set at once, without a blend. Nobody can be connected to the signal
    // yet, so widgets made later read shownColors() for their first colours.
    apply(m_theme.colors());
}

ThemeColors ThemeApplier::blend(const ThemeColors& from, const ThemeColors& to, double t)
{
    // Each field has to be mixed by name. The final frame passes through here too, so a colour
    // added to ThemeColors but not to this list would stay at its default even after the blend
    // ends.
    ThemeColors c;
    c.primary = mix(from.primary, to.primary, t);
    c.onPrimary = mix(from.onPrimary, to.onPrimary, t);
    c.secondary = mix(from.secondary, to.secondary, t);
    c.onSecondary = mix(from.onSecondary, to.onSecondary, t);
    c.background = mix(from.background, to.background, t);
    c.onBackground = mix(from.onBackground, to.onBackground, t);
    c.surface = mix(from.surface, to.surface, t);
    c.onSurface = mix(from.onSurface, to.onSurface, t);
    c.error = mix(from.error, to.error, t);
    c.onError = mix(from.onError, to.onError, t);
    c.canvas = mix(from.canvas, to.canvas, t);
    c.screenBackground = mix(from.screenBackground, to.screenBackground, t);
    c.navigationIndicator = mix(from.navigationIndicator, to.navigationIndicator, t);
    c.titleBarBackground = mix(from.titleBarBackground, to.titleBarBackground, t);
    c.titleBarText = mix(from.titleBarText, to.titleBarText, t);
    c.icons = mix(from.icons, to.icons, t);
    c.outline = mix(from.outline, to.outline, t);
    c.surfaceContainer = mix(from.surfaceContainer, to.surfaceContainer, t);
    return c;
}

QPalette ThemeApplier::paletteFor(const ThemeColors& c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.screenBackground);
    palette.setColor(QPalette::WindowText, c.onBackground);
    palette.setColor(QPalette::Base, c.background);
    palette.setColor(QPalette::AlternateBase, c.surface);
    palette.setColor(QPalette::Text, c.onBackground);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.onSurface);
    palette.setColor(QPalette::Highlight, c.surfaceContainer);
    palette.setColor(QPalette::HighlightedText, c.onSurface);
    palette.setColor(QPalette::ToolTipBase, c.surface);
    palette.setColor(QPalette::ToolTipText, c.onSurface);
    palette.setColor(QPalette::PlaceholderText, c.outline);
    palette.setColor(QPalette::Link, c.primary);
    palette.setColor(QPalette::BrightText, c.error);
    palette.setColor(QPalette::Mid, c.outline);
    palette.setColor(QPalette::Dark, c.canvas);
    palette.setColor(QPalette::Light, c.surface);
    // These come after the lines above, because setColor without a group writes the disabled group
    // as well and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::Text, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.outline);
    return palette;
}

void ThemeApplier::apply(const ThemeColors& colors)
{
    // Stored before the signal goes out, so a slot that asks for shownColors() gets the colours it
    // is being told about.
    m_shown = colors;
    QApplication::setPalette(paletteFor(colors));
    Q_EMIT colorsApplied(colors);
}

} // namespace tavrine
