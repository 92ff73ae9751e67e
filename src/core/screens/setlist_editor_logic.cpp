/*
 * Edits one of the user's setlists in memory. begin() fills the entry model, the add, move and
 * remove calls change it, and save() writes the model's entries back to the user's folder. The
 * modified flag ties these steps together: edits set it, a successful save clears it, and leaving
 * asks a question while it is set. The dialogs run as coroutines started without anyone waiting
 * for them, so after each wait they check that the manager still exists.
 */
#include "core/screens/setlist_editor_logic.h"

#include "core/library/memory_database.h"
#include "core/messages/popup_dialogs.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"

#include <QPointer>

namespace tavrine {

SetlistEditorManager::SetlistEditorManager(GlobalDataManager& globals, QObject* parent)
    : QObject(parent), m_globals(globals)
{
}

Status SetlistEditorManager::begin(const QString& name, bool isNew)
{
    m_name = name;
    m_query.clear();
    m_results.setList(Setlist(), {});
    QList<SetlistEntryModel::Row> rows;
    Status status;
    if (!isNew) {
        const Result<QStringList> lines = UserSetlistFolder(m_globals.userSetlistsDirectory()).read(name);
        if (lines) {
            for (const UserSetlistEntry& entry : readUserSetlist(lines.value(), *m_globals.store()))
                rows.append(rowFor(entry));
        } else {
            status = Status::failure(lines.error());
        }
    }
    // Reached after a failed read too, with no rows, so the entries of the setlist edited before
    // do not stay under the new name.
    m_entries.setRows(std::move(rows));
    setModified(isNew);
    Q_EMIT setlistChanged();
    Q_EMIT songQueryChanged();
    return status;
}

// Keeps the entry unchanged in the row; title, subtitle and the missing flag are for display.
// Sections and notes show their own text, while a song's title and artist are looked up by its
// file name.
SetlistEntryModel::Row SetlistEditorManager::rowFor(const UserSetlistEntry& entry) const
{
    SetlistEntryModel::Row row{entry, entry.text, {}, false};
    if (entry.type != ItemType::song)
        return row;
    const Song song = m_globals.store()->getSongByFilename(entry.text);
    // An id of -1 means the library has no song for this file name. The entry still holds the
    // name, so a later save passes it on as it was.
    if (song.id == -1) {
        row.title = missingSongTitle(entry.text);
        row.missing = true;
    } else {
        row.title = song.title;
        row.subtitle = song.artist;
    }
    return row;
}

void SetlistEditorManager::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged();
}

void SetlistEditorManager::showAlert(const QString& text)
{
    if (m_popups)
        showSnackAlert(text, *m_popups);
}

// ---- adding -------------------------------------------------------------------------------

void SetlistEditorManager::setSongQuery(const QString& text)
{
    if (text == m_query)
        return;
    m_query = text;
    // The search screen's own search: the same matching, order and minimum length.
    m_results.setList(m_globals.findSongs(text), {});
    Q_EMIT songQueryChanged();
}

void SetlistEditorManager::addSong(int row)
{
    const QList<SetlistItem>& results = m_results.list().items;
    if (row < 0 || row >= results.size())
        return;
    // Results carry song ids but a setlist entry holds a file name, hence the lookup. Without a
    // name nothing is added and the search stays as it is.
    const QString name = m_globals.getSongFileNameForID(results.at(row).songID);
    if (name.isEmpty())
        return;
    m_entries.append(rowFor({ItemType::song, name}));
    setModified(true);
    // Comes last because it replaces the list that `results` refers to.
    setSongQuery(QString());
}

void SetlistEditorManager::appendSection(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_entries.append(rowFor({ItemType::section, trimmed}));
    setModified(true);
}

void SetlistEditorManager::appendNote(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_entries.append(rowFor({ItemType::instruction, trimmed}));
    setModified(true);
}

void SetlistEditorManager::addSection() { startDetached(addTextSteps(ItemType::section)); }

void SetlistEditorManager::addNote() { startDetached(addTextSteps(ItemType::instruction)); }

QCoro::Task<> SetlistEditorManager::addTextSteps(ItemType type)
{
    if (!m_popups)
        co_return;
    // The manager can be destroyed while the dialog is open. The pointer is then null, and no
    // member may be touched, m_field included.
    QPointer<SetlistEditorManager> self(this);
    const bool section = type == ItemType::section;
    // Chosen before the await: GCC 12 destroys the temporaries of a conditional expression
    // inside a co_await twice.
    const QString title = section ? QStringLiteral("Add Section") : QStringLiteral("Add Note");
    const QString hint = section ? QStringLiteral("Section text") : QStringLiteral("Note text");
    const QString answer = co_await getStringDialog(title, QString(), hint, m_field, *m_popups);
    if (!self || answer != QLatin1String("OK"))
        co_return;
    if (section)
        appendSection(m_field.text);
    else
        appendNote(m_field.text);
}

// ---- arranging ----------------------------------------------------------------------------

void SetlistEditorManager::moveUp(int row) { moveEntry(row, row - 1); }

void SetlistEditorManager::moveDown(int row) { moveEntry(row, row + 1); }

void SetlistEditorManager::moveEntry(int from, int to)
{
    // The model refuses a target outside the list, so moveUp on row 0 (target -1) changes nothing
    // and does not mark the setlist as modified.
    if (m_entries.move(from, to))
        setModified(true);
}

void SetlistEditorManager::remove(int row)
{
    if (m_entries.remove(row))
        setModified(true);
}

// ---- saving and leaving -------------------------------------------------------------------

bool SetlistEditorManager::save()
{
    const Status status = UserSetlistFolder(m_globals.userSetlistsDirectory()).write(m_name, m_entries.entries());
    if (!status) {
        showAlert(QStringLiteral("Could not save the setlist: ") + status.error);
        return false;
    }
    setModified(false);
    return true;
}

void SetlistEditorManager::goBack() { startDetached(goBackSteps()); }

QCoro::Task<> SetlistEditorManager::goBackSteps()
{
    QPointer<SetlistEditorManager> self(this);
    if (m_modified && m_popups) {
        const int answer = co_await getTwoOptionsDialog(QStringLiteral("Unsaved Changes"),
                                                        QStringLiteral("Save the changes to \"") + m_name +
                                                            QStringLiteral("\"?"),
                                                        QStringLiteral("Discard"), QStringLiteral("Save"), *m_popups);
        // `self` has to be tested first, since the lines below use members.
        if (!self || answer == -1)
            co_return; // dismissed: the editor stays
        // Answer 2 is the Save button. If writing fails the editor stays open with its entries;
        // after Discard the screen closes without writing.
        if (answer == 2 && !save())
            co_return;
    }
    Q_EMIT closeRequested();
}

} // namespace tavrine
