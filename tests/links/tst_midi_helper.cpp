/*
 * Drives a MidiHelper against a FakeMidiDevices and checks what comes out on both sides. Packets
 * and plug events go in through the fake; a Recorder collects the callbacks' output in order,
 * while sent bytes, connects, disconnects and listener counts are read back from the fake.
 * Table-driven cases cover channel filtering, decoding, alert SysEx and sending; the other cases
 * step through bank memory, logging and the life of a connection. Where the fake is used, it is
 * declared before the link that works through its address, so that it outlives the link.
 */
#include "core/links/midi_helper.h"
#include "support/fake_midi_devices.h"
#include "support/test_main.h"

#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Everything the link reports, in order, as short lines: "alert:…", "log:…", "note:60",
// "cc:7", "pc:16645", "midiAlert:3 toggle R Hi", "connected:true".
struct Recorder {
    // One list for all callbacks, so that a test can check the order between an alert, its log
    // line and the event itself, not only that each occurred.
    QStringList events;

    // The lambdas hold this Recorder's address, so a copy of it would collect nothing. Attaching
    // after connectMidi leaves the connection messages out, which is how the packet tests keep
    // them from their expected lists.
    void attach(MidiHelper& midi, bool withLogs = true)
    {
        midi.programChangeCallback = [this](int v) { events << QStringLiteral("pc:%1").arg(v); };
        midi.controlChangeCallback = [this](int v) { events << QStringLiteral("cc:%1").arg(v); };
        midi.noteOnCallback = [this](int v) { events << QStringLiteral("note:%1").arg(v); };
        midi.alertCallback = [this](const QString& text) { events << QStringLiteral("alert:") + text; };
        midi.connectivityCallback = [this](bool on) {
            events << (on ? QStringLiteral("connected:true") : QStringLiteral("connected:false"));
        };
        midi.midiAlertCallback = [this](const MidiAlertMessage& m) {
            // Indexed by the numeric value of the type, so the names must stand in the order of
            // MidiAlertMessageType. A type added to the enum needs an entry here too, or the
            // lookup would run past the end.
            static const char* const kTypes[] = {"show", "hide", "toggle", "flash"};
            events << QStringLiteral("midiAlert:%1 %2 %3 %4")
                          .arg(m.number)
                          .arg(QLatin1String(kTypes[static_cast<int>(m.type)]), m.colour, m.text);
        };
        if (withLogs) {
            midi.logCallback = [this](const QString& text) {
                // The raw data line is checked on its own; here it would only repeat the input.
                if (!text.startsWith(QLatin1String("MIDI data: ")))
                    events << QStringLiteral("log:") + text;
            };
        }
    }
    // Hands over the events so far and leaves the list empty, so the next check covers only what
    // happened since this one.
    QStringList take() { return std::exchange(events, {}); }
};

