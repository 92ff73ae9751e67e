#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>

namespace tavrine {

class GlobalDataManager;

enum class ThemeMode { light, dark };

// The colours that give each theme its look.
struct ThemeColors {
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor background, onBackground;
    QColor surface, onSurface;
    QColor error, onError;
    QColor canvas;
    QColor screenBackground;
    QColor navigationIndicator;
    QColor titleBarBackground;
    QColor titleBarText;
    QColor icons;
    QColor outline;
    QColor surfaceContainer; // raised surfaces: list rows on hover, cards
};

// The theme state shared by every screen. Every run starts dark; the theme is not stored.
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    // The colours of the theme by role name ("primary", "screenBackground", ...), for the shell.
    Q_PROPERTY(QVariantMap colors READ colorMap NOTIFY darkChanged)
public:
    explicit ThemeProvider(GlobalDataManager& globals);

    ThemeMode themeMode() const { return m_mode; }
    bool isDark() const { return m_mode == ThemeMode::dark; }
    const ThemeColors& colors() const { return colorsFor(m_mode); }
    static const ThemeColors& colorsFor(ThemeMode mode);

    // Switches to the dark theme when `dark`, else to the light one, and mirrors the
    // choice in the global darkMode flag that song rendering reads.
    Q_INVOKABLE void toggleTheme(bool dark);

    QVariantMap colorMap() const;

Q_SIGNALS:
    void themeChanged(tavrine::ThemeMode mode);
    void darkChanged();

private:
    GlobalDataManager& m_globals;
    ThemeMode m_mode = ThemeMode::dark;
};

} // namespace tavrine
