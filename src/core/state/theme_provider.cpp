/*
 * Builds two fixed colour tables, light and dark, and hands out the one for the current mode.
 * toggleTheme() sets the mode, copies it to the shared window state and only then signals, so a
 * listener reading either one sees the new theme. A new colour role needs a value in both tables
 * and an entry in colorMap(), which is written out by hand.
 */
#include "core/state/theme_provider.h"

#include "core/state/global_data_manager.h"

namespace tavrine {

namespace {

// Values are 0xAARRGGBB: 0xFF0061A4 is opaque with red 0, green 97 and blue 164. fromRgba() takes
// the alpha from the top byte, so leaving out the FF would make a colour fully transparent.
ThemeColors lightColors()
{
    ThemeColors c;
    c.primary = QColor::fromRgba(0xFF0061A4);
    c.onPrimary = Qt::white;
    c.secondary = QColor::fromRgba(0xFFDA8609);
    c.onSecondary = Qt::white;
    c.background = QColor::fromRgba(0xFFFDFCFF);
    c.onBackground = QColor::fromRgba(0xFF1A1C1E);
    c.surface = QColor::fromRgba(0xFFE9E9E9);
    c.onSurface = QColor::fromRgba(0xFF1A1C1E);
    c.error = QColor::fromRgba(0xFFBA1A1A);
    c.onError = Qt::white;
    c.canvas = QColor::fromRgba(0xFFF2F2F2);
    // Roles copied from others must come after them; a copy taken earlier would be an invalid
    // QColor.
    c.screenBackground = c.background;
    c.navigationIndicator = QColor::fromRgba(0xFF6B9FCA);
    c.titleBarBackground = c.primary;
    c.titleBarText = c.onPrimary;
    c.icons = c.onSurface;
    c.outline = QColor::fromRgba(0xFF73777F);
    c.surfaceContainer = QColor::fromRgba(0xFFD1E4FF);
    return c;
}

ThemeColors darkColors()
{
    ThemeColors c;
    c.primary = QColor::fromRgba(0xFF9ECAFF);
    c.onPrimary = QColor::fromRgba(0xFF003258);
    c.secondary = QColor::fromRgba(0xFFFFB865);
    c.onSecondary = QColor::fromRgba(0xFF482A00);
    c.background = QColor::fromRgba(0xFF1A1C1E);
    c.onBackground = QColor::fromRgba(0xFFE2E2E6);
    c.surface = QColor::fromRgba(0xFF292C2F);
    c.onSurface = QColor::fromRgba(0xFFE2E2E6);
    c.error = QColor::fromRgba(0xFFFFB4AB);
    c.onError = QColor::fromRgba(0xFF690005);
    c.canvas = QColor::fromRgba(0xFF292C2F);
    // The screen background and title bar have values of their own here, so a change to background
    // or primary does not reach them as it does in the light table.
    c.screenBackground = QColor::fromRgba(0xFF191E1E);
    c.navigationIndicator = QColor::fromRgba(0xFF1A6AAD);
    c.titleBarBackground = QColor::fromRgba(0xFF1565C0);
    c.titleBarText = Qt::white;
    c.icons = Qt::white;
    c.outline = QColor::fromRgba(0xFF8D9199);
    c.surfaceContainer = QColor::fromRgba(0xFF00497D);
    return c;
}

} // namespace

ThemeProvider::ThemeProvider(GlobalDataManager& globals) : m_globals(globals)
{
    // Brings the shared flag in line with the initial m_mode. It is written through the reference
    // at once, so the globals must be usable by now.
    m_globals.windowState().darkMode = true;
}

const ThemeColors& ThemeProvider::colorsFor(ThemeMode mode)
{
    // Both tables are built on the first call and kept, so returned references stay valid across
    // theme switches.
    static const ThemeColors light = lightColors();
    static const ThemeColors dark = darkColors();
    return mode == ThemeMode::dark ? dark : light;
}

void ThemeProvider::toggleTheme(bool dark)
{
    // An unchanged mode is not filtered out: asking for the current theme still emits both
    // signals.
    m_mode = dark ? ThemeMode::dark : ThemeMode::light;
    m_globals.windowState().darkMode = m_mode == ThemeMode::dark;
    Q_EMIT themeChanged(m_mode);
    // Notifies for both the dark and colors properties, so bindings fetch a new colorMap(); a map
    // taken earlier is a snapshot and keeps the old colours.
    Q_EMIT darkChanged();
}

QVariantMap ThemeProvider::colorMap() const
{
    const ThemeColors& c = colors();
    return {{QStringLiteral("primary"), c.primary},
            {QStringLiteral("onPrimary"), c.onPrimary},
            {QStringLiteral("secondary"), c.secondary},
            {QStringLiteral("onSecondary"), c.onSecondary},
            {QStringLiteral("background"), c.background},
            {QStringLiteral("onBackground"), c.onBackground},
            {QStringLiteral("surface"), c.surface},
            {QStringLiteral("onSurface"), c.onSurface},
            {QStringLiteral("error"), c.error},
            {QStringLiteral("onError"), c.onError},
            {QStringLiteral("canvas"), c.canvas},
            {QStringLiteral("screenBackground"), c.screenBackground},
            {QStringLiteral("navigationIndicator"), c.navigationIndicator},
            {QStringLiteral("titleBarBackground"), c.titleBarBackground},
            {QStringLiteral("titleBarText"), c.titleBarText},
            {QStringLiteral("icons"), c.icons},
            {QStringLiteral("outline"), c.outline},
            {QStringLiteral("surfaceContainer"), c.surfaceContainer}};
}

} // namespace tavrine
