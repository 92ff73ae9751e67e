/*
 * Sets up the process for a fuzz run and gives it a disk area to work in. The scratch folder is
 * made at the first request and its path then stays the same, so folders built on it can be
 * emptied and refilled for each input. Failures in making, emptying or writing print to stderr and
 * abort.
 */
#include "support/fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tavrine::fuzz {

void startApplication(int* argc, char*** argv, AppKind kind)
{
    // Set before the application object exists, because QGuiApplication picks its platform plugin
    // while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // Made once and kept for the whole run: libFuzzer ends the process with exit().
    if (kind == AppKind::gui)
        new QGuiApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
}

QString scratchFolder()
{
    // The static owner removes the folder when exit() runs the destructors; after abort() it stays
    // on disk.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString base = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tavrine-fuzz-XXXXXX"));
        if (!made->isValid()) {
            std::fprintf(stderr, "fuzz: cannot make a scratch folder in %s\n", qPrintable(base));
            std::abort();
        }
        return made;
    }();
    return folder->path();
}

void emptyFolder(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively()) {
        std::fprintf(stderr, "fuzz: cannot empty %s\n", qPrintable(folder));
        std::abort();
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "fuzz: cannot make %s\n", qPrintable(folder));
        std::abort();
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, while empty bytes pass as 0 == 0.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace tavrine::fuzz