// Keeps the order of the literals, which matters because the lists are compared element by
// element.
QStringList sl(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

// Splits at the bar and turns each part into bytes: "B0 00 01|C0 05" gives one packet of three
// bytes and one of two. Empty parts are skipped, so an empty string gives no packet at all rather
// than one empty packet.
QList<QByteArray> packets(const QString& hexList)
{
    QList<QByteArray> result;
    for (const QString& part : hexList.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        result << bytesFromHex(part);
    return result;
}

// Writes the whole send history in the notation that packets() reads. Nothing sent gives an empty
// string, and one packet too many or too few makes the comparison fail.
QString sentText(const FakeMidiDevices& devices)
{
    QStringList parts;
    for (const QByteArray& bytes : devices.sent)
        parts << hexBytes(bytes);
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs the private slots as test cases; a slot ending in _data supplies the rows for the
// slot of the same name without that ending. The cases share no members, so each builds what it
// needs and none relies on another having run first.
class TestMidiHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void receiveChannel_data();
    void receiveChannel();
    void decoding_data();
    void decoding();
    void receivedBankStaysUntilReset();
    void logsEveryPacketAndEveryAlert();
    void alertSysEx_data();
    void alertSysEx();
    void sending_data();
    void sending();
    void interfaceNames();
    void interfaceLossAndReturn();
    void lostDeviceListCountsAsLoss();
    void repeatedConnectKeepsOneSubscription();
    void disconnectAndReset();
    void setupEventDuringConnectStartsNoSecondConnect();
    void resetDuringConnectUndoesIt();
    void failedConnectIsNotReportedAsConnected();
    void noMidiSystem();
};

void TestMidiHelper::receiveChannel_data()
{
    // Values streamed into a row must have exactly the column's type, hence the qint64 casts in
    // the rows; a plain int would not match.
    QTest::addColumn<qint64>("setting");
    QTest::addColumn<QString>("packet");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("omni, channel 1") << qint64(-1) << "90 3C 40" << true;
    QTest::newRow("omni, channel 16") << qint64(-1) << "9F 3C 40" << true;
    QTest::newRow("below -1 is omni") << qint64(-7) << "95 3C 40" << true;
    // The setting counts channels from 0, the row names from 1: setting 0 means channel 1 and
    // matches a status byte whose low nibble is 0, such as 90.
    QTest::newRow("channel 1 accepts 1") << qint64(0) << "90 3C 40" << true;
    QTest::newRow("channel 1 refuses 2") << qint64(0) << "91 3C 40" << false;
    QTest::newRow("channel 16 accepts 16") << qint64(15) << "9F 3C 40" << true;
    QTest::newRow("channel 16 refuses 1") << qint64(15) << "90 3C 40" << false;
    // Settings above 15 are held at 15, so 20 accepts 9F (low nibble 15) and refuses 9E (low
    // nibble 14).
    QTest::newRow("20 acts as 16") << qint64(20) << "9F 3C 40" << true;
    QTest::newRow("20 refuses 15") << qint64(20) << "9E 3C 40" << false;
    // F8 carries no channel in the MIDI standard, yet its low nibble 8 is compared like any other,
    // so setting 0 refuses it.
    QTest::newRow("system byte F8 on channel 1") << qint64(0) << "F8" << false;
}

void TestMidiHelper::receiveChannel()
{
    QFETCH(qint64, setting);
    QFETCH(QString, packet);
    QFETCH(bool, accepted);

    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.setReceiveChannel(setting);
    midi.connectMidi(QStringLiteral("Pedal"));
    // Alert texts reach alertCallback only while this is on; the log lines come either way.
    midi.showAlerts = true;
    Recorder recorder;
    recorder.attach(midi);

    devices.receive(bytesFromHex(packet));
    // Hex 3C is note 60. A refused packet is still reported as an alert and a log line, but no
    // note event may follow.
    const QStringList expected = accepted
        ? QStringList{QStringLiteral("alert:NoteOn 60 received"), QStringLiteral("log:NoteOn 60 received"), QStringLiteral("note:60")}
        : QStringList{QStringLiteral("alert:Message on wrong receive channel"),
                      QStringLiteral("log:Message on wrong receive channel")};
    QCOMPARE(recorder.take(), expected);
}

void TestMidiHelper::decoding_data()
{
    // Receive channel 4 (status low nibble 3) throughout, so that a channel test on
    // system-exclusive packets would show.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("note-on") << "93 3C 64"
                             << sl({"alert:NoteOn 60 received", "log:NoteOn 60 received", "note:60"});
    // In MIDI a note-on with velocity 0 stands for a note-off, so it must stay as silent as the
    // real note-off below.
    QTest::newRow("note-on velocity 0") << "93 3C 00" << QStringList{};
    QTest::newRow("note-on without velocity") << "93 3C" << QStringList{};
    QTest::newRow("note-off") << "83 3C 40" << QStringList{};
    QTest::newRow("controller") << "B3 07 7F" << sl({"alert:CC 7 received", "log:CC 7 received", "cc:7"});
    // A controller value of 0 is logged but gives neither an alert nor a cc event, so a pedal that
    // sends 127 on press and 0 on release triggers once.
    QTest::newRow("controller value 0") << "B3 07 00" << sl({"log:CC message not valid for Tavrine"});
    QTest::newRow("controller without value") << "B3 07" << QStringList{};
    // Controllers 0 and 32 set the upper and lower bank parts, and the program change combines
    // them: 1 * 16384 + 2 * 128 + 5 = 16645. The number in the BankSelect text is the controller
    // number, not the bank.
    QTest::newRow("bank select and program change")
        << "B3 00 01|B3 20 02|C3 05"
        << sl({"alert:BankSelect LSB 0 received", "log:BankSelect LSB 0 received",
                       "alert:BankSelect LSB 32 received", "log:BankSelect LSB 32 received",
                       "alert:Program Change 6 received", "log:Program Change 6 received", "pc:16645"});
    // Bank select must be recognised before the rule that turns away controller value 0, otherwise
    // bank 0 could not be selected again.
    QTest::newRow("bank select value 0 is kept, not a controller")
        << "B3 00 00|C3 00"
        << sl({"alert:BankSelect LSB 0 received", "log:BankSelect LSB 0 received",
                       "alert:Program Change 1 received", "log:Program Change 1 received", "pc:0"});
    // The text counts programs from 1 and the reported value from 0, so program byte 7F appears as
    // 128 and arrives as 127.
    QTest::newRow("highest program") << "C3 7F"
                                     << sl({"alert:Program Change 128 received", "log:Program Change 128 received",
                                                    "pc:127"});
    QTest::newRow("program change without program") << "C3" << QStringList{};
    QTest::newRow("pitch bend") << "E3 00 40" << QStringList{};
    // Without a status byte the first data byte is taken for one: the low nibble of 3C is 12, not
    // 3, so the channel test refuses the packet.
    QTest::newRow("running status (no status byte)") << "3C 40" << sl({"alert:Message on wrong receive channel",
                                                                               "log:Message on wrong receive channel"});
    QTest::newRow("two messages in one packet: only the first") << "93 3C 64 93 3E 64"
                                                                << sl({"alert:NoteOn 60 received",
                                                                               "log:NoteOn 60 received", "note:60"});
    QTest::newRow("alert SysEx")
        << "F0 7D 4D 41 03 54 52 48 69 F7"
        << sl({"alert:MidiAlert SysEx received", "log:MidiAlert SysEx received", "midiAlert:3 toggle R Hi"});
    // The header alone is enough for the alert and log lines; the missing midiAlert event shows
    // that the contents were then refused.
    QTest::newRow("alert SysEx too short") << "F0 7D 4D 41 03 54 F7"
                                           << sl({"alert:MidiAlert SysEx received", "log:MidiAlert SysEx received"});
    // A SysEx without the full F0 7D 4D 41 header is dropped silently, not even reported as being
    // on the wrong channel.
    QTest::newRow("foreign SysEx") << "F0 7E 7F 06 01 F7" << QStringList{};
    QTest::newRow("SysEx cut after its start") << "F0 7D" << QStringList{};
    QTest::newRow("lone SysEx start") << "F0" << QStringList{};
    QTest::newRow("empty packet") << "" << QStringList{};
}

void TestMidiHelper::decoding()
{
    QFETCH(QString, input);
    QFETCH(QStringList, events);

    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.setReceiveChannel(3);
    midi.connectMidi(QStringLiteral("Pedal"));
    midi.showAlerts = true;
    Recorder recorder;
    recorder.attach(midi);

    // packets() gives nothing for an empty string, so the empty packet has to be delivered by
    // hand; without this the row would pass without testing anything.
    if (input.isEmpty())
        devices.receive(QByteArray());
    for (const QByteArray& packet : packets(input))
        devices.receive(packet);
    QCOMPARE(recorder.take(), events);
}

void TestMidiHelper::receivedBankStaysUntilReset()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.setReceiveChannel(-1);
    midi.connectMidi(QStringLiteral("Pedal"));
    QList<int> values;
    midi.programChangeCallback = [&](int v) { values << v; };

    // The bank parts are remembered separately. Upper part 1 gives 16384 + 5 = 16389 and then
    // 16390; setting only the lower part to 3 keeps the 1, giving 16384 + 384 + 7 = 16775.
    for (const QByteArray& packet : packets(QStringLiteral("B0 00 01|C0 05|C0 06|B0 20 03|C0 07")))
        devices.receive(packet);
    // Clears both parts, so the same program 5 that gave 16389 at first now arrives as plain 5.
    midi.resetBanks();
    devices.receive(bytesFromHex(QStringLiteral("C0 05")));
    QCOMPARE(values, (QList<int>{16389, 16390, 16384 + 3 * 128 + 7, 5}));
}

void TestMidiHelper::logsEveryPacketAndEveryAlert()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.setReceiveChannel(0);
    midi.connectMidi(QStringLiteral("Pedal"));
    QStringList alerts;
    QStringList logs;
    midi.alertCallback = [&](const QString& text) { alerts << text; };
    midi.logCallback = [&](const QString& text) { logs << text; };

    devices.receive(bytesFromHex(QStringLiteral("B0 00 01")));
    // Status 91 is channel 2 while the link listens to channel 1, which shows that the raw data
    // line is written for refused packets as well.
    devices.receive(bytesFromHex(QStringLiteral("91 3C 40")));
    QVERIFY(alerts.isEmpty()); // showAlerts is off
    // The raw line comes before the result of its packet and gives the bytes in decimal: B0 is
    // 176, 91 is 145.
    QCOMPARE(logs, (sl({"MIDI data: [176, 0, 1]", "BankSelect LSB 0 received", "MIDI data: [145, 60, 64]",
                                "Message on wrong receive channel"})));
}

