/*
 * Builds each report as a coroutine that awaits the writer after every line, so lines keep their
 * order and a slow writer holds the report back. The profile, files and song reports are put
 * together here from data of the GlobalDataManager, while the link operations hand the writer on
 * to one of three test objects and finish when that object does. The file report shares one rule
 * between sorting and printing: plain files form one group, folders and links the other. The
 * settings are fetched anew by each call that needs them, so nothing of a profile is kept between
 * calls.
 */
#include "core/screens/diagnostics_page_logic.h"

#include "core/state/global_data_manager.h"

#include <QDirIterator>
#include <algorithm>

namespace tavrine {

namespace {

// The two parts of an entry's place in the Files report.
std::pair<QString, QString> pathKey(const QFileInfo& entry)
{
    // QFileInfo looks through links, so a link to a file also answers isFile() with true; the
    // second test puts it with the folders. The file /h/a/x.txt gives ("/h/a", "x.txt").
    if (entry.isFile() && !entry.isSymLink())
        return {entry.path(), entry.fileName()};
    // The folder /h/a gives ("/h/a", ""). The empty second part sorts before any file name, so a
    // folder comes right before its own files.
    return {entry.filePath(), QString()};
}

} // namespace

// The object keeps a reference to globals, which must therefore outlive it.
DiagnosticsPageManager::DiagnosticsPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                                               TLConnectHelper& connect, Clock& clock)
    : m_globals(globals), m_midiTest(midi, clock), m_cantabileTest(cantabile, clock), m_connectTest(connect, clock)
{
}

QCoro::Task<> DiagnosticsPageManager::doProfileDiagnostics(StatusWriter writer)
{
    // A copy, so the link lines at the end describe the same profile as the name line even if the
    // settings change while a writer call is suspended. The library is read live instead.
    const Settings profile = m_globals.profiles().settings;
    co_await writer(QStringLiteral("Profile name: ") + profile.profileName + QStringLiteral("\n"));
    // A negative source id or an empty name both count as no source.
    const QString source = m_globals.library().sourceId < 0 || m_globals.library().sourceName.isEmpty() ? QStringLiteral("- none -")
                                                                                      : m_globals.library().sourceName;
    co_await writer(QStringLiteral("Connected Source: ") + source + QStringLiteral("\n"));
    co_await writer(QString::number(m_globals.library().allSongs.items.size()) + QStringLiteral(" Songs"));

    // The names are held in a local list, so the printed count and the bullets below it agree even
    // when the library changes between two lines.
    const QStringList setlists = m_globals.getSetlistNames();
    co_await writer(QStringLiteral("\n") + QString::number(setlists.size()) + QStringLiteral(" Setlists"));
    for (const QString& name : setlists)
        co_await writer(kDiagnosticsBullet + name);
    const QStringList books = m_globals.getBookNames();
    co_await writer(QStringLiteral("\n") + QString::number(books.size()) + QStringLiteral(" Books"));
    for (const QString& name : books)
        co_await writer(kDiagnosticsBullet + name);

    // This and the two blocks below report what the profile switches on; no link is asked whether
    // it is really open. A link that is off leaves one line without details.
    if (profile.midi) {
        co_await writer(QStringLiteral("\nMIDI connection active"));
        co_await writer(QStringLiteral(" • MIDI device: ") + profile.midiInPort);
    } else {
        co_await writer(QStringLiteral("\nNo MIDI connection"));
    }
    if (profile.cantabileNetwork) {
        co_await writer(QStringLiteral("Cantabile Connection active"));
        co_await writer(QStringLiteral(" • Cantabile host address: ") + profile.cantabileHost);
    } else {
        co_await writer(QStringLiteral("Cantabile Connection not active"));
    }
    if (profile.tavrineConnect) {
        co_await writer(QStringLiteral("TL Connect active"));
        co_await writer(QStringLiteral(" • Connect role: ") + profile.connectRole);
        co_await writer(QStringLiteral(" • Master name: ") + profile.connectServerName);
        co_await writer(QStringLiteral(" • Server Port: ") + QString::number(profile.connectServerPort));
    } else {
        co_await writer(QStringLiteral("TL Connect not active"));
    }
}

