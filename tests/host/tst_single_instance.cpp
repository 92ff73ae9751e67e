/*
 * Lets several SingleInstance objects in one process claim the same socket path and checks which
 * role each one gets. Qt Test calls init before each test function and each data row, so m_path
 * starts out unused in a fresh folder. A primary has to stay in scope while later objects claim,
 * because its end frees the path. Its raiseRequested signal arrives through the event loop and is
 * therefore awaited with the QTRY macros, while requests of the wrong form are sent over a plain
 * QLocalSocket.
 */
#include "backends/single_instance.h"
#include "support/test_main.h"

#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavrine;

namespace {

// What a crashed instance leaves behind: a socket file nobody listens on.
bool leaveDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Leaves room for the closing null byte: with a sun_path of 108 bytes, a name of 107 bytes
    // fits and one of 108 is refused.
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        ::close(fd);
        return false;
    }
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind() creates the socket file and close() does not remove it. Without a listen() in
    // between, connecting to it is refused, as after a crash.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartIsPrimary_data();
    void firstStartIsPrimary();
    void secondStartRaisesTheFirst();
    void nextStartAfterTheFirstEnded();
    void strangeRequestsAreDropped_data();
    void strangeRequestsAreDropped();
    void noSocketRunsUnguarded();
    void defaultSocketIsInTheRuntimeFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("tavrine.instance"));
}

void TestSingleInstance::firstStartIsPrimary_data()
{
    QTest::addColumn<QString>("leftBehind");
    QTest::newRow("nothing") << QString();
    QTest::newRow("dead socket of a crashed instance") << QStringLiteral("socket");
    QTest::newRow("plain file") << QStringLiteral("file");
}

void TestSingleInstance::firstStartIsPrimary()
{
    QFETCH(QString, leftBehind);
    // The row "nothing" matches neither branch, so the path stays free.
    if (leftBehind == QLatin1String("socket")) {
        QVERIFY(leaveDeadSocket(m_path));
    } else if (leftBehind == QLatin1String("file")) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left over");
    }
    SingleInstance first(m_path);
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    // The claim is real: a later start finds this one.
    SingleInstance second(m_path);
    QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
}

void TestSingleInstance::secondStartRaisesTheFirst()
{
    SingleInstance first(m_path);
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    for (int start = 1; start <= 2; ++start) {
        // Ends with each round, so the second round is a new start. The count of the first goes
        // on: 1, then 2.
        SingleInstance later(m_path);
        QCOMPARE(later.claim(), SingleInstance::Role::Secondary);
        QSignalSpy laterRaised(&later, &SingleInstance::raiseRequested);
        QTRY_COMPARE(raised.count(), start);
        QCOMPARE(laterRaised.count(), 0);
    }
}

void TestSingleInstance::nextStartAfterTheFirstEnded()
{
    {
        // The inner block destroys the primary before the next claim.
        SingleInstance first(m_path);
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    }
    SingleInstance next(m_path);
    QCOMPARE(next.claim(), SingleInstance::Role::Primary);
}

void TestSingleInstance::strangeRequestsAreDropped_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("other word") << QByteArrayLiteral("quit\n");
    // The stranger neither ends the line nor hangs up, so this row passes only if the instance
    // closes the connection by itself.
    QTest::newRow("raise without line end, then more") << QByteArrayLiteral("raiseraiseraise");
    QTest::newRow("long line") << QByteArray(4096, 'x') + '\n';
    QTest::newRow("raise in capitals") << QByteArrayLiteral("RAISE\n");
}

void TestSingleInstance::strangeRequestsAreDropped()
{
    QFETCH(QByteArray, request);
    SingleInstance first(m_path);
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    QLocalSocket stranger;
    stranger.connectToServer(m_path);
    QVERIFY(stranger.waitForConnected(1000));
    stranger.write(request);
    QVERIFY(stranger.waitForBytesWritten(1000));
    // The instance closes the connection and does not come to the front.
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    // Checked only after the disconnect, when the instance has dealt with the request; before that
    // a count of 0 would prove nothing.
    QCOMPARE(raised.count(), 0);

    // It still answers a real second start.
    SingleInstance later(m_path);
    QCOMPARE(later.claim(), SingleInstance::Role::Secondary);
    QTRY_COMPARE(raised.count(), 1);
}

void TestSingleInstance::noSocketRunsUnguarded()
{
    const QString path = m_dir->filePath(QStringLiteral("missing/folder/tavrine.instance"));
    // Has to come before claim(), which gives the warning. Qt Test fails the function if the
    // message does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot watch for a second start of Tavrine at .*missing/folder")));
    SingleInstance instance(path);
    QCOMPARE(instance.claim(), SingleInstance::Role::Unguarded);
}

void TestSingleInstance::defaultSocketIsInTheRuntimeFolder()
{
    // This changes the environment of the whole process and is not undone; the function is the
    // last one declared, so no other test here runs after it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    QCOMPARE(SingleInstance::defaultSocketPath(), m_dir->filePath(QStringLiteral(TAVRINE_APP_ID ".instance")));
}

TAVRINE_TEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