void TestMidiHelper::alertSysEx_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");

    // The type travels through the table as an int and is cast back when the expected message is
    // built.
    const int show = int(MidiAlertMessageType::show);
    const int hide = int(MidiAlertMessageType::hide);
    const int toggle = int(MidiAlertMessageType::toggle);
    const int flash = int(MidiAlertMessageType::flash);
    // After the four header bytes come number 03, action letter 54 (T), colour letter 52 (R), then
    // the text 48 69 (Hi) up to the closing F7.
    QTest::newRow("toggle red Hi") << "F0 7D 4D 41 03 54 52 48 69 F7" << true << 3 << toggle << "R" << "Hi";
    QTest::newRow("show") << "F0 7D 4D 41 00 53 47 4F 4B F7" << true << 0 << show << "G" << "OK";
    // Eight bytes is the shortest valid packet: header, number, action, colour and end byte, with
    // no room for text.
    QTest::newRow("hide, empty text") << "F0 7D 4D 41 7F 48 42 F7" << true << 127 << hide << "B" << "";
    // Only S, H and T choose an action of their own. Any other letter, here a lower-case s (73),
    // falls back to flash instead of making the packet invalid.
    QTest::newRow("other action letter flashes") << "F0 7D 4D 41 05 73 59 41 F7" << true << 5 << flash << "Y" << "A";
    QTest::newRow("lower-case colour kept as sent") << "F0 7D 4D 41 01 46 62 78 F7" << true << 1 << flash << "b" << "x";
    QTest::newRow("byte value is the character code") << "F0 7D 4D 41 02 53 57 E9 F7" << true << 2 << show << "W"
                                                       << QString(QChar(0xE9));
    // The last byte is taken as the end byte without a look at its value, so 42 (B) is lost and
    // only 41 (A) remains as text.
    QTest::newRow("missing end byte: last byte dropped") << "F0 7D 4D 41 02 53 57 41 42" << true << 2 << show << "W"
                                                         << "A";
    // One byte under the minimum: F7 would stand where the colour belongs.
    QTest::newRow("7 bytes") << "F0 7D 4D 41 03 54 F7" << false << 0 << 0 << "" << "";
    QTest::newRow("header only") << "F0 7D 4D 41" << false << 0 << 0 << "" << "";
}

