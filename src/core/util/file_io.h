#pragma once

#include "core/util/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrine {

// Replaces the file at `path` with `bytes` in one step: the bytes go to a temporary file
// beside it, are flushed, and the temporary file is renamed over the old one. A crash or
// a full disk leaves either the old file or the new one, never a missing or partial one.
// Missing parent folders are created.
Status writeFileAtomically(const QString& path, const QByteArray& bytes);

// Replaces several files as one save: every file is first written and flushed to a
// temporary file beside it; only when all were written are they renamed over the old files,
// in the order given. A failure while writing (a full disk) leaves every old file as it was.
struct FileToWrite {
    QString path;
    QByteArray bytes;
};
Status writeFilesTogether(const QList<FileToWrite>& files);

// The whole file; nullopt-like failure when it exists but cannot be read.
// A missing file reads as empty bytes with `exists` false.
struct FileContent {
    bool exists = false;
    QByteArray bytes;
};
Result<FileContent> readWholeFile(const QString& path);

// Decodes UTF-8 (malformed sequences become U+FFFD, a leading byte-order mark is dropped)
// and splits at "\n", "\r\n" and "\r". A final terminator adds no empty line.
QStringList splitTextLines(const QByteArray& bytes);

// File names are stored composed (NFC); some file systems keep them decomposed (NFD).
// Returns the form of `path` that exists on disk: the decomposed form first, then the
// path as given; the decomposed form when neither exists.
QString existingPathForm(const QString& path);

// Reads a text file of the content folder as lines; an empty list when it does not exist.
QStringList readTextLines(const QString& path);

} // namespace tavrine
