// The table of actions and the input router: which input gives which action, and which
// screen hears the keys.

#include "core/control/actions.h"
#include "core/control/input_router.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QTest>

using namespace tavrine;

namespace {

// A screen that records the commands it is handed.
class RecordingReceiver final : public CommandReceiver {
public:
    // Keeps a copy of each command and answers true, meaning that it was taken; the router tests
    // see that answer as the result of routeKey.
    bool receiveCommand(const Command& command) override
    {
        received.push_back(command);
        return true;
    }
    std::vector<Command> received;
};

} // namespace

// The lookup tests need no shared set-up: each builds its own profile and calls the functions
// directly. The two router tests add an InputRouter with recording screens.
class TestActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyActionHasEveryBinding();
    void keyNames_data();
    void keyNames();
    void keyTableFirstRowWins();
    void midiCodes_data();
    void midiCodes();
    void cantabileValues();
    void tlConnectWords_data();
    void tlConnectWords();
    void routerHandsKeysToTheScreenOnTop();
    void routerIgnoresRepeatsAndUnboundKeys();
};

// Each row binds its action to a key, a MIDI input and (but for the tempo nudge) a MIDI
// output key and a Cantabile value of its own, and every input form leads back to the same
// action.
void TestActions::everyActionHasEveryBinding()
{
    // The first loop gives each row inputs of its own, and the second looks them up. The lookups
    // wait until the profile is filled, so that each one is made against the bindings of all the
    // other rows.
    Settings profile;
    qint64 code = 0x9000;
    for (const ActionBinding& row : actionTable()) {
        QVERIFY2(!row.name.isEmpty(), "an action without a name");
        // Addresses are compared, so an action listed twice would fail: bindingOf has to return
        // this very row, not an equal one.
        QCOMPARE(&bindingOf(row.action), &row);
        const QString key = QString(QChar(u'A' + int(row.action)));
        // The row holds pointers to members of Settings, so the same table can be applied to
        // whichever profile is at hand.
        profile.*row.key = key;
        // Inputs count up from 0x9001, and each output lies 100 above its input, so the first row
        // gets 0x9001 and 0x9065. With fewer than 100 rows, no output can equal an input.
        profile.*row.midiIn = ++code;
        const bool nudge = row.action == ActionTypes::faster || row.action == ActionTypes::slower;
        // The nudge is the page's own: it sends nothing and no link triggers it.
        QCOMPARE(row.midiOut == nullptr, nudge);
        QCOMPARE(row.cantabileValue == 0, nudge);
        // A nudge must have no TLConnect word. The reverse is not required: another action may
        // lack one too, as next does.
        QCOMPARE(row.tlConnect.isEmpty() || !nudge, true);
        if (row.midiOut)
            profile.*row.midiOut = code + 100;
        if (row.cantabileValue != 0)
            QCOMPARE(actionForCantabileValue(row.cantabileValue), std::optional(row.action));
        if (!row.tlConnect.isEmpty()) {
            const std::optional<Command> command = commandForTlConnectWord(QString(row.tlConnect));
            QVERIFY(command);
            QCOMPARE(command->action, row.action);
        }
    }
    for (const ActionBinding& row : actionTable()) {
        QCOMPARE(actionForKeyName(profile, profile.*row.key), std::optional(row.action));
        QCOMPARE(actionForMidiCode(profile, profile.*row.midiIn), std::optional(row.action));
        // Output keys are what the action sends, never what triggers it.
        if (row.midiOut)
            QCOMPARE(actionForMidiCode(profile, profile.*row.midiOut), std::nullopt);
    }
    QCOMPARE(int(actionTable().size()), int(StageAction::Slower) + 1);
}

void TestActions::keyNames_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("letter") << int(Qt::Key_N) << "N";
    QTest::newRow("space") << int(Qt::Key_Space) << "{SPACE}";
    QTest::newRow("page down") << int(Qt::Key_PageDown) << "{PGDN}";
    QTest::newRow("page up") << int(Qt::Key_PageUp) << "{PGUP}";
    QTest::newRow("left") << int(Qt::Key_Left) << "{LEFT}";
    QTest::newRow("return") << int(Qt::Key_Return) << "{RETURN}";
    // Both Enter keys share one name, so a binding learned on one works on the other.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "{RETURN}";
    QTest::newRow("escape") << int(Qt::Key_Escape) << "{ESCAPE}";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "{BACKSPACE}";
    // An empty name means that the key cannot be bound to an action.
    QTest::newRow("digit") << int(Qt::Key_5) << "";
    QTest::newRow("function key") << int(Qt::Key_F5) << "";
}