void TestMidiHelper::alertSysEx()
{
    QFETCH(QString, packet);
    QFETCH(bool, valid);
    // Called on the class itself, so decoding needs neither a device nor a connection.
    const std::optional<MidiAlertMessage> message = MidiHelper::decodeAlertSysEx(bytesFromHex(packet));
    QCOMPARE(message.has_value(), valid);
    // Rows for refused packets hold only fillers in the remaining columns, and there is no message
    // to dereference.
    if (!valid)
        return;
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(QString, colour);
    QFETCH(QString, text);
    QCOMPARE(*message, (MidiAlertMessage{number, MidiAlertMessageType(type), colour, text}));
}

void TestMidiHelper::sending_data()
{
    // Steps: "pc <value>" and "pcBank <value>" (always send bank), "bank <bank>", "cc <n>",
    // "on <n>", "off <n>", "resetBanks", "channel <n>".
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("sent");

    // The link starts out with bank 0 as the last bank sent, so a program in bank 0 needs no bank
    // select.
    QTest::newRow("bank 0 at start goes without bank select") << "pc 5" << "C0 05";
    // 16645 is bank 130 (upper 1, lower 2) with program 5. 16646 lies in the same bank, so only
    // its program change goes out.
    QTest::newRow("two programs in one bank") << "pc 16645;pc 16646" << "B0 00 01|B0 20 02|C0 05|C0 06";
    QTest::newRow("always send bank") << "pcBank 16645;pcBank 16646"
                                      << "B0 00 01|B0 20 02|C0 05|B0 00 01|B0 20 02|C0 06";
    // The lower bank part is sent even when it is 0, since the receiver would otherwise stay on
    // lower part 2.
    QTest::newRow("back to bank 0 selects it") << "pc 16645;pc 5" << "B0 00 01|B0 20 02|C0 05|B0 00 00|B0 20 00|C0 05";
    // resetBanks sets the remembered bank back to 0 without sending anything, so program 5 then
    // looks like a program in the current bank.
    QTest::newRow("after resetBanks bank 0 goes without select") << "pc 16645;resetBanks;pc 5"
                                                                  << "B0 00 01|B0 20 02|C0 05|C0 05";
    // 2097151 is 127 * 16384 + 127 * 128 + 127, the largest value that three 7-bit parts can hold;
    // one more is refused whole, not cut down.
    QTest::newRow("highest value") << "pc 2097151" << "B0 00 7F|B0 20 7F|C0 7F";
    QTest::newRow("no program (-1) sends nothing") << "pc -1" << "";
    QTest::newRow("value beyond 21 bits sends nothing") << "pc 2097152" << "";
    // A bank select sent alone is remembered too. 300 splits into 2 and 44 (2C), and 38405 is 300
    // * 128 + 5, so only the program change follows.
    QTest::newRow("bank select alone") << "bank 300;pc 38405" << "B0 00 02|B0 20 2C|C0 05";
    QTest::newRow("controller") << "cc 64" << "B0 40 7F";
    QTest::newRow("note on and off") << "on 60;off 60" << "90 3C 7F|80 3C 00";
    // Out-of-range numbers must be dropped, because a data byte above 7F would read as a status
    // byte on the wire.
    QTest::newRow("numbers beyond 127 send nothing") << "cc 128;on 128;off -1" << "";
    QTest::newRow("channel 16") << "channel 15;pc 5;cc 1;on 2;off 2" << "CF 05|BF 01 7F|9F 02 7F|8F 02 00";
    // Unlike numbers, channels are brought into range: 16 becomes 15 and -3 becomes 0.
    QTest::newRow("channel 17 gives 16") << "channel 16;cc 1" << "BF 01 7F";
    QTest::newRow("negative channel gives 1") << "channel -3;cc 1" << "B0 01 7F";
}

