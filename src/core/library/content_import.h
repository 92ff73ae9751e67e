#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

namespace tavrine {

class MemoryDatabaseHelper;

// Receives the import's progress lines, one at a time.
using ImportReport = std::function<void(const QString& line)>;

// A content source whose folder could not be listed.
struct UnreadableSource {
    qint64 sourceId = -1;
    QString name;
    QString folder;
    QString reason; // what the file system said
};

// How an import ended.
struct ImportResult {
    enum class Outcome {
        imported,   // every source was read and the store files were written
        noSources,  // there is no content source: nothing was changed
        incomplete, // a source folder could not be listed: that source kept its songs, setlists
                    // and books of the last import; the others were imported (when there were any)
        failed,     // a file could not be read or the store could not be written: nothing was changed
    };
    Outcome outcome = Outcome::failed;
    QString error; // for `failed`: what went wrong
    QList<UnreadableSource> unreadable; // for `incomplete`, in the order of the sources

    bool imported() const { return outcome == Outcome::imported; }
};

// The files the import reads from a source's folder: song files directly in it (by their
// extension), setlist files in its "Setlists" folder, and the two mapping files in "MIDI".
bool isSongFile(const QString& name);
bool isSetlistFile(const QString& name);
inline constexpr QLatin1StringView kSetlistFolderName{"Setlists"};
inline constexpr QLatin1StringView kMidiFolderName{"MIDI"};
inline constexpr QLatin1StringView kMidiSendFileName{"MidiSend.txt"};
inline constexpr QLatin1StringView kMidiReceiveFileName{"MidiReceive.txt"};

// Rebuilds the whole library of `store` from the folders of its content sources: songs with
// their header values, books, setlists with their sections and instructions, and the MIDI
// program changes of "MIDI/MidiSend.txt" and "MIDI/MidiReceive.txt". Progress goes to
// `report` line by line. `homeDirectory` is the program's home data directory.
//
// Each source is read on its own: a source whose folder cannot be listed is named in a
// progress line and keeps what the last import gave it, and the other sources are imported.
//
// The new library is built beside the store's and takes its place only after all store
// files were written, so an import that fails at any point leaves both the files and the
// library in memory exactly as they were. The content folders are never changed, except
// that a source folder that passed the access check is created when it vanished since.
ImportResult refreshDatabase(MemoryDatabaseHelper& store, const QString& homeDirectory, const ImportReport& report);

// The same import with the reading of the content folders on a worker thread, so the window
// keeps drawing and answering. The checks before it and the writing of the new library run on
// the calling thread, and `report` is called there too, line by line as the worker reports.
// When the store's sources change while the worker reads, nothing is written (`failed`).
QCoro::Task<ImportResult> refreshDatabaseInBackground(MemoryDatabaseHelper& store, QString homeDirectory,
                                                      ImportReport report);

} // namespace tavrine
