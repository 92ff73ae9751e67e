/*
 * Lets the user add, re-target, delete and choose content sources through dialogs that run as
 * coroutines. The add, edit and remove actions each start their steps detached; these ask, check
 * the input, change the library through m_globals and call updateSources, whose rowsChanged makes
 * the view read rows() again. Failures appear as banners. The chosen source lives in the settings
 * cache as an id, with -1 or a missing key meaning none. The text dialogs share m_field, and a
 * QPointer tells after a dialog whether the manager still exists.
 */
#include "core/screens/sources_page_logic.h"

#include "core/library/compare_special.h"
#include "core/library/records.h"
#include "core/messages/popup_host.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace tavrine {

namespace {

const QString kSourceKey = QStringLiteral("source");
const QString kNoFolder = QStringLiteral("This folder does not exist or cannot be read");

// An empty text passes, so both callers test for emptiness themselves. NUL is refused whatever
// `forbidden` lists.
bool hasNone(const QString& text, QLatin1String forbidden)
{
    for (const QChar c : text) {
        if (c == QChar(0) || forbidden.contains(c))
            return false;
    }
    return true;
}

} // namespace

bool isReadableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // A relative path is refused because what it names depends on the process's working directory.
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir() || !info.isReadable())
        return false;
    QDir dir(folder);
    return dir.exists() && dir.isReadable();
}

SourcePageManager::SourcePageManager(GlobalDataManager& globals, QObject* parent) : QObject(parent), m_globals(globals) {}

QList<Source> SourcePageManager::getAllSources() const { return m_globals.library().sources; }

QString SourcePageManager::getCurrentProfile() const { return m_globals.profiles().currentProfileName; }

// Returns -1 for "no source", so a cache without the key reads the same as one that toggleSource
// or deleteSource has reset.
qint64 SourcePageManager::cacheSource() const
{
    return m_globals.profiles().settingsCache.containsKey(kSourceKey) ? m_globals.profiles().settingsCache.getInt(kSourceKey) : -1;
}

// The cache holds an id while the screen works with names, so the name is translated first. A name
// the library does not know is inactive whatever the cache holds.
bool SourcePageManager::isActiveSource(const QString& name) const
{
    return m_globals.sourceExists(name) && m_globals.getSourceID(name) == cacheSource();
}

void SourcePageManager::toggleSource(const QString& name)
{
    if (!m_globals.sourceExists(name))
        return;
    const qint64 id = m_globals.getSourceID(name);
    // With 4 in the cache, toggling source 4 writes -1 and toggling source 7 writes 7, so at most
    // one source is chosen at a time.
    m_globals.profiles().settingsCache.setInt(kSourceKey, id == cacheSource() ? -1 : id);
    Q_EMIT rowsChanged();
}

QString SourcePageManager::createSource(const QString& name, QString folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Must be read before the creation, after which the list may already hold the new source.
    const bool first = m_globals.library().sources.isEmpty();
    const Result<qint64> created = m_globals.createSource(Source{-1, name, name, folder});
    if (!created)
        return created.error();
    if (first)
        m_globals.profiles().settingsCache.setInt(kSourceKey, created.value());
    return {};
}

QString SourcePageManager::changeTarget(qint64 id, const QString& folder)
{
    const Status status = m_globals.reTargetSource(id, folder);
    // Done after a failure too, so that the list in memory follows the database either way.
    m_globals.getSourcesFromDB();
    return status.error;
}

QString SourcePageManager::deleteSource(const QString& name)
{
    // Has to come before the deletion: isActiveSource looks the name up, so afterwards it would
    // answer false and the cache would keep the id of a deleted source.
    if (isActiveSource(name))
        m_globals.profiles().settingsCache.setInt(kSourceKey, -1);
    return m_globals.deleteSource(name).error;
}

void SourcePageManager::updateSources()
{
    m_globals.getSourcesFromDB();
    Q_EMIT rowsChanged();
}

bool SourcePageManager::validSourceName(const QString& name)
{
    return !name.isEmpty() && hasNone(name, QLatin1String("\"*/:<>?|")) && !name.endsWith(QLatin1Char('.'));
}

// Tests the characters and the end only; whether the folder exists is left to isReadableFolder.
// Unlike in a source name, "/" and ":" are allowed, so "C:/a" passes here but fails in
// validSourceName.
int SourcePageManager::validateDirectory(const QString& text)
{
    const bool valid = !text.isEmpty() && hasNone(text, QLatin1String("\"*<>?|")) && !text.endsWith(QLatin1Char('.'));
    return valid ? 0 : -1;
}

QVariantList SourcePageManager::rows() const
{
    // Sorts a copy, which leaves the library's own order alone. The stable sort keeps that order
    // between names that compare equal.
    QList<Source> sorted = m_globals.library().sources;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Source& a, const Source& b) { return compareSpecial(a.name, b.name) < 0; });
    QVariantList rows;
    for (const Source& source : std::as_const(sorted)) {
        rows.append(QVariantMap{{QStringLiteral("id"), source.id},
                                {QStringLiteral("name"), source.name},
                                {QStringLiteral("folder"), source.dropboxFolder},
                                {QStringLiteral("active"), isActiveSource(source.name)}});
    }
    return rows;
}

void SourcePageManager::open()
{
    m_field.text.clear();
    updateSources();
}