void TestMidiHelper::sending()
{
    QFETCH(QString, steps);
    QFETCH(QString, sent);

    // No interface is plugged in or connected here; the bytes reach the fake all the same, so the
    // rows test only the encoding and the bank memory.
    FakeMidiDevices devices;
    MidiHelper midi(&devices);
    for (const QString& step : steps.split(QLatin1Char(';'))) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        // A step without a number, such as resetBanks, yields 0 here, which its branch does not
        // use.
        const int n = step.section(QLatin1Char(' '), 1, 1).toInt();
        if (verb == QLatin1String("pc"))
            midi.sendBankedProgramChange(n, false);
        else if (verb == QLatin1String("pcBank"))
            midi.sendBankedProgramChange(n, true);
        else if (verb == QLatin1String("bank"))
            midi.sendBankSelect(n);
        else if (verb == QLatin1String("cc"))
            midi.sendControlChange(n);
        else if (verb == QLatin1String("on"))
            midi.sendNoteOn(n);
        else if (verb == QLatin1String("off"))
            midi.sendNoteOff(n);
        else if (verb == QLatin1String("resetBanks"))
            midi.resetBanks();
        else if (verb == QLatin1String("channel"))
            midi.setSendChannel(n);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    QCOMPARE(sentText(devices), sent);
}

