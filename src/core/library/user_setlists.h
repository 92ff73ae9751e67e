#pragma once

#include "core/library/records.h"
#include "core/util/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrine {

class MemoryDatabaseHelper;

// One line of a setlist the user made in Tavrine. Such setlists are kept in the setlist text
// format of the content folders (one entry a line), so that a copy of one in a source's
// "Setlists" folder imports as the same list.
struct UserSetlistEntry {
    ItemType type = ItemType::song;
    // A song's file name without extension, or the text of a section or an instruction.
    QString text;
    bool operator==(const UserSetlistEntry&) const = default;
};

// The entry's line: the song's name, "--- text ---" or "- text -".
QString setlistLine(const UserSetlistEntry& entry);
// The whole file: every entry's line, each ended by "\n", in UTF-8.
QByteArray setlistFileBytes(const QList<UserSetlistEntry>& entries);

// Reads the lines of a setlist file as the import reads them (each trimmed; a song of the
// current source first, then the section and instruction markers). A line that names no song
// of the library stays a song entry: the song may come back with the next sync.
QList<UserSetlistEntry> readUserSetlist(const QStringList& lines, const MemoryDatabaseHelper& store);

// The title a song entry shows when its song is not in the library.
QString missingSongTitle(const QString& name);

// The list the home screen shows and the song page plays: songs of the current source with
// their titles and artists, sections and instructions, and an instruction
// "missing: <name>" for a song that is not in the library.
Setlist userSetlistRecord(const QString& name, const QList<UserSetlistEntry>& entries,
                          const MemoryDatabaseHelper& store);

// Why a name cannot name a new setlist.
enum class SetlistNameProblem { none, empty, separator, taken };
// The name rule, for a name already trimmed: not empty, no "/" or "\", not in `taken`.
SetlistNameProblem checkSetlistName(const QString& name, const QStringList& taken);
// What the name dialog says of a problem; "" for none.
QString setlistNameMessage(SetlistNameProblem problem);

// The folder of the user's setlists, one "<name>.txt" each. Kept apart from the content
// folders, so a sync never touches them.
class UserSetlistFolder {
public:
    explicit UserSetlistFolder(QString folder) : m_folder(std::move(folder)) {}

    const QString& folder() const { return m_folder; }
    // The setlists' names (file names without ".txt", any letter case), in library order.
    QStringList names() const;
    bool exists(const QString& name) const;
    // The lines of the setlist; a failure when its file cannot be read.
    Result<QStringList> read(const QString& name) const;
    // Replaces the setlist's file in one step (a crash leaves the old file or the new one).
    Status write(const QString& name, const QList<UserSetlistEntry>& entries) const;
    Status remove(const QString& name) const;
    // The setlist's file: its existing spelling, else "<name>.txt".
    QString pathOf(const QString& name) const;

private:
    QString m_folder;
};

// The file in `setlistFolder` that the import would read as the setlist `name` (its base name
// equal to `name`, extension ".txt" in any letter case), or "" when there is none.
QString existingSetlistFile(const QString& setlistFolder, const QString& name);

} // namespace tavrine