// Without a popup host the text is dropped.
void SourcePageManager::showAlert(const QString& text)
{
    if (m_popups)
        showSnackAlert(text, *m_popups);
}

// The steps can go on after these calls have returned. That is why the coroutines take the name by
// value: a reference could be left pointing at a destroyed string.
void SourcePageManager::addSource() { startDetached(addSourceSteps()); }
void SourcePageManager::editSource(const QString& name) { startDetached(editSourceSteps(name)); }
void SourcePageManager::removeSource(const QString& name) { startDetached(removeSourceSteps(name)); }

QCoro::Task<> SourcePageManager::addSourceSteps()
{
    if (!m_popups)
        co_return;
    QPointer<SourcePageManager> self(this);
    PopupHost& popups = *m_popups;

    QString name;
    QString error;
    QString entry;
    for (;;) {
        const QString answer = co_await getStringDialog(QStringLiteral("Enter New Source Name"), entry,
                                                        QStringLiteral("Enter name here"), m_field, popups, error);
        // The manager may be destroyed while the dialog is open, so `self` is tested before
        // m_field or another member is touched.
        if (!self || answer == QLatin1String("Cancel"))
            co_return;
        // The text goes back into the next round's dialog as it was typed, while the trimmed form
        // is what gets checked and stored: " Band " becomes "Band".
        entry = m_field.text;
        name = entry.trimmed();
        if (!validSourceName(name))
            error = QStringLiteral("Please only use valid source name characters");
        else if (m_globals.sourceExists(name))
            error = QStringLiteral("Please use a source name that doesn't already exist");
        else
            break;
    }

    // Both dialogs use the same field, so the name is cleared before the folder is asked for.
    // `error` and `entry` start again for the same reason.
    m_field.text.clear();
    QString folder;
    error.clear();
    entry.clear();
    for (;;) {
        const QString answer = co_await getDirectoryDialog(QStringLiteral("Set local Tavrine Folder"), entry, m_field,
                                                           popups, error);
        if (!self || answer == QLatin1String("Cancel"))
            co_return;
        entry = m_field.text;
        folder = entry;
        // The characters are tested before the disk, so each refusal has its own message. Nothing
        // is stored until this loop ends, so cancelling either dialog leaves the library
        // unchanged.
        if (validateDirectory(folder) != 0)
            error = QStringLiteral("Please only use valid directory path characters");
        else if (!isReadableFolder(folder))
            error = kNoFolder;
        else
            break;
    }

    const QString problem = createSource(name, folder);
    updateSources();
    if (!problem.isEmpty()) {
        showAlert(problem);
        co_return;
    }
    co_await offerSync(name);
}

QCoro::Task<> SourcePageManager::editSourceSteps(QString name)
{
    if (!m_popups || !m_globals.sourceExists(name))
        co_return;
    QPointer<SourcePageManager> self(this);
    // Taken before the dialog opens, so the change goes to the source the user picked. `current`
    // stays empty when no source in the list has this id.
    const qint64 id = m_globals.getSourceID(name);
    QString current;
    for (const Source& source : std::as_const(m_globals.library().sources)) {
        if (source.id == id)
            current = source.dropboxFolder;
    }
    const QString answer =
        co_await getDirectoryDialog(QStringLiteral("Change local Tavrine Folder"), current, m_field, *m_popups);
    if (!self || answer == QLatin1String("Cancel"))
        co_return;
    const QString folder = m_field.text;
    // Unlike in addSourceSteps, a bad entry ends the edit with a banner instead of asking again.
    if (validateDirectory(folder) != 0) {
        showAlert(QStringLiteral("invalid target folder - not changed"));
        co_return;
    }
    if (!isReadableFolder(folder)) {
        showAlert(kNoFolder + QStringLiteral(" - not changed"));
        co_return;
    }
    const QString problem = changeTarget(id, folder);
    updateSources();
    if (!problem.isEmpty()) {
        showAlert(problem);
        co_return;
    }
    co_await offerSync(name);
}

QCoro::Task<> SourcePageManager::offerSync(QString name)
{
    if (!m_popups || !m_openSync)
        co_return;
    QPointer<SourcePageManager> self(this);
    const int answer = co_await getTwoOptionsDialog(
        QStringLiteral("Sync now?"),
        QStringLiteral("The songs of source '") + name + QStringLiteral("' are read from its folder by a sync."),
        QStringLiteral("Sync"), QStringLiteral("Later"), *m_popups);
    // The answer counts the buttons from 1: "Sync" is the first here, while "OK" is the second in
    // removeSourceSteps, which therefore tests for 2.
    if (!self || answer != 1)
        co_return;
    co_await m_openSync();
    // The wait lasts as long as the sync screen is open, hence a second test of `self`.
    if (self)
        updateSources();
}

QCoro::Task<> SourcePageManager::removeSourceSteps(QString name)
{
    if (!m_popups)
        co_return;
    QPointer<SourcePageManager> self(this);
    const int answer = co_await getTwoOptionsDialog(QString(), QStringLiteral("Really delete source '") + name + QStringLiteral("'?"),
                                                    QStringLiteral("Cancel"), QStringLiteral("OK"), *m_popups);
    if (!self || answer != 2)
        co_return;
    const QString problem = deleteSource(name);
    if (!problem.isEmpty())
        showAlert(problem);
    // Runs after a failure as well, since deleteSource may already have cleared the choice and the
    // "active" marks must follow.
    updateSources();
}

} // namespace tavrine