void TestMidiHelper::interfaceNames()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("b-synth"), 1, 0);
    devices.plug(QStringLiteral("Pedal"), 2, 1);
    devices.plug(QStringLiteral("Axe"), 0, 3);
    MidiHelper midi(&devices);
    // Code-unit order: upper case before lower case; the own virtual device left out.
    QCOMPARE(midi.getMidiInterfaces(), (sl({"Axe", "Pedal", "b-synth"})));
    QCOMPARE(midi.getMidiInterfacesWithPorts(),
             (sl({"Axe (0 In, 3 Out)", "Pedal (2 In, 1 Out)", "b-synth (1 In, 0 Out)"})));
    // With no device list to read, both calls return an empty list instead of failing.
    devices.loseDeviceList();
    QCOMPARE(midi.getMidiInterfaces(), QStringList());
    QCOMPARE(midi.getMidiInterfacesWithPorts(), QStringList());
}

void TestMidiHelper::interfaceLossAndReturn()
{
    FakeMidiDevices devices;
    MidiHelper midi(&devices);
    midi.setReceiveChannel(-1);
    midi.showAlerts = true;
    Recorder recorder;
    recorder.attach(midi);

    // The interface is not there yet: the link remembers the name and waits, without a message and
    // without asking the fake to connect.
    midi.connectMidi(QStringLiteral("Pedal"));
    QCOMPARE(recorder.take(), QStringList());
    QVERIFY(devices.connects.isEmpty());

    // Every plug event wakes the waiting link, but only the remembered name may lead to a connect.
    devices.plug(QStringLiteral("Other"));
    QVERIFY(devices.connects.isEmpty());
    devices.plug(QStringLiteral("Pedal"));
    // The first appearance is reported as a re-connect as well, because the link was already
    // waiting for it. "connected:true" comes last, once the link is listening.
    QCOMPARE(recorder.take(), (sl({"alert:Interface re-connected - restarting",
                                           "log:Interface re-connected - restarting", "log:Midi Interface Pedal connected!",
                                           "alert:Midi Interface Pedal connected!", "log:start listening",
                                           "connected:true"})));
    devices.receive(bytesFromHex(QStringLiteral("B5 10 7F")));
    QCOMPARE(recorder.take().last(), QStringLiteral("cc:16"));

    // Another device leaving changes nothing.
    devices.unplug(QStringLiteral("Other"));
    QCOMPARE(recorder.take(), QStringList());

    devices.unplug(QStringLiteral("Pedal"));
    QCOMPARE(recorder.take(), (sl({"alert:Active Interface disconnected", "log:Active Interface disconnected",
                                           "connected:false"})));
    QVERIFY(!midi.interfaceConnected());
    // Losing the interface keeps its name, and that is what lets the link connect by itself when
    // the device returns. An explicit disconnect clears the name.
    QCOMPARE(midi.interfaceName(), QStringLiteral("Pedal"));
    // The data subscription must go with the interface; otherwise the return below would leave
    // two, and each packet would be handled twice.
    QCOMPARE(devices.dataListeners, 0);
    devices.receive(bytesFromHex(QStringLiteral("B5 10 7F")));
    QCOMPARE(recorder.take(), QStringList());

    devices.plug(QStringLiteral("Pedal"));
    QCOMPARE(recorder.take().last(), QStringLiteral("connected:true"));
    // One connect for the first appearance and one for the return; the events of the other device
    // added none.
    QCOMPARE(devices.connects, (sl({"Pedal", "Pedal"})));
    QCOMPARE(devices.dataListeners, 1);
}

