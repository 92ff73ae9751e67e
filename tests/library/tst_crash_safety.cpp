// Kills a real `tavrine-tool sync` at each step of its save (every write, flush, link, rename,
// removal and folder creation it makes) and at random moments, and after every kill starts
// the store's load path and checks a consistent library: either the one before the sync or
// the one after it, whole, every setlist and book entry naming the song of its title, and
// nothing left behind. The kills are injected by strace at the entry of the Nth call of one
// system call, so every run is repeatable and nothing waits on a clock.
//
// TAVRINE_CRASH_RANDOM_KILLS sets the number of random kills (40 by default, so the test
// stays well within a minute; set it to a few hundred for a longer run) and
// TAVRINE_CRASH_SEED their seed (printed by every run, to repeat one).

#include "core/library/memory_database.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrine;

namespace {

// The system calls of a save; each is killed at every one of its calls in a sync.
const QStringList kSaveCalls{QStringLiteral("write"),  QStringLiteral("fsync"),     QStringLiteral("fdatasync"),
                             QStringLiteral("linkat"), QStringLiteral("rename"),    QStringLiteral("renameat"),
                             QStringLiteral("renameat2"), QStringLiteral("unlink"), QStringLiteral("unlinkat"),
                             QStringLiteral("rmdir"),  QStringLiteral("mkdir")};

const QStringList kTitles{QStringLiteral("Song 01"), QStringLiteral("Song 02"), QStringLiteral("Song 03"),
                          QStringLiteral("Song 04"), QStringLiteral("Song 05"), QStringLiteral("Song 06")};

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killAtEachStepOfTheSave_data();
    void killAtEachStepOfTheSave();
    void killAtRandomMoments_data();
    void killAtRandomMoments();
    void cleanupTestCase();

private:
    void writeContent(int version);
    // Runs the sync under strace, killed at the `call`th call of `syscall` when given.
    int runSync(const QString& syscall = {}, int call = 0, const QString& countFile = {});
    void syncAndCheck(const QString& syscall, int call);
    // Which content version the store holds after the load path ran; fails the test otherwise.
    int checkStore();

    QTemporaryDir m_home;
    QString m_strace;
    QString m_content;
    QString m_store;
    int m_version = 1;
    int m_storedVersion = 1;
    QMap<QString, int> m_calls; // calls of each system call in one sync
    int m_kills = 0, m_kept = 0, m_replaced = 0;
};

void TestCrashSafety::writeContent(int version)
{
    // Version 2 adds a song that sorts first, so every song's id moves, and changes every title:
    // store files of two versions mixed would send entries to the wrong songs.
    QDir(m_content).removeRecursively();
    const QString suffix = QStringLiteral(" v%1").arg(version);
    QStringList names = kTitles;
    if (version % 2 == 0)
        names.prepend(QStringLiteral("Aaa"));
    QByteArray setlist;
    for (const QString& name : std::as_const(names)) {
        test::writeFile(m_content + QLatin1Char('/') + name + QStringLiteral(".txt"),
                        "{title: " + (name + suffix).toUtf8() + "}\n{book: Hymns}\n[G]la la\n");
        setlist.prepend(name.toUtf8() + '\n');
    }
    test::writeFile(m_content + QStringLiteral("/Setlists/Gig.txt"), setlist);
}

int TestCrashSafety::runSync(const QString& syscall, int call, const QString& countFile)
{
    QProcess sync;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/run"));
    // A tool built with the address sanitizer cannot look for leaks under strace (its leak
    // check needs ptrace itself); the tool's own test looks for them.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    sync.setProcessEnvironment(environment);
    sync.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-o"), countFile.isEmpty() ? QStringLiteral("/dev/null") : countFile};
    if (!countFile.isEmpty())
        arguments << QStringLiteral("-c");
    if (!syscall.isEmpty())
        arguments << QStringLiteral("-e") << QStringLiteral("inject=%1:signal=KILL:when=%2").arg(syscall).arg(call);
    arguments << QStringLiteral(TAVRINE_TOOL) << QStringLiteral("sync");
    sync.start(m_strace, arguments);
    if (!sync.waitForFinished(30000))
        qFatal("tavrine-tool sync did not finish");
    // strace ends itself with the signal that ended the program: 128 + signal, as a shell says.
    return sync.exitStatus() == QProcess::CrashExit ? 128 + sync.exitCode() : sync.exitCode();
}

void TestCrashSafety::initTestCase()
{
    m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (m_strace.isEmpty())
        QSKIP("strace is not installed (scripts/setup installs it)");
    QDir().mkpath(m_home.path() + QStringLiteral("/run"));
    m_content = m_home.path() + QStringLiteral("/content");
    m_store = m_home.path() + QStringLiteral("/Documents/TavrineData/Database");
    test::writeFile(m_store + QStringLiteral("/sources.json"),
                    R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":")" + m_content.toUtf8() + R"("}])");
    writeContent(m_version);
    const QString counts = m_home.path() + QStringLiteral("/counts.txt");
    QCOMPARE(runSync({}, 0, counts), 0);
    QCOMPARE(checkStore(), m_version);

    // strace -c: "% time, seconds, usecs/call, calls, [errors,] syscall" per line.
    for (const QByteArray& line : test::readFile(counts).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool number = false;
        const int calls = fields.size() >= 5 ? fields.at(3).toInt(&number) : 0;
        if (number && fields.last() != "total")
            m_calls.insert(QString::fromLatin1(fields.last()), calls);
    }
    QVERIFY2(m_calls.value(QStringLiteral("fdatasync")) + m_calls.value(QStringLiteral("fsync")) > 0,
             "the counting run saw no flush: is strace working?");
}

