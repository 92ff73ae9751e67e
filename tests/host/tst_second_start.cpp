// Starts the real program twice, headless, on a throw-away home folder: the second start must
// end at once with status 0 and have the first bring its window to the front.
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestSecondStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartRaisesTheRunningWindow();
};

namespace {

QProcessEnvironment isolatedEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Left set, these would win over HOME and lead the program to the caller's own folders instead
    // of the temporary one.
    for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    // Both processes get the same runtime folder, which is how the second can find the socket of
    // the first.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    return environment;
}

} // namespace

void TestSecondStart::secondStartRaisesTheRunningWindow()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("run")));
    // The XDG rules want a runtime folder that only its owner can enter, mode 0700.
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString socket = home.filePath(QStringLiteral("run/" TAVRINE_APP_ID ".instance"));

    QProcess first;
    first.setProcessEnvironment(isolatedEnvironment(home));
    first.setProcessChannelMode(QProcess::SeparateChannels);
    first.start(QStringLiteral(TAVRINE_PROGRAM), {});
    QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
    // A failed check returns from the function at once, so the guard ends the first process on
    // each way out. It is declared after home and first and therefore runs before both are
    // destroyed.
    auto stopFirst = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    // The first start claims the socket before it opens its window.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || first.state() != QProcess::Running, 30000);
    // The wait above also ends when the program has died; this tells the two cases apart and shows
    // its error output.
    QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());

    QProcess second;
    second.setProcessEnvironment(isolatedEnvironment(home));
    second.start(QStringLiteral(TAVRINE_PROGRAM), {});
    QVERIFY(second.waitForFinished(30000));
    // The exit code means something only after a normal exit, hence this order.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // Each read empties the buffer and the message can arrive in pieces, so they are collected
    // here across the retries.
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += first.readAllStandardError()).contains(
                                 "Tavrine was started again: its window was brought to the front"),
                             30000);
    QCOMPARE(first.state(), QProcess::Running);
}

TAVRINE_TEST_GUILESS_MAIN(TestSecondStart)
#include "tst_second_start.moc"