void TestMidiHelper::lostDeviceListCountsAsLoss()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.connectMidi(QStringLiteral("Pedal"));
    QVERIFY(midi.interfaceConnected());
    Recorder recorder;
    recorder.attach(midi);
    devices.loseDeviceList();
    // The same outcome as unplugging the interface. The alert text is absent only because
    // showAlerts was not switched on here.
    QCOMPARE(recorder.take(), (sl({"log:Active Interface disconnected", "connected:false"})));
    QVERIFY(!midi.isAttached());
}

void TestMidiHelper::repeatedConnectKeepsOneSubscription()
{
    FakeMidiDevices devices;
    MidiHelper midi(&devices);
    midi.connectMidi(QStringLiteral("Pedal"));
    // A second call while still waiting must not subscribe to setup events again, or one plug
    // event would start two connects.
    midi.connectMidi(QStringLiteral("Pedal"));
    QCOMPARE(devices.setupListeners, 1);
    devices.plug(QStringLiteral("Pedal"));
    QCOMPARE(devices.connects, sl({"Pedal"}));
    QVERIFY(midi.interfaceConnected());
    // Connected: a further call changes nothing.
    midi.connectMidi(QStringLiteral("Other"));
    QCOMPARE(midi.interfaceName(), QStringLiteral("Pedal"));
    QCOMPARE(devices.setupListeners, 1);
}

void TestMidiHelper::disconnectAndReset()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    Recorder recorder;
    recorder.attach(midi);
    midi.connectMidi(QStringLiteral("Pedal"));
    recorder.take();

    midi.disconnectMidi();
    // The order differs from a reset: disconnecting reports the lost connection first and logs
    // afterwards, while resetMidi logs first.
    QCOMPARE(recorder.take(), (sl({"connected:false", "log:MIDI disconnected"})));
    QCOMPARE(devices.disconnects, sl({"Pedal"}));
    QCOMPARE(devices.setupListeners, 0);
    QCOMPARE(devices.dataListeners, 0);
    QCOMPARE(midi.interfaceName(), QString());

    midi.connectMidi(QStringLiteral("Pedal"));
    // A bank select comes in and bank 200 goes out before the reset, so that the zeros checked
    // afterwards are not merely the starting values.
    devices.receive(bytesFromHex(QStringLiteral("B0 00 04")));
    midi.sendBankSelect(200);
    recorder.take();
    midi.resetMidi();
    QCOMPARE(recorder.take(), (sl({"log:MIDI reset", "connected:false"})));
    QCOMPARE(devices.disconnects, (sl({"Pedal", "Pedal"})));
    QCOMPARE(devices.setupListeners, 0);
    QCOMPARE(devices.dataListeners, 0);
    QCOMPARE(midi.bankMsb(), 0);
    QCOMPARE(midi.lastBankSent(), 0);

    // A link closed while it waits for its interface stays closed when the interface appears.
    devices.unplug(QStringLiteral("Pedal"));
    midi.connectMidi(QStringLiteral("Pedal"));
    midi.disconnectMidi();
    devices.plug(QStringLiteral("Pedal"));
    // Still the two entries from before: neither the wait nor the late plug event led to a new
    // connect.
    QCOMPARE(devices.connects, (sl({"Pedal", "Pedal"})));
    QVERIFY(!midi.isAttached());
}

