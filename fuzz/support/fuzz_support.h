#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tavrine::fuzz {

// The application object every target needs, made once in LLVMFuzzerInitialize: a
// QGuiApplication on the offscreen platform where text is laid out, a QCoreApplication
// otherwise. Logging is off, so a run measures the parser and not the terminal.
enum class AppKind { core, gui };
void startApplication(int* argc, char*** argv, AppKind kind);

// A folder of this process for the files a target writes, on a memory file system when
// there is one (the store's saves flush every file).
QString scratchFolder();

// Replaces `folder` (inside scratchFolder()) by an empty folder.
void emptyFolder(const QString& folder);

// Writes `bytes` to `path`, creating its folder; aborts when it cannot, as the run would
// then test nothing.
void writeFile(const QString& path, const QByteArray& bytes);

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace tavrine::fuzz