void TestActions::keyNames()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QCOMPARE(keyNameForQtKey(key), name);
}

void TestActions::keyTableFirstRowWins()
{
    Settings profile;
    // Both actions ask for the same key, and down is expected because its row comes before the one
    // for up.
    profile.keyDown = QStringLiteral("{SPACE}");
    profile.keyUp = QStringLiteral("{SPACE}");
    profile.keyPausePlay = QStringLiteral("P");
    // The profile accepts this text, but pressing 5 yields an empty key name, so the two never
    // meet.
    profile.keyUniversal = QStringLiteral("5");
    QCOMPARE(actionForKeyName(profile, keyNameForQtKey(Qt::Key_Space)), std::optional(ActionTypes::down));
    QCOMPARE(actionForKeyName(profile, keyNameForQtKey(Qt::Key_P)), std::optional(ActionTypes::play));
    // A digit never triggers anything, whatever the profile says.
    QCOMPARE(actionForKeyName(profile, keyNameForQtKey(Qt::Key_5)), std::nullopt);
    QCOMPARE(actionForKeyName(profile, QString()), std::nullopt);
}

void TestActions::midiCodes_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<std::optional<ActionTypes>>("action");
    QTest::newRow("note on both play and next: play") << qint64(0x9000 + 60) << std::optional(ActionTypes::play);
    QTest::newRow("controller for next") << qint64(0xB000 + 64) << std::optional(ActionTypes::next);
    QTest::newRow("controller for previous") << qint64(0xB000 + 65) << std::optional(ActionTypes::previous);
    // The kind of message is part of the code: note 60 is 0x903C and controller 60 is 0xB03C, so a
    // binding to one does not react to the other.
    QTest::newRow("same number as a note, but a controller") << qint64(0xB000 + 60) << std::optional<ActionTypes>();
    QTest::newRow("unmapped note") << qint64(0x9000 + 1) << std::optional<ActionTypes>();
    QTest::newRow("none") << qint64(-1) << std::optional<ActionTypes>();
}

void TestActions::midiCodes()
{
    QFETCH(qint64, code);
    QFETCH(std::optional<ActionTypes>, action);
    Settings profile;
    profile.midiInKeyPausePlay = 0x9000 + 60;
    profile.midiInKeyNextSong = 0x9000 + 60;
    profile.midiInKeyNextSong = 0xB000 + 64;
    profile.midiInKeyPrevSong = 0xB000 + 65;
    // Universal shares 0x903C with play, and play wins the tie.
    profile.midiInKeyUniversal = 0x9000 + 60;
    QCOMPARE(actionForMidiCode(profile, code), action);
}

void TestActions::cantabileValues()
{
    // The position in the array is the value sent: 1 to 7 stand for actions, while 0 and 8 lie
    // just outside. Zero also marks table rows without a value, so a lookup that compared it
    // blindly would return a nudge.
    const std::optional<ActionTypes> expected[] = {std::nullopt,          ActionTypes::play,     ActionTypes::up,
                                                   ActionTypes::down,     ActionTypes::previous, ActionTypes::next,
                                                   ActionTypes::restart,  ActionTypes::universal, std::nullopt};
    for (int value = 0; value <= 8; ++value)
        QCOMPARE(actionForCantabileValue(value), expected[value]);
}

void TestActions::tlConnectWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("origin");
    // Play and pause both lead to the play action. Only the origin tells them apart, so the
    // receiver needs it to know whether to start or to stop.
    QTest::newRow("play only starts") << "play" << true << int(ActionTypes::play) << int(CommandOrigin::tlConnectPlay);
    QTest::newRow("pause only pauses") << "pause" << true << int(ActionTypes::play) << int(CommandOrigin::tlConnectPause);
    QTest::newRow("up") << "up" << true << int(ActionTypes::up) << int(CommandOrigin::tlConnect);
    QTest::newRow("down") << "down" << true << int(ActionTypes::down) << int(CommandOrigin::tlConnect);
    QTest::newRow("reset restarts") << "reset" << true << int(ActionTypes::restart) << int(CommandOrigin::tlConnect);
    // For an unknown word the two zeros merely fill the columns; the test does not read them.
    QTest::newRow("next is a song change, not a command") << "next" << false << 0 << 0;
    QTest::newRow("case matters") << "Play" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
}

