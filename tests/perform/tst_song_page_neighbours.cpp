// The songs beside the entry on show, prepared ahead: which are made, moving onto them, and
// what drops them.
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/song/song_tiles.h"
#include "core/song/translator.h"
#include "core/state/global_data_manager.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_midi_devices.h"
#include "support/manual_clock.h"
#include "support/song_page_fixture.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QCoroTask>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;
using namespace std::chrono_literals;

class TestSongPageNeighbours : public SongPageFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpPage(); }
    void cleanup() { tearDownPage(); }
    void preparesTheSongsBesideTheEntry_data();
    void preparesTheSongsBesideTheEntry();
    void movesOntoPreparedNeighbours_data();
    void movesOntoPreparedNeighbours();
    void changedConditionsDropNeighbours_data();
    void changedConditionsDropNeighbours();
};

void TestSongPageNeighbours::preparesTheSongsBesideTheEntry_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("prepared");
    QTest::newRow("middle") << QStringList{"Timed", "Plain", "Tempo"} << qint64(1) << 2;
    QTest::newRow("first") << QStringList{"Timed", "Plain", "Tempo"} << qint64(0) << 1;
    QTest::newRow("last") << QStringList{"Timed", "Plain", "Tempo"} << qint64(2) << 1;
    QTest::newRow("section beside") << QStringList{"Break", "Plain", "Tempo"} << qint64(1) << 1;
    QTest::newRow("on a section") << QStringList{"Timed", "Break", "Tempo"} << qint64(1) << 2;
    QTest::newRow("alone") << QStringList{"Timed"} << qint64(0) << 0;
    QTest::newRow("index outside the list") << QStringList{"Timed", "Plain"} << qint64(5) << 0;
}

void TestSongPageNeighbours::preparesTheSongsBesideTheEntry()
{
    QFETCH(QStringList, list);
    QFETCH(qint64, index);
    QFETCH(int, prepared);

    QList<SetlistItem> items;
    for (const QString& title : list)
        items << entry(title);
    if (index >= list.size()) {
        // Nothing is loaded, so nothing finishes loading either.
        Setlist setlist;
        setlist.items = items;
        m_globals->library().currentList = setlist;
        m_engine->setQueue({setlist, index, false});
        m_engine->initSongPage();
        m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    } else {
        open(items, index);
    }
    const int translations = m_engine->translationsRun();
    QVERIFY(neighboursPrepared(prepared));
    // One translation per prepared neighbour, and none of the song on screen again.
    QCOMPARE(m_engine->translationsRun() - translations, prepared);
}

void TestSongPageNeighbours::movesOntoPreparedNeighbours_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("translations");
    // The list is Timed, Plain, Tempo, Break, Stop; the page opens on Plain.
    QTest::newRow("next") << "next" << "Tempo" << 0;
    QTest::newRow("previous") << "previous" << "Timed" << 0;
    // The song left behind is kept as the neighbour it now is; the song the page opened
    // on was made before the view told its size, and is made again.
    QTest::newRow("next, previous") << "next previous" << "Plain" << 1;
    QTest::newRow("next, previous, next") << "next previous next" << "Tempo" << 1;
    QTest::newRow("previous, next, previous") << "previous next previous" << "Timed" << 1;
    QTest::newRow("next, next onto a section") << "next next" << "Break" << 0;
    // Moves faster than neighbours are made: Tempo was dropped as no neighbour of Timed,
    // and there was no time to make it again.
    QTest::newRow("previous, next, next") << "previous next next" << "Tempo" << 2;
    QTest::newRow("jump beside") << "go2" << "Tempo" << 0;
    QTest::newRow("far jump") << "go4" << "Stop" << 1;
}

