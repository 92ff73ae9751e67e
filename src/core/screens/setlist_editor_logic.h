#pragma once

#include "core/library/user_setlists.h"
#include "core/messages/popup_dialogs.h"
#include "core/screens/home_list_model.h"
#include "core/screens/setlist_entry_model.h"

#include <QCoroTask>
#include <QObject>

namespace tavrine {

class GlobalDataManager;
class PopupHost;

// Logic of the setlist editor (SetlistEditorPage.qml): the entries of one of the user's own
// setlists in order, a song search that appends songs, sections and notes, moving and
// removing entries, and saving into the user's setlist folder. Leaving with unsaved changes
// asks first.
class SetlistEditorManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY setlistChanged)
    Q_PROPERTY(QString title READ title NOTIFY setlistChanged)
    Q_PROPERTY(tavrine::SetlistEntryModel* entries READ entries CONSTANT)
    Q_PROPERTY(QString songQuery READ songQuery WRITE setSongQuery NOTIFY songQueryChanged)
    Q_PROPERTY(tavrine::HomeListModel* songResults READ songResults CONSTANT)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY songQueryChanged)
    Q_PROPERTY(bool modified READ modified NOTIFY modifiedChanged)
public:
    SetlistEditorManager(GlobalDataManager& globals, QObject* parent = nullptr);

    // Where the editor's dialogs and banners appear.
    void setPopups(PopupHost* popups) { m_popups = popups; }

    // Reads the setlist `name` into the editor. A new setlist starts empty and counts as
    // unsaved until it is saved. False (with the editor empty) when its file cannot be read.
    Status begin(const QString& name, bool isNew);

    QString name() const { return m_name; }
    QString title() const { return QStringLiteral("Edit Setlist - ") + m_name; }
    SetlistEntryModel* entries() { return &m_entries; }
    QString songQuery() const { return m_query; }
    void setSongQuery(const QString& text);
    HomeListModel* songResults() { return &m_results; }
    int resultCount() const { return int(m_results.list().items.size()); }
    bool modified() const { return m_modified; }

    // Appends the song of the search result `row` and empties the search.
    Q_INVOKABLE void addSong(int row);
    // "Add Section" and "Add Note": ask for the text, then append it.
    Q_INVOKABLE void addSection();
    Q_INVOKABLE void addNote();
    // Each appends an entry; empty texts (after trimming) are not added.
    void appendSection(const QString& text);
    void appendNote(const QString& text);

    Q_INVOKABLE void moveUp(int row);
    Q_INVOKABLE void moveDown(int row);
    // Dragging a row to another place.
    Q_INVOKABLE void moveEntry(int from, int to);
    Q_INVOKABLE void remove(int row);

    // Writes the setlist; a failure shows an alert and keeps the changes.
    Q_INVOKABLE bool save();
    // Back: with unsaved changes asks whether to save; closeRequested follows unless the
    // question was dismissed or the save failed.
    Q_INVOKABLE void goBack();

    // The steps of the dialogs, awaitable for tests.
    QCoro::Task<> goBackSteps();
    QCoro::Task<> addTextSteps(ItemType type);

Q_SIGNALS:
    void setlistChanged();
    void songQueryChanged();
    void modifiedChanged();
    // The editor is done: its screen closes.
    void closeRequested();

private:
    SetlistEntryModel::Row rowFor(const UserSetlistEntry& entry) const;
    void setModified(bool modified);
    void showAlert(const QString& text);

    GlobalDataManager& m_globals;
    PopupHost* m_popups = nullptr;
    QString m_name;
    SetlistEntryModel m_entries;
    QString m_query;
    HomeListModel m_results;
    TextFieldState m_field;
    bool m_modified = false;
};

} // namespace tavrine