QCoro::Task<> DiagnosticsPageManager::doFilesDiagnostics(StatusWriter writer)
{
    const QString home = m_globals.getHomeDirectory();
    co_await writer(QStringLiteral("Tavrine application documents directory:"));
    co_await writer(home + QStringLiteral("\n"));

    // Links are listed as what they are and never followed, so a link to a large folder (or
    // back up the tree) cannot run the report away.
    QList<QFileInfo> entries;
    // Hidden and System bring in dot files and, on Unix, links whose target is gone. The walk and
    // the sort have no suspension point, so every entry is in memory before the first one is
    // written.
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.fileInfo();
    }
    // QDirIterator promises no order. After sorting, the files directly in home come first,
    // because home is a prefix of every other path, and so they stand under the home line already
    // written.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return comparePaths(a, b) < 0; });

    // The extra 1 is the slash after home: with home "/data/tl" (8 characters) the prefix is 9,
    // and "/data/tl/songs" prints as "songs". This relies on home having no trailing slash.
    const qsizetype prefix = home.size() + 1;
    for (const QFileInfo& entry : std::as_const(entries)) {
        // This must stay the same test as in pathKey, or files would no longer follow the heading
        // of their folder. Only the bare name is printed because that heading gives the path.
        if (entry.isFile() && !entry.isSymLink()) {
            const QDateTime modified = entry.lastModified();
            // One unreadable time ends the whole report after the error line; the entries sorted
            // behind it are not listed.
            if (!modified.isValid()) {
                co_await writer(QStringLiteral("Error: cannot read the modification time of ") + entry.filePath());
                co_return;
            }
            co_await writer(kDiagnosticsBullet + entry.fileName() + QStringLiteral(" (") + formatDateTime(modified)
                            + QStringLiteral(")"));
        } else {
            co_await writer(QStringLiteral("\n") + entry.filePath().mid(prefix));
        }
    }
}

// The second part decides only when the first parts are equal. Case counts, so "Zoo" sorts before
// "alpha", and two names that differ only in case never compare as equal.
int DiagnosticsPageManager::comparePaths(const QFileInfo& a, const QFileInfo& b)
{
    const auto [aFirst, aSecond] = pathKey(a);
    const auto [bFirst, bSecond] = pathKey(b);
    if (const int first = aFirst.compare(bFirst, Qt::CaseSensitive); first != 0)
        return first;
    return aSecond.compare(bSecond, Qt::CaseSensitive);
}

// The text is put together by hand, so it does not depend on the system's language. The caller has
// to rule out an invalid time first.
QString DiagnosticsPageManager::formatDateTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // Pads to width 2 with zeros in base 10: 9 becomes "09", 12 stays "12".
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
           + twoDigits(date.day()) + QStringLiteral(", ") + twoDigits(clock.hour()) + QLatin1Char(':')
           + twoDigits(clock.minute());
}

QCoro::Task<> DiagnosticsPageManager::checkMidiConfig(StatusWriter writer)
{
    co_await m_midiTest.checkMidiConfig(m_globals.profiles().settings, std::move(writer));
}

// The test object's result is passed back unchanged.
QCoro::Task<bool> DiagnosticsPageManager::midiListen(StatusWriter writer)
{
    co_return co_await m_midiTest.midiListen(m_globals.profiles().settings, std::move(writer));
}

QCoro::Task<> DiagnosticsPageManager::midiStopListen(StatusWriter writer)
{
    co_await m_midiTest.midiStopListen(std::move(writer));
}

// Both headings appear even with a count of 0, and a song that lacks both kinds of information is
// listed twice. The second list is fetched only after the first is written.
QCoro::Task<> DiagnosticsPageManager::midiCheckSongs(StatusWriter writer)
{
    const QStringList noSend = m_globals.getSongsNoMidiSend();
    co_await writer(QStringLiteral("\n") + QString::number(noSend.size())
                    + QStringLiteral(" songs without MidiSend.txt information"));
    for (const QString& title : noSend)
        co_await writer(kDiagnosticsBullet + title);
    const QStringList noReceive = m_globals.getSongsNoMidiReceive();
    co_await writer(QStringLiteral("\n") + QString::number(noReceive.size())
                    + QStringLiteral(" songs without MidiReceive.txt information"));
    for (const QString& title : noReceive)
        co_await writer(kDiagnosticsBullet + title);
}

QCoro::Task<> DiagnosticsPageManager::cantabilePrintConfiguration(StatusWriter writer)
{
    co_await m_cantabileTest.cantabilePrintConfiguration(m_globals.profiles().settings, std::move(writer));
}

QCoro::Task<bool> DiagnosticsPageManager::cantabileConnect(StatusWriter writer)
{
    co_return co_await m_cantabileTest.cantabileConnect(m_globals.profiles().settings, std::move(writer));
}

QCoro::Task<> DiagnosticsPageManager::cantabileDisconnect(StatusWriter writer)
{
    co_await m_cantabileTest.cantabileDisconnect(std::move(writer));
}

QCoro::Task<> DiagnosticsPageManager::tlListConfiguration(StatusWriter writer)
{
    co_await m_connectTest.tlListConfiguration(m_globals.profiles().settings, std::move(writer));
}

QCoro::Task<bool> DiagnosticsPageManager::tlcConnect(StatusWriter writer)
{
    co_return co_await m_connectTest.tlcConnect(m_globals.profiles().settings, std::move(writer));
}

// Unlike the other two stop calls, this one passes the settings, as they are at the time of
// disconnecting and not as they were when the connection was made.
QCoro::Task<> DiagnosticsPageManager::tlcDisconnect(StatusWriter writer)
{
    co_await m_connectTest.tlcDisconnect(m_globals.profiles().settings, std::move(writer));
}

} // namespace tavrine
