/*
 * Turns the user's setlists into text lines and back, builds the record that is shown and played,
 * and keeps the files in one folder. On the way out, entries become lines, lines become bytes and
 * the folder class writes them. On the way in, it hands back raw lines, which readUserSetlist
 * sorts into entries with the help of the song store. The folder is listed anew for each lookup,
 * so the class holds no state but its path. Setlist names compare exactly, while the extension
 * matches in any letter case.
 */
#include "core/library/user_setlists.h"

#include "core/library/compare_special.h"
#include "core/library/memory_database.h"
#include "core/library/text_lines.h"
#include "core/util/file_io.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

namespace tavrine {

namespace {

const QLatin1String kSectionOpen{"--- "};
const QLatin1String kSectionClose{" ---"};
const QLatin1String kInstructionOpen{"- "};
const QLatin1String kInstructionClose{" -"};
const QLatin1String kExtension{".txt"};


std::optional<QString> between(const QString& line, QLatin1String open, QLatin1String close)
{
    // The length test keeps the two markers from sharing characters: "--- ---" passes both marker
    // tests with 7 characters, but 8 are needed, so it is no section. Exactly 8 gives an empty
    // text.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return std::nullopt;
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

// Line breaks inside an entry's text would split it into several entries.
QString oneLine(const QString& text)
{
    QString line = text;
    // The pair goes first, so that "\r\n" becomes one space and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool hasSetlistExtension(const QString& fileName)
{
    // The strict comparison leaves out a file called just ".txt", whose setlist name would be
    // empty.
    return fileName.size() > kExtension.size() && fileName.endsWith(kExtension, Qt::CaseInsensitive);
}

// Expects a name that passed hasSetlistExtension: it cuts four characters without looking at them,
// so "Gig.TXT" gives "Gig".
QString baseNameOf(const QString& fileName) { return fileName.left(fileName.size() - kExtension.size()); }

QStringList setlistFiles(const QString& folder)
{
    QStringList files;
    const QStringList listed = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& file : listed) {
        if (hasSetlistExtension(file))
            files << file;
    }
    return files;
}

} // namespace

QString setlistLine(const UserSetlistEntry& entry)
{
    const QString text = oneLine(entry.text);
    switch (entry.type) {
    case ItemType::song: return text;
    case ItemType::section: return kSectionOpen + text + kSectionClose;
    case ItemType::instruction: return kInstructionOpen + text + kInstructionClose;
    }
    return text;
}

QByteArray setlistFileBytes(const QList<UserSetlistEntry>& entries)
{
    QByteArray bytes;
    for (const UserSetlistEntry& entry : entries) {
        bytes += setlistLine(entry).toUtf8();
        bytes += '\n';
    }
    return bytes;
}

// Songs are looked up before the markers are tested, so a song file named "- Intro -" is not taken
// for an instruction. With no such song in the store, the same line gives the instruction "Intro".
QList<UserSetlistEntry> readUserSetlist(const QStringList& lines, const MemoryDatabaseHelper& store)
{
    QList<UserSetlistEntry> entries;
    entries.reserve(lines.size());
    for (const QString& rawLine : lines) {
        const QString line = trimLine(rawLine).toString();
        if (line.isEmpty()) {
            // An empty line reads as an empty instruction, as it does in the content folders.
            entries.append({ItemType::instruction, QString()});
        } else if (store.getSongByFilename(line).id != -1) {
            entries.append({ItemType::song, line});
        } else if (const auto section = between(line, kSectionOpen, kSectionClose)) {
            entries.append({ItemType::section, *section});
        } else if (const auto instruction = between(line, kInstructionOpen, kInstructionClose)) {
            entries.append({ItemType::instruction, *instruction});
        } else {
            entries.append({ItemType::song, line});
        }
    }
    return entries;
}

QString missingSongTitle(const QString& name) { return QStringLiteral("missing: ") + name; }

Setlist userSetlistRecord(const QString& name, const QList<UserSetlistEntry>& entries, const MemoryDatabaseHelper& store)
{
    Setlist list;
    list.name = name;
    list.items.reserve(entries.size());
    qint64 seqNo = 0;
    for (const UserSetlistEntry& entry : entries) {
        SetlistItem item;
        // Missing songs take a number too, so item n stands for entry n, counted from 0.
        item.seqNo = seqNo++;
        item.type = entry.type;
        item.title = entry.text;
        if (entry.type == ItemType::song) {
            const Song song = store.getSongByFilename(entry.text);
            if (song.id == -1) {
                // Only the shown item changes its type; the caller's entry stays a song, so
                // writing the entries back keeps the song's name and not the "missing: " text.
                item.type = ItemType::instruction;
                item.title = missingSongTitle(entry.text);
            } else {
                item.songID = song.id;
                item.title = song.title;
                item.subtitle = song.artist;
                item.color = song.color;
                item.energy = song.energy;
            }
        }
        list.items.append(item);
    }
    return list;
}

SetlistNameProblem checkSetlistName(const QString& name, const QStringList& taken)
{
    if (name.isEmpty())
        return SetlistNameProblem::empty;
    // The name becomes part of a path in pathOf, where a separator would lead to another folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return SetlistNameProblem::separator;
    if (taken.contains(name))
        return SetlistNameProblem::taken;
    return SetlistNameProblem::none;
}

QString setlistNameMessage(SetlistNameProblem problem)
{
    switch (problem) {
    case SetlistNameProblem::none: return {};
    case SetlistNameProblem::empty: return QStringLiteral("Please enter a name for the setlist");
    case SetlistNameProblem::separator: return QStringLiteral("A setlist name cannot contain \"/\" or \"\\\"");
    case SetlistNameProblem::taken: return QStringLiteral("There is already a setlist with this name");
    }
    return {};
}

// Returns the path in the file's own spelling, so "Gig" finds "Gig.TXT". If several files fit, the
// first one listed wins, and the listing is unsorted.
QString existingSetlistFile(const QString& setlistFolder, const QString& name)
{
    for (const QString& file : setlistFiles(setlistFolder)) {
        if (baseNameOf(file) == name)
            return setlistFolder + QLatin1Char('/') + file;
    }
    return {};
}

QStringList UserSetlistFolder::names() const
{
    QStringList names;
    for (const QString& file : setlistFiles(m_folder))
        names << baseNameOf(file);
    // The listing comes unsorted, so the order is made here; names that compareSpecial ranks equal
    // keep their listing order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return compareSpecial(a, b) < 0; });
    return names;
}

bool UserSetlistFolder::exists(const QString& name) const { return !existingSetlistFile(m_folder, name).isEmpty(); }

// Reusing an existing "Gig.TXT" lets a write replace it. Adding ".txt" regardless could leave two
// files for the setlist "Gig" where the file system tells letter case apart.
QString UserSetlistFolder::pathOf(const QString& name) const
{
    const QString existing = existingSetlistFile(m_folder, name);
    return existing.isEmpty() ? m_folder + QLatin1Char('/') + name + kExtension : existing;
}

// The lines are not sorted into entries here, since telling a song from a marker needs the song
// store; readUserSetlist does that.
Result<QStringList> UserSetlistFolder::read(const QString& name) const
{
    const Result<FileContent> content = readWholeFile(pathOf(name));
    if (!content)
        return Result<QStringList>::failure(content.error());
    return splitTextLines(content->bytes);
}

Status UserSetlistFolder::write(const QString& name, const QList<UserSetlistEntry>& entries) const
{
    return writeFileAtomically(pathOf(name), setlistFileBytes(entries));
}

Status UserSetlistFolder::remove(const QString& name) const
{
    const QString path = existingSetlistFile(m_folder, name);
    // Nothing to delete counts as success, so removing a setlist twice is no error. pathOf would
    // not do here, since it gives a path even when there is no file.
    if (path.isEmpty())
        return Status::success();
    QFile file(path);
    if (!file.remove())
        return Status::failure(QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
    return Status::success();
}

} // namespace tavrine
