#include "core/screens/user_setlists_logic.h"

#include "core/library/user_setlists.h"
#include "core/messages/popup_dialogs.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/setlist_editor_logic.h"
#include "core/state/global_data_manager.h"
#include "core/util/file_io.h"

#include <QDir>
#include <QPointer>

namespace tavrine {

UserSetlistsManager::UserSetlistsManager(GlobalDataManager& globals, HomePageManager& home, LinkConnections& links,
                                         SetlistEditorManager& editor, QObject* parent)
    : QObject(parent), m_globals(globals), m_home(home), m_links(links), m_editor(editor)
{
    connect(&m_globals, &GlobalDataManager::currentListChanged, this, &UserSetlistsManager::currentListChanged);
    refresh();
}

void UserSetlistsManager::refresh() { m_names.setNames(UserSetlistFolder(m_globals.userSetlistsDirectory()).names()); }

void UserSetlistsManager::showAlert(const QString& text)
{
    if (m_popups)
        showSnackAlert(text, *m_popups);
}

// ---- showing ------------------------------------------------------------------------------

void UserSetlistsManager::showAt(int index)
{
    const QStringList& names = m_names.names();
    if (index >= 0 && index < names.size())
        show(names.at(index));
}

void UserSetlistsManager::show(const QString& name)
{
    const Result<QStringList> lines = UserSetlistFolder(m_globals.userSetlistsDirectory()).read(name);
    if (!lines) {
        showAlert(QStringLiteral("Failed to load Setlist: ") + name);
        return;
    }
    // Song ids change with every sync: the songs are looked up each time the list is shown.
    Setlist list = userSetlistRecord(name, readUserSetlist(lines.value(), *m_globals.store()), *m_globals.store());
    m_showing = name;
    m_home.loadList([this, &list] { m_globals.loadList(std::move(list)); });
    m_showing.clear();
}

// Any other list that becomes the current one (all songs, a setlist of a source, a book)
// ends the title bar's actions on the user's setlist.
void UserSetlistsManager::currentListChanged() { setShownName(m_showing); }

void UserSetlistsManager::setShownName(const QString& name)
{
    if (m_shownName == name)
        return;
    m_shownName = name;
    Q_EMIT shownChanged();
}

// ---- new and edit -------------------------------------------------------------------------

void UserSetlistsManager::newSetlist() { startDetached(newSetlistSteps()); }

QCoro::Task<> UserSetlistsManager::newSetlistSteps()
{
    QPointer<UserSetlistsManager> self(this);
    const QString name = co_await askNewName();
    if (!self || name.isEmpty())
        co_return;
    co_await runEditor(name, true);
}

QCoro::Task<QString> UserSetlistsManager::askNewName()
{
    if (!m_popups)
        co_return QString();
    QPointer<UserSetlistsManager> self(this);
    QString entry;
    QString error;
    for (;;) {
        const QString answer = co_await getStringDialog(QStringLiteral("New Setlist"), entry,
                                                        QStringLiteral("Setlist name"), m_field, *m_popups, error);
        if (!self || answer != QLatin1String("OK"))
            co_return QString();
        entry = m_field.text;
        const QString name = entry.trimmed();
        // The name may be neither a setlist of the drawer nor the list of all songs, which
        // the home screen and its back key tell apart by name.
        QStringList taken = m_globals.getSetlistNames() + UserSetlistFolder(m_globals.userSetlistsDirectory()).names();
        taken << QStringLiteral("All Songs");
        const SetlistNameProblem problem = checkSetlistName(name, taken);
        if (problem == SetlistNameProblem::none)
            co_return name;
        error = setlistNameMessage(problem);
    }
}

void UserSetlistsManager::editShown()
{
    if (shown())
        startDetached(editSteps(m_shownName));
}

QCoro::Task<> UserSetlistsManager::editSteps(QString name) { co_await runEditor(std::move(name), false); }

QCoro::Task<> UserSetlistsManager::runEditor(QString name, bool isNew)
{
    if (!m_openEditor)
        co_return;
    QPointer<UserSetlistsManager> self(this);
    // An unreadable file is not opened: saving the editor's empty list would replace it.
    if (const Status status = m_editor.begin(name, isNew); !status) {
        showAlert(QStringLiteral("Could not read the setlist: ") + status.error);
        co_return;
    }
    // While the editor is shown it holds the links, so that a program change or a song
    // change does not open the song page from the home screen behind it.
    std::unique_ptr<LinkLease> linksWhileEditing = m_links.lease();
    co_await m_openEditor();
    if (!self)
        co_return;
    linksWhileEditing.reset();
    refresh();
    if (UserSetlistFolder(m_globals.userSetlistsDirectory()).exists(name))
        show(name);
}

// ---- delete -------------------------------------------------------------------------------

void UserSetlistsManager::deleteShown()
{
    if (shown())
        startDetached(deleteSteps(m_shownName));
}

QCoro::Task<> UserSetlistsManager::deleteSteps(QString name)
{
    if (!m_popups)
        co_return;
    QPointer<UserSetlistsManager> self(this);
    const int answer = co_await getTwoOptionsDialog(QStringLiteral("Delete Setlist"),
                                                    QStringLiteral("Really delete setlist '") + name + QStringLiteral("'?"),
                                                    QStringLiteral("Cancel"), QStringLiteral("OK"), *m_popups);
    if (!self || answer != 2)
        co_return;
    if (const Status status = UserSetlistFolder(m_globals.userSetlistsDirectory()).remove(name); !status) {
        showAlert(status.error);
        co_return;
    }
    refresh();
    if (m_shownName == name)
        m_home.loadAllSongs();
}

// ---- copy to the content folder ----------------------------------------------------------

void UserSetlistsManager::copyShownToSongFiles()
{
    if (shown())
        startDetached(copySteps(m_shownName));
}

QCoro::Task<> UserSetlistsManager::copySteps(QString name)
{
    if (!m_popups)
        co_return;
    QPointer<UserSetlistsManager> self(this);
    const QString sourceFolder = m_globals.library().sourceFolder;
    // A content folder that is not there is never made here: only the sources screen does that.
    if (sourceFolder.isEmpty() || !QDir(sourceFolder).exists()) {
        showAlert(QStringLiteral("No song files folder to copy to"));
        co_return;
    }
    const Result<FileContent> content = readWholeFile(UserSetlistFolder(m_globals.userSetlistsDirectory()).pathOf(name));
    if (!content || !content->exists) {
        showAlert(QStringLiteral("Failed to load Setlist: ") + name);
        co_return;
    }
    const QString setlistFolder = sourceFolder + QStringLiteral("/Setlists");
    QString target = existingSetlistFile(setlistFolder, name);
    if (target.isEmpty()) {
        target = setlistFolder + QLatin1Char('/') + name + QStringLiteral(".txt");
    } else {
        const int answer = co_await getTwoOptionsDialog(
            QStringLiteral("Copy to Song Files"),
            QStringLiteral("The song files already have a setlist '") + name + QStringLiteral("'. Replace it?"),
            QStringLiteral("Cancel"), QStringLiteral("Replace"), *m_popups);
        if (!self || answer != 2)
            co_return;
    }
    if (const Status status = writeFileAtomically(target, content->bytes); !status) {
        showAlert(status.error);
        co_return;
    }
    showSnackInform(QStringLiteral("Copied to Song Files: ") + target, *m_popups);
}

} // namespace tavrine
