/*
 * Fills a registry with fake platform services and gives tests helpers for files and text lists.
 * The constructor keeps raw pointers to the fakes a test may inspect or adjust, then moves the
 * objects into the registry. The documents directory is a temporary folder, so the home, profile
 * and store paths lie under it.
 */
#include "support/fake_platform.h"

#include "core/library/memory_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace tavrine::test {

FakePlatform::FakePlatform()
{
    using namespace platform_names;
    auto prefs = std::make_unique<FakePreferencesStore>();
    auto screenInfo = std::make_unique<FakeScreenInfo>();
    auto windowManager = std::make_unique<FakeWindowManager>();
    auto packageInfo = std::make_unique<FakePackageInfo>();
    // The raw pointers are taken before the moves below, which leave the unique_ptrs null.
    preferences = prefs.get();
    screen = screenInfo.get();
    window = windowManager.get();
    package = packageInfo.get();
    auto picker = std::make_unique<FakeFolderPicker>();
    folderPicker = picker.get();
    registry.registerService(QString::fromLatin1(kFolderPicker), std::move(picker));
    registry.registerService(QString::fromLatin1(kPackageInfo), std::move(packageInfo));
    // The documents member already exists here, because members are constructed before the
    // constructor body runs.
    registry.registerService(QString::fromLatin1(kPathProvider), std::make_unique<FakeStandardDirectories>(documents.path()));
    registry.registerService(QString::fromLatin1(kScreenInfo), std::move(screenInfo));
    registry.registerService(QString::fromLatin1(kPreferences), std::move(prefs));
    auto launcher = std::make_unique<FakeUrlLauncher>();
    urlLauncher = launcher.get();
    registry.registerService(QString::fromLatin1(kUrlLauncher), std::move(launcher));
    registry.registerService(QString::fromLatin1(kWindowManager), std::move(windowManager));
    auto fakeClipboard = std::make_unique<FakeClipboard>();
    clipboard = fakeClipboard.get();
    registry.registerService(QString::fromLatin1(kClipboard), std::move(fakeClipboard));
    auto fakeWakeLock = std::make_unique<FakeWakeLock>();
    wakeLock = fakeWakeLock.get();
    registry.registerService(QString::fromLatin1(kWakeLock), std::move(fakeWakeLock));
}

QString FakePlatform::homeDirectory() const { return documents.path() + QStringLiteral("/TavrineData"); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    // mkpath also succeeds when the folder exists, and WriteOnly truncates, so writing a path
    // again replaces its contents.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. QFAIL returns from this helper, not from the test
    // function that called it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QStringList storeFileNames()
{
    return {MemoryDatabaseHelper::kSourcesFile, MemoryDatabaseHelper::kSongsFile, MemoryDatabaseHelper::kNonSongsFile,
            MemoryDatabaseHelper::kSetlistsFile, MemoryDatabaseHelper::kBooksFile};
}

} // namespace tavrine::test