void TestMidiHelper::setupEventDuringConnectStartsNoSecondConnect()
{
    FakeMidiDevices devices;
    // The fake now keeps each connect pending until releaseConnects, which opens the gap between
    // asking for a connection and having it.
    devices.holdConnects = true;
    MidiHelper midi(&devices);
    Recorder recorder;
    recorder.attach(midi);
    midi.connectMidi(QStringLiteral("Pedal"));
    devices.plug(QStringLiteral("Pedal"));
    // Both this setup event and the repeated call below arrive while the first connect is pending.
    // Either could start a second one if the link looked only at whether it is connected.
    devices.plug(QStringLiteral("Other"));
    midi.connectMidi(QStringLiteral("Pedal"));
    QCOMPARE(devices.connects, sl({"Pedal"}));
    // Asking for the connection is not enough; success may be reported only after the fake has
    // completed it.
    QVERIFY(!recorder.events.contains(QStringLiteral("connected:true")));
    devices.releaseConnects();
    QCOMPARE(recorder.take().last(), QStringLiteral("connected:true"));
    QVERIFY(midi.interfaceConnected());
}

void TestMidiHelper::resetDuringConnectUndoesIt()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    devices.holdConnects = true;
    MidiHelper midi(&devices);
    Recorder recorder;
    recorder.attach(midi);
    midi.connectMidi(QStringLiteral("Pedal"));
    midi.resetMidi();
    // The held connect completes after the reset. The link must recognise it as outdated, report
    // nothing and release the interface again.
    devices.releaseConnects();
    QVERIFY(!recorder.events.contains(QStringLiteral("connected:true")));
    QVERIFY(!midi.interfaceConnected());
    QCOMPARE(devices.disconnects, (sl({"Pedal", "Pedal"}))); // by the reset, then the late connect undone
    QCOMPARE(devices.dataListeners, 0);

    // The link may be gone when the service finishes connecting.
    auto doomed = std::make_unique<MidiHelper>(&devices);
    doomed->connectMidi(QStringLiteral("Pedal"));
    // holdConnects is still on, so the link is destroyed with its connect pending. The completion
    // that follows must not touch the destroyed object.
    doomed.reset();
    devices.releaseConnects();
    // Neither the link that was reset nor the destroyed one may leave its setup subscription
    // behind.
    QCOMPARE(devices.setupListeners, 0);
}

void TestMidiHelper::failedConnectIsNotReportedAsConnected()
{
    FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    devices.connectResult = false;
    MidiHelper midi(&devices);
    Recorder recorder;
    recorder.attach(midi);
    midi.connectMidi(QStringLiteral("Pedal"));
    QCOMPARE(recorder.take(), sl({"log:Midi Interface Pedal could not be connected"}));
    QVERIFY(!midi.isAttached());
    // A failed connect keeps the setup subscription, since the next setup event is what triggers
    // another attempt.
    QCOMPARE(devices.setupListeners, 1);

    devices.connectResult = true;
    // Pedal was present all along, so the arrival of an unrelated device is enough to retry it,
    // this time with success.
    devices.plug(QStringLiteral("Other"));
    QCOMPARE(recorder.take().last(), QStringLiteral("connected:true"));
}

void TestMidiHelper::noMidiSystem()
{
    // Without a device service every call below must do nothing and stay silent; even
    // disconnectMidi writes none of its usual messages.
    MidiHelper midi(nullptr);
    Recorder recorder;
    recorder.attach(midi);
    QCOMPARE(midi.getMidiInterfaces(), QStringList());
    midi.connectMidi(QStringLiteral("Pedal"));
    midi.sendBankedProgramChange(16645, true);
    midi.disconnectMidi();
    QVERIFY(!midi.isAttached());
    QCOMPARE(recorder.take(), QStringList());
}

// The .moc include has to follow the class, because the generated code needs the full definition
// of a Q_OBJECT class declared in a .cpp file.
TAVRINE_TEST_GUILESS_MAIN(TestMidiHelper)
#include "tst_midi_helper.moc"