void TestActions::tlConnectWords()
{
    QFETCH(QString, word);
    QFETCH(bool, known);
    QFETCH(int, action);
    QFETCH(int, origin);
    const std::optional<Command> command = commandForTlConnectWord(word);
    QCOMPARE(command.has_value(), known);
    // The command may be read only if there is one, so unknown words end with the check above.
    if (known)
        QCOMPARE(*command, (Command{ActionTypes(action), CommandOrigin(origin)}));
}

void TestActions::routerHandsKeysToTheScreenOnTop()
{
    Settings profile;
    profile.keyNextSong = QStringLiteral("{PGDN}");
    // The router is given a function, not a profile, so it can ask for the current settings at
    // each key. The return type is spelled out because the lambda would otherwise return a copy.
    InputRouter router([&profile]() -> const Settings& { return profile; });
    // The key is bound, but without a lease there is no screen to take it, and false lets it go on
    // elsewhere.
    QVERIFY(!router.routeKey(Qt::Key_PageDown, false)); // nobody holds the keys

    RecordingReceiver home;
    RecordingReceiver song;
    // The lease keeps the screen in the router's stack until it is reset or destroyed. Declared
    // after the router and the receivers, it is also released before them.
    auto homeLease = router.lease(&home);
    QVERIFY(router.routeKey(Qt::Key_PageDown, false));
    QCOMPARE(home.received.size(), size_t(1));
    QCOMPARE(home.received.back(), (Command{ActionTypes::next, CommandOrigin::key}));

    // A screen that takes no commands (settings) keeps the keys from the screen below.
    auto settingsLease = router.lease(nullptr);
    // False, although home would take the key: the newest lease decides even when it holds no
    // receiver, and nothing falls through to the one below.
    QVERIFY(!router.routeKey(Qt::Key_PageDown, false));
    QCOMPARE(home.received.size(), size_t(1));

    auto songLease = router.lease(&song);
    QVERIFY(router.routeKey(Qt::Key_PageDown, false));
    QCOMPARE(song.received.size(), size_t(1));
    QCOMPARE(home.received.size(), size_t(1));

    // Leases may go in any order; the newest still held is on top.
    settingsLease.reset();
    // Releasing a lease from the middle of the stack leaves song on top; home gets the keys only
    // once song has gone as well.
    QVERIFY(router.routeKey(Qt::Key_PageDown, false));
    QCOMPARE(song.received.size(), size_t(2));
    songLease.reset();
    QVERIFY(router.routeKey(Qt::Key_PageDown, false));
    QCOMPARE(home.received.size(), size_t(2));

    // The profile is read at each key: a key learned on the settings screen works at once.
    profile.keyNextSong = QStringLiteral("N");
    // The old key stops working at the same moment, since its name no longer matches a binding in
    // the profile.
    QVERIFY(!router.routeKey(Qt::Key_PageDown, false));
    QVERIFY(router.routeKey(Qt::Key_N, false));
    QCOMPARE(home.received.size(), size_t(3));
}

void TestActions::routerIgnoresRepeatsAndUnboundKeys()
{
    Settings profile;
    profile.keyPausePlay = QStringLiteral("{SPACE}");
    InputRouter router([&profile]() -> const Settings& { return profile; });
    RecordingReceiver song;
    auto lease = router.lease(&song);
    // A held pedal: the first press acts, its repeats are used up without acting.
    QVERIFY(router.routeKey(Qt::Key_Space, false));
    // The second argument marks a repeat. True keeps the key from reaching the focused item,
    // although no command is sent.
    QVERIFY(router.routeKey(Qt::Key_Space, true));
    QVERIFY(router.routeKey(Qt::Key_Space, true));
    QCOMPARE(song.received.size(), size_t(1));
    // Keys bound to nothing go on to the focused item (Tab, Escape, digits).
    QVERIFY(!router.routeKey(Qt::Key_Tab, false));
    // Escape has a key name but no binding in this profile, while 5 has no name at all. Both
    // return false and send nothing.
    QVERIFY(!router.routeKey(Qt::Key_Escape, false));
    QVERIFY(!router.routeKey(Qt::Key_5, false));
    QCOMPARE(song.received.size(), size_t(1));
}

TAVRINE_TEST_GUILESS_MAIN(TestActions)
#include "tst_actions.moc"
