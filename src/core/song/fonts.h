#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tavrine {

// The family names the song screen asks for.
inline constexpr const char* kProseFamily = "Roboto";
inline constexpr const char* kMonoFamily = "RobotoMono";
// Used for tab sections when Roboto Mono is not available: always a monospaced family,
// never a proportional one.
inline constexpr const char* kMonoFallbackFamily = "DejaVu Sans Mono";
// The program's icon font: the link-status glyphs U+E800 to U+E807 of the title bar.
inline constexpr const char* kIconFamily = "TlIcons";
// Where the program's own fonts are compiled in.
inline constexpr const char* kFontResourceDir = ":/fonts";

struct FontLoadReport {
    QStringList loadedFiles;   // files registered with the application font database
    QStringList missingFiles;  // expected files that were not found or could not be read
    bool robotoAvailable = false;
    bool iconsAvailable = false;  // the family "TlIcons" can be drawn
    // The family that tab sections will be drawn in: "Roboto Mono" or the fallback.
    QString monoFamily;
};

// Registers the fonts compiled into the program (":/fonts": Roboto Mono Regular, Bold, Italic,
// Bold Italic, and TlIcons) with the application font database. Roboto itself comes from the
// system font configuration. Needs a QGuiApplication.
FontLoadReport loadApplicationFonts();

// The same with the files (RobotoMono-Regular/-Bold/-Italic/-BoldItalic.ttf, TlIcons.ttf) of
// `directory`. Missing files are reported, never fatal: tab sections then use
// "DejaVu Sans Mono".
FontLoadReport loadApplicationFonts(const QString& directory);

// The first of `candidates` that holds RobotoMono-Regular.ttf (":/fonts" among them does);
// the first candidate when none does (loadApplicationFonts then reports the files as missing).
QString findFontDirectory(const QStringList& candidates);

// The font of every text of the song screen: "Roboto" or, for tab sections, "RobotoMono"
// with monospaced fallbacks; size in pixels; weight 700 when bold, else 400.
QFont promptFont(bool monospace, int pixelSize, bool bold, bool italic);

} // namespace tavrine
