/*
 * Registers the program's font files with Qt's application font database and builds the fonts that
 * text is drawn in. loadApplicationFonts adds each file it finds, then asks the database which
 * families exist and fills the report from that. promptFont does not consult the report: it names
 * families in order of preference and leaves the choice to Qt, so the files should be registered
 * before text is measured or drawn.
 */
#include "core/song/fonts.h"

#include "core/util/logging.h"
#include "core/util/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace tavrine {

FontLoadReport loadApplicationFonts()
{
    return loadApplicationFonts(QLatin1String(kFontResourceDir));
}

FontLoadReport loadApplicationFonts(const QString& directory)
{
    // Comes before any path is tested, since `directory` may be the compiled-in ":/fonts".
    initResources();
    FontLoadReport report;
    const QStringList files{QStringLiteral("RobotoMono-Regular.ttf"), QStringLiteral("RobotoMono-Bold.ttf"),
                            QStringLiteral("RobotoMono-Italic.ttf"), QStringLiteral("RobotoMono-BoldItalic.ttf"),
                            QStringLiteral("TlIcons.ttf")};
    const QDir dir(directory);
    bool monoLoaded = false;
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        // addApplicationFont also returns -1 on failure, so an absent file and an unreadable one
        // end up in the same list.
        const int id = QFileInfo::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
        if (id < 0) {
            report.missingFiles << path;
            continue;
        }
        report.loadedFiles << path;
        // One loaded face of Roboto Mono is enough to set this; the icon file does not count, as
        // the families are asked for by the file's own id.
        monoLoaded = monoLoaded || QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Roboto Mono"));
    }
    // Asked after the loop so that the families just registered are included, along with those
    // installed on the system.
    report.robotoAvailable = QFontDatabase::hasFamily(QLatin1String(kProseFamily));
    report.iconsAvailable = QFontDatabase::hasFamily(QLatin1String(kIconFamily));
    report.monoFamily = monoLoaded || QFontDatabase::hasFamily(QStringLiteral("Roboto Mono"))
                            ? QStringLiteral("Roboto Mono")
                            : QLatin1String(kMonoFallbackFamily);
    if (!report.missingFiles.isEmpty())
        qCWarning(lcSong) << "font files missing:" << report.missingFiles << "- tab sections use"
                          << report.monoFamily;
    if (!report.robotoAvailable)
        qCWarning(lcSong) << "the font family Roboto is not installed; the system sans font is used";
    return report;
}

QString findFontDirectory(const QStringList& candidates)
{
    initResources();
    for (const QString& dir : candidates) {
        // The regular face stands for the whole set; the other files are not checked here.
        if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("RobotoMono-Regular.ttf"))))
            return dir;
    }
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    return candidates.value(0);
}

QFont promptFont(bool monospace, int pixelSize, bool bold, bool italic)
{
    QFont font;
    if (monospace) {
        // "RobotoMono" is the name the song model uses; the registered family is "Roboto Mono".
        font.setFamilies({QLatin1String(kMonoFamily), QStringLiteral("Roboto Mono"),
                          QLatin1String(kMonoFallbackFamily), QStringLiteral("monospace")});
        // The hint guides Qt's substitution when none of the named families is available.
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    } else {
        font.setFamilies({QLatin1String(kProseFamily)});
        font.setStyleHint(QFont::SansSerif);
    }
    // Qt does not accept a pixel size of zero or less, so such sizes become 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // The same metrics on every platform plugin, so a song measures alike in the app and
    // in the song-file checker.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace tavrine