int TestCrashSafety::checkStore()
{
    MemoryDatabaseHelper store(m_store);
    const Status status = store.initDB();
    if (!status.ok())
        qFatal("The library cannot be loaded after a kill: %s", qPrintable(status.error));
    // Only the five files: no staging folder, no temporary file.
    QStringList entries = QDir(m_store).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList expected = test::storeFileNames();
    entries.sort();
    expected.sort();
    if (entries != expected)
        qFatal("Left behind in the store folder: %s", qPrintable(entries.join(QStringLiteral(", "))));

    store.setSource(1);
    QSet<QString> titles;
    for (const SetlistItem& item : store.getAllSongs().items)
        titles.insert(item.title);
    int version = -1;
    for (int candidate : {m_version - 1, m_version}) {
        QSet<QString> wanted;
        for (const QString& title : kTitles)
            wanted.insert(title + QStringLiteral(" v%1").arg(candidate));
        if (candidate % 2 == 0)
            wanted.insert(QStringLiteral("Aaa v%1").arg(candidate));
        if (titles == wanted)
            version = candidate;
    }
    if (version < 0)
        qFatal("The songs are of no one sync: %s", qPrintable(QStringList(titles.values()).join(QStringLiteral(", "))));

    QList<Setlist> lists;
    for (const Setlist& setlist : store.getSetlists())
        lists << store.getSetlist(setlist.id);
    for (const Book& book : store.getBooks())
        lists << store.getBook(book.id);
    if (lists.size() != 2)
        qFatal("Expected one setlist and one book, found %d lists", int(lists.size()));
    for (const Setlist& list : std::as_const(lists)) {
        if (list.items.size() != titles.size())
            qFatal("The list \"%s\" has %d entries for %d songs", qPrintable(list.name), int(list.items.size()), int(titles.size()));
        for (const SetlistItem& item : list.items) {
            const Song song = store.getSong(item.songID);
            if (song.title != item.title)
                qFatal("The entry \"%s\" of \"%s\" leads to the song \"%s\"", qPrintable(item.title), qPrintable(list.name),
                       qPrintable(song.title));
        }
    }
    return version;
}

void TestCrashSafety::syncAndCheck(const QString& syscall, int call)
{
    writeContent(++m_version);
    const int exitCode = runSync(syscall, call);
    const bool killed = exitCode == 128 + 9;
    QVERIFY2(killed || exitCode == 0, qPrintable(QStringLiteral("sync ended with %1").arg(exitCode)));
    const int stored = checkStore();
    if (killed) {
        ++m_kills;
        ++(stored == m_version ? m_replaced : m_kept);
    } else {
        QCOMPARE(stored, m_version);
    }
    // The next sync's "before" is what the store holds now.
    if (stored != m_version) {
        m_version = stored;
        writeContent(m_version);
    }
    m_storedVersion = stored;
}

void TestCrashSafety::killAtEachStepOfTheSave_data()
{
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("call");
    for (const QString& syscall : kSaveCalls) {
        for (int call = 1; call <= m_calls.value(syscall); ++call)
            QTest::addRow("%s %d", qPrintable(syscall), call) << syscall << call;
    }
}

void TestCrashSafety::killAtEachStepOfTheSave()
{
    QFETCH(QString, syscall);
    QFETCH(int, call);
    syncAndCheck(syscall, call);
}

// A random moment: a call drawn from all the calls of one sync, each equally likely.
void TestCrashSafety::killAtRandomMoments_data()
{
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("call");
    const int kills = qEnvironmentVariableIsSet("TAVRINE_CRASH_RANDOM_KILLS") ? qEnvironmentVariableIntValue("TAVRINE_CRASH_RANDOM_KILLS") : 40;
    const quint32 seed = qEnvironmentVariableIsSet("TAVRINE_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("TAVRINE_CRASH_SEED"))
                                                                         : QRandomGenerator::global()->generate();
    qInfo("Random kills: %d, seed %u", kills, seed);
    QRandomGenerator random(seed);
    int total = 0;
    for (int calls : std::as_const(m_calls))
        total += calls;
    for (int i = 0; i < kills && total > 0; ++i) {
        int pick = random.bounded(total);
        for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
            if (pick < it.value()) {
                QTest::addRow("%d: %s %d", i, qPrintable(it.key()), pick + 1) << it.key() << pick + 1;
                break;
            }
            pick -= it.value();
        }
    }
}

void TestCrashSafety::killAtRandomMoments()
{
    QFETCH(QString, syscall);
    QFETCH(int, call);
    syncAndCheck(syscall, call);
}

void TestCrashSafety::cleanupTestCase()
{
    qInfo("Kills survived with a consistent store: %d (old library kept %d, new library in place %d)", m_kills, m_kept,
          m_replaced);
}

TAVRINE_TEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
