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

// Replaces several files of one folder as one save that lands whole or not at all.
// The new files are written and flushed to disk in the staging folder kStagingFolder inside
// `folder`; then a commit marker that names every staged file with its size and SHA-256 is
// put in place with one rename; then every staged file is renamed over its old file and the
// staging folder is removed. A crash before the marker is in place leaves the old set (the
// staging folder is discarded at the next start); a crash after it leaves a save that
// finishInterruptedSave completes. `name` is a plain file name inside `folder`.
struct FileToWrite {
    QString name;
    QByteArray bytes;
};
inline constexpr QLatin1String kStagingFolder{".saving"};
inline constexpr QLatin1String kCommitMarker{"commit"};
Status writeFilesTogether(const QString& folder, const QList<FileToWrite>& files);

// What a start found of a save that was interrupted in `folder`.
enum class InterruptedSave {
    none,      // no leftovers
    completed, // the save was committed: its files were moved into place
    discarded, // the save was not committed: its staged files were removed, the old set stays
};
// Completes or discards a save interrupted in `folder` (see writeFilesTogether). Fails, and
// changes nothing more, when the leftovers do not match their commit marker.
Result<InterruptedSave> finishInterruptedSave(const QString& folder);

// Whether anything is at `path` (a file, a folder, a link even when it leads nowhere). A
// failure when that cannot be told (no permission to look, a path through a file...): the
// caller must not take it for absence.
Result<bool> entryExists(const QString& path);

// The whole file. A missing file reads as empty bytes with `exists` false; anything at
// `path` that cannot be read as a file (a folder, a link loop or a link to nothing, no
// permission) is a failure, never absence.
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