void TestSongPageNeighbours::movesOntoPreparedNeighbours()
{
    QFETCH(QString, moves);
    QFETCH(QString, title);
    QFETCH(int, translations);

    open({entry(QStringLiteral("Timed")), entry(QStringLiteral("Plain")), entry(QStringLiteral("Tempo")),
          entry(QStringLiteral("Break")), entry(QStringLiteral("Stop"))},
         1);
    QVERIFY(neighboursPrepared(2));
    const int before = m_engine->translationsRun();
    QSignalSpy finished(m_engine, &SongPageManager::songLoadFinished);
    const QStringList steps = moves.split(QLatin1Char(' '));
    for (const QString& step : steps) {
        const int translated = m_engine->translationsRun();
        QCoro::Task<> move = step.startsWith(QLatin1String("go")) ? m_engine->goToSong(step.mid(2).toLongLong())
                                                                  : m_engine->doAction(*actionNamed(step));
        // No time passes in between: a prepared model is swapped in before the call returns;
        // any other is made on the worker, and only the wait for it lets the clock run.
        if (!move.isReady()) {
            QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));
            QCOMPARE(m_engine->translationsRun(), translated + 1);
        }
    }
    QCOMPARE(m_engine->translationsRun() - before, translations);
    QCOMPARE(finished.count(), steps.size());
    QCOMPARE(m_engine->song().title, title);
    QCOMPARE(m_engine->titleText(), title + QStringLiteral(" - Ready"));
    QCOMPARE(m_engine->status(), ScrollStatus::ready);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QVERIFY(m_engine->songReady());
    if (!m_engine->song().isNonSong) {
        // The model on screen is the one a translation now would make.
        const PrompterSong expected = coldModel(songItem(title));
        QCOMPARE(m_engine->song().lines.size(), expected.lines.size());
        QCOMPARE(m_engine->song().height, expected.height);
        QCOMPARE(m_engine->song().scrolls.size(), expected.scrolls.size());
        QCOMPARE(picture(m_engine->song().lines), picture(expected.lines));
    }
}

void TestSongPageNeighbours::changedConditionsDropNeighbours_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("translations");
    QTest::newRow("nothing") << "nothing" << 0;
    // `next` clears the page overrides: the neighbour was made without them, as it is shown.
    QTest::newRow("overrides") << "overrides" << 0;
    QTest::newRow("theme") << "theme" << 1;
    QTest::newRow("profile") << "profile" << 1;
    QTest::newRow("view size") << "view size" << 1;
    QTest::newRow("pixel ratio") << "pixel ratio" << 1;
    QTest::newRow("file") << "file" << 1;
    QTest::newRow("unreadable file") << "unreadable file" << 1;
}

void TestSongPageNeighbours::changedConditionsDropNeighbours()
{
    QFETCH(QString, change);
    QFETCH(int, translations);

    const QList<SetlistItem> items{songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Tempo"))};
    open(items);
    QVERIFY(neighboursPrepared(1));
    // The fixture names each file after its song.
    const QString nextFile = m_globals->library().sourceFolder + QStringLiteral("/Tempo.txt");
    if (change == QLatin1String("overrides")) {
        m_engine->setOverrides(3, 2);
    } else if (change == QLatin1String("theme")) {
        m_globals->windowState().darkMode = !m_globals->windowState().darkMode;
    } else if (change == QLatin1String("profile")) {
        m_globals->profiles().settings.textSize += 10;
        m_engine->setQueue({m_globals->library().currentList, 0, false});
        m_engine->initSongPage();
        QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
    } else if (change == QLatin1String("view size")) {
        m_engine->setViewSize(QSizeF(kViewWidth / 2, kPageViewHeight * 2));
    } else if (change == QLatin1String("pixel ratio")) {
        m_engine->setPixelRatio(2);
    } else if (change == QLatin1String("file")) {
        QFile file(nextFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(songFile(QStringLiteral("Tempo"), QStringLiteral("{tempo: 90}\n"), QStringLiteral("[G]Added\n")));
    } else if (change == QLatin1String("unreadable file")) {
        QVERIFY(QFile::remove(nextFile));
    }
    const int before = m_engine->translationsRun();
    QCoro::Task<> move = m_engine->doAction(ActionTypes::next);
    // A kept model is swapped in at once; a dropped one is made again on the worker.
    if (translations == 0)
        QVERIFY(move.isReady());
    QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));
    QCOMPARE(m_engine->translationsRun() - before, translations);
    QCOMPARE(m_engine->entryIndex(), 1);
    const PrompterSong expected = coldModel(items.at(1));
    QCOMPARE(m_engine->song().lines.size(), expected.lines.size());
    QCOMPARE(m_engine->song().height, expected.height);
    QCOMPARE(m_engine->song().tempos.size(), expected.tempos.size());
    QCOMPARE(picture(m_engine->song().lines), picture(expected.lines));
    const qreal ratio = change == QLatin1String("pixel ratio") ? 2 : 1;
    // A kept neighbour came with its first screen painted; a load paints nothing ahead.
    if (translations == 0)
        checkPaintedAhead(items.at(1), ratio);
    else
        QVERIFY(!m_engine->song().firstScreen);
    // The neighbour on the other side is made again under the new conditions, and painted
    // for them.
    QVERIFY(neighboursPrepared(1));
    QCoro::Task<> back = m_engine->doAction(ActionTypes::previous);
    QVERIFY(back.isReady());
    QCOMPARE(m_engine->entryIndex(), 0);
    checkPaintedAhead(items.at(0), ratio);
}

TAVRINE_TEST_MAIN(TestSongPageNeighbours)
#include "tst_song_page_neighbours.moc"
