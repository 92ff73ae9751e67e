/*
 * Checks the banners and dialogs that free functions and MidiAlert put on a PopupHost, reading the
 * host's state directly instead of drawing it. Banners appear as rows of the host's BannerModel
 * and expire when the manual clock is advanced. Dialogs are coroutines: the call opens or queues a
 * question, host.answer() closes the one showing, and the event loop then resumes the flow with
 * its result. That is why tests look at dialog properties straight after the call but wait with
 * QTRY macros for results. MidiAlert adds its own record of open alert numbers, which can differ
 * from the banners on screen.
 */
#include "core/links/midi_alert.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace tavrine;

namespace {

// Travels through the data table as an int and is cast back in banners().
enum class Call { inform, informTop, confirm, alert, topAlert, cantabile };

// Lets one data-driven test cover six functions with different signatures. The confirm and
// topAlert cases drop `text`, because those functions take none.
void show(Call call, const QString& text, PopupHost& host)
{
    switch (call) {
    case Call::inform:
        return showSnackInform(text, host);
    case Call::informTop:
        return showSnackInformTop(text, host);
    case Call::confirm:
        return showSnackConfirm(host);
    case Call::alert:
        return showSnackAlert(text, host);
    case Call::topAlert:
        return showTopSnackAlert(host);
    case Call::cantabile:
        // The offset of 48 comes out as an edge margin of 56 in the table below: 8, the margin of
        // the other top banners, is added to it.
        return showCantabileAlert(text, host, 48, 28);
    }
}

// Runs a dialog flow without the test having to await it. QCoro tasks start at once and keep
// running when the returned Task is discarded; `task` is a by-value parameter, so the coroutine
// frame owns it. The result is stored before `done` is set, so a true `done` means `result` is
// valid. Both pointers must stay valid until then, so callers wait for `done` before they return.
template <typename T>
QCoro::Task<> record(QCoro::Task<T> task, T* result, bool* done)
{
    *result = co_await std::move(task);
    *done = true;
}

} // namespace

// Each test builds its own clock and host, so no banner, queue or alert record carries over from
// one row to the next. QtTest pairs a function with its table through the _data suffix.
class TestPopupDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void banners_data();
    void banners();
    void twoOptions_data();
    void twoOptions();
    void questionsWaitTheirTurn();
    void secondFlowBeforeTheFirstAnswerArrived_data();
    void secondFlowBeforeTheFirstAnswerArrived();
    void hostGoneWhileQuestionsWait();
    void textDialogs_data();
    void textDialogs();
    void folderPickerReplacesOrKeepsThePath_data();
    void folderPickerReplacesOrKeepsThePath();
    void listDialog_data();
    void listDialog();
    void midiAlerts_data();
    void midiAlerts();
    void alertColours_data();
    void alertColours();
    void cantabileMidiAlert_data();
    void cantabileMidiAlert();
};

void TestPopupDialogs::banners_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("text");
    // Kept apart from `text` because two of the functions show a fixed message whatever the row
    // passes in.
    QTest::addColumn<QString>("shownText");
    // Colours are 0xAARRGGBB, the layout QColor::rgba() returns.
    QTest::addColumn<uint>("background");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<double>("edgeMargin");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("inform") << int(Call::inform) << "Saved" << "Saved" << 0xFF424242u << "bottom" << "information" << 10.0 << 10.0 << 2000;
    QTest::newRow("inform top") << int(Call::informTop) << "Copied" << "Copied" << 0xFF424242u << "top" << "" << 8.0 << 8.0 << 2000;
    QTest::newRow("confirm") << int(Call::confirm) << "ignored" << "Sync successful" << 0xFF4CAF50u << "bottom" << "check" << 10.0 << 10.0 << 3000;
    QTest::newRow("alert") << int(Call::alert) << "Not found" << "Not found" << 0xFFF44336u << "bottom" << "warning" << 10.0 << 10.0 << 3000;
    QTest::newRow("top alert") << int(Call::topAlert) << "ignored" << "File cannot be read as a profile!" << 0xFFF44336u << "top" << "warning" << 8.0 << 8.0 << 3000;
    QTest::newRow("cantabile") << int(Call::cantabile) << "Song 2" << "Song 2" << 0xFF4CAF50u << "top" << "musicNote" << 56.0 << 8.0 << 1500;
    // An empty text still produces a banner; it is not treated as nothing to show.
    QTest::newRow("empty text") << int(Call::inform) << "" << "" << 0xFF424242u << "bottom" << "information" << 10.0 << 10.0 << 2000;
}

void TestPopupDialogs::banners()
{
    QFETCH(int, call);
    QFETCH(QString, text);
    QFETCH(QString, shownText);
    QFETCH(uint, background);
    QFETCH(QString, edge);
    QFETCH(QString, icon);
    QFETCH(double, edgeMargin);
    QFETCH(double, radius);
    QFETCH(int, durationMs);
    test::ManualClock clock;
    // The second argument is the folder picker. Tests that never browse for a folder pass null.
    PopupHost host(clock, nullptr);
    BannerModel& banners = *host.banners();
    show(Call(call), text, host);
    QCOMPARE(banners.rowCount(), 1);
    const QModelIndex row = banners.index(0);
    QCOMPARE(row.data(BannerModel::TextRole).toString(), shownText);
    QCOMPARE(row.data(BannerModel::BackgroundRole).value<QColor>().rgba(), background);
    QCOMPARE(row.data(BannerModel::EdgeRole).toString(), edge);
    QCOMPARE(row.data(BannerModel::IconRole).toString(), icon);
    QCOMPARE(row.data(BannerModel::EdgeMarginRole).toDouble(), edgeMargin);
    QCOMPARE(row.data(BannerModel::RadiusRole).toDouble(), radius);
    QCOMPARE(row.data(BannerModel::TextColorRole).value<QColor>(), QColor(Qt::white));
    // Pins the lifetime to the millisecond: with 2000 the banner is still there at 1999 and gone
    // at 2000. Only advance() moves this clock, so the test does not wait in real time.
    clock.advance(durationMs - 1);
    QCOMPARE(banners.rowCount(), 1);
    clock.advance(1);
    QCOMPARE(banners.rowCount(), 0);
}

// Options count from 1. Whatever is not 1 or 2 has to end as -1, be it the back action, a number
// such as 7 or a text, so callers have a single value for "no choice".
void TestPopupDialogs::twoOptions_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("first") << QVariant(1) << 1;
    QTest::newRow("second") << QVariant(2) << 2;
    QTest::newRow("back action") << QVariant(-1) << -1;
    QTest::newRow("out of range") << QVariant(7) << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("OK")) << -1;
}

void TestPopupDialogs::twoOptions()
{
    QFETCH(QVariant, answer);
    QFETCH(int, result);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    // 0 is not expected by any row, so a result that was never written cannot pass as a right one.
    int got = 0;
    bool done = false;
    record(getTwoOptionsDialog(QStringLiteral("Delete"), QStringLiteral("Really?"), QStringLiteral("Yes"),
                               QStringLiteral("No"), host),
           &got, &done);
    // The dialog is already open when the call returns, with no turn of the event loop in between.
    QCOMPARE(host.dialogKind(), QStringLiteral("twoOptions"));
    QCOMPARE(host.dialogTitle(), QStringLiteral("Delete"));
    QCOMPARE(host.dialogContent(), QStringLiteral("Really?"));
    QCOMPARE(host.firstOption(), QStringLiteral("Yes"));
    QCOMPARE(host.secondOption(), QStringLiteral("No"));
    QVERIFY(!done);
    host.answer(answer);
    // answer() does not resume the flow itself; the event loop does, so the result has to be
    // waited for.
    QTRY_VERIFY(done);
    QCOMPARE(got, result);
    QVERIFY(!host.isDialogOpen());
}

// Dialogs are modal: questions asked while one is open show one after the other, each
// answered with its own answer, also when an answered flow asks again at once.
void TestPopupDialogs::questionsWaitTheirTurn()
{
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    QStringList order;
    // The parameters are copied into each coroutine frame, but the captures stay in the lambda
    // object. `flow` must therefore live until all three coroutines have finished, which the wait
    // on a, b and c ensures.
    const auto flow = [&host, &order](QString title, bool askAgain) -> QCoro::Task<> {
        PopupHost::Request request;
        request.kind = QLatin1String(PopupHost::kTwoOptions);
        request.title = title;
        const QVariant first = co_await host.ask(request);
        order << title + QLatin1Char('=') + first.toString();
        if (!askAgain)
            co_return;
        // Asks again directly after being resumed, while the questions of B and C may still be
        // waiting.
        request.title = title + QStringLiteral(" again");
        const QVariant second = co_await host.ask(request);
        order << request.title + QLatin1Char('=') + second.toString();
    };
    // Each flow runs up to its first ask() right here: A opens its dialog, B and C queue behind
    // it.
    QCoro::Task<> a = flow(QStringLiteral("A"), true);
    QCoro::Task<> b = flow(QStringLiteral("B"), false);
    QCoro::Task<> c = flow(QStringLiteral("C"), false);
    QStringList shown;
    // Four rounds, as A asks twice and B and C once each. The number given is the position in
    // `shown` plus one, so the first title, A, must be recorded as "A=1".
    for (int answer = 1; answer <= 4; ++answer) {
        QTRY_VERIFY(host.isDialogOpen());
        shown << host.dialogTitle();
        host.answer(answer);
    }
    QTRY_VERIFY(a.isReady() && b.isReady() && c.isReady());
    QVERIFY(!host.isDialogOpen());
    // Every question was shown once and got the answer given while it showed.
    QCOMPARE(shown.size(), 4);
    // `order` is filled as the flows resume, so the test looks for each entry anywhere in it.
    // Where "A again" falls relative to B and C is left open on purpose; only A is required to
    // come first.
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(order.contains(shown.at(i) + QLatin1Char('=') + QString::number(i + 1)), qPrintable(order.join(u',')));
    QCOMPARE(shown.first(), QStringLiteral("A"));
    QVERIFY(shown.contains(QStringLiteral("A again")));
}

// An answer reaches its flow through the event loop. A second flow can start, and even be
// answered, before that happens (a button pressed in the same turn as the dialog closed):
// each flow still gets its own answer, once, and nothing runs on a finished flow.
void TestPopupDialogs::secondFlowBeforeTheFirstAnswerArrived_data()
{
    QTest::addColumn<bool>("answerSecondAtOnce");
    QTest::newRow("second answered in the same turn") << true;
    QTest::newRow("second answered later") << false;
}

void TestPopupDialogs::secondFlowBeforeTheFirstAnswerArrived()
{
    QFETCH(bool, answerSecondAtOnce);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    TextFieldState field;
    QString name;
    int choice = 0;
    bool nameDone = false;
    bool choiceDone = false;
    // `field` and `name` belong to the first flow, `choice` to the second, so an answer delivered
    // to the wrong flow shows up in the final values.
    record(getStringDialog(QStringLiteral("Name"), QStringLiteral("Band"), QString(), field, host), &name, &nameDone);
    QCOMPARE(host.dialogTitle(), QStringLiteral("Name"));
    host.answer(QStringLiteral("OK"));
    QVERIFY(!nameDone); // on its way
    // Starts while the answer "OK" is still undelivered, so the host has to keep that answer apart
    // from the new question.
    record(getTwoOptionsDialog(QStringLiteral("Sure?"), QString(), QStringLiteral("Yes"), QStringLiteral("No"), host),
           &choice, &choiceDone);
    // A QTRY macro that matches at its first check does not run the event loop, so the first
    // answer can still be pending when the next lines run.
    QTRY_COMPARE(host.dialogTitle(), QStringLiteral("Sure?"));
    if (answerSecondAtOnce) {
        host.answer(2);
        QTRY_VERIFY(nameDone && choiceDone);
    } else {
        QTRY_VERIFY(nameDone);
        // The first flow has finished by now; its answer must not have reached the second one as
        // well.
        QVERIFY(!choiceDone);
        host.answer(2);
        QTRY_VERIFY(choiceDone);
    }
    QCOMPARE(name, QStringLiteral("OK"));
    // Nothing was typed, so the field still holds the start text.
    QCOMPARE(field.text, QStringLiteral("Band"));
    QCOMPARE(choice, 2);
    QVERIFY(!host.isDialogOpen());
    // Nothing else is delivered afterwards.
    QTest::qWait(20);
    QCOMPARE(name, QStringLiteral("OK"));
    QCOMPARE(choice, 2);
}

// A screen that goes away with questions still waiting ends them as closed, unanswered; a
// flow answered just before keeps its answer, and nothing crashes.
void TestPopupDialogs::hostGoneWhileQuestionsWait()
{
    test::ManualClock clock;
    // On the heap so that it can be destroyed in the middle of the test. The clock is declared
    // first and outlives it.
    auto host = std::make_unique<PopupHost>(clock, nullptr);
    TextFieldState field;
    QString name;
    int choice = 0;
    bool nameDone = false, choiceDone = false;
    record(getStringDialog(QStringLiteral("Name"), QStringLiteral("Band"), QString(), field, *host), &name, &nameDone);
    // Queued behind the open "Name" dialog, so this question is never shown.
    record(getTwoOptionsDialog(QStringLiteral("B"), QString(), QStringLiteral("Yes"), QStringLiteral("No"), *host), &choice,
           &choiceDone);
    host->answer(QStringLiteral("OK")); // its answer is on its way when the host goes
    // No event loop has run since answer(), so at this point one flow has an undelivered answer
    // and the other has none. Both resume below without a host and must not touch it.
    host.reset();
    QTRY_VERIFY(nameDone && choiceDone);
    QCOMPARE(name, QStringLiteral("OK")); // answered before the host went
    // An unanswered question ends with the same -1 as the back action. The start value 0 would
    // mean that the flow wrote no result.
    QCOMPARE(choice, -1);
}

void TestPopupDialogs::textDialogs_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("hint");
    QTest::newRow("text ok") << false << "Band" << QVariant(QStringLiteral("OK")) << "OK" << "Name";
    QTest::newRow("text cancel") << false << "Band" << QVariant(QStringLiteral("Cancel")) << "Cancel" << "Name";
    // An invalid QVariant stands for a dialog closed without a button and must read as "Cancel",
    // so callers only have two results to tell apart.
    QTest::newRow("text closed otherwise") << false << "" << QVariant() << "Cancel" << "Name";
    // The folder dialog brings its own hint, while the text dialog shows the one passed in.
    QTest::newRow("folder ok") << true << "/songs" << QVariant(QStringLiteral("OK")) << "OK" << "Enter valid path";
}

void TestPopupDialogs::textDialogs()
{
    QFETCH(bool, folder);
    QFETCH(QString, typed);
    QFETCH(QVariant, answer);
    QFETCH(QString, result);
    QFETCH(QString, hint);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    // Starts with a different text to prove that opening the dialog overwrites what the caller's
    // field held before.
    TextFieldState field{QStringLiteral("old")};
    QString got;
    bool done = false;
    if (folder)
        record(getDirectoryDialog(QStringLiteral("Folder"), QStringLiteral("/start"), field, host,
                                  QStringLiteral("Not a folder")),
               &got, &done);
    else
        record(getStringDialog(QStringLiteral("Name"), QStringLiteral("start"), QStringLiteral("Name"), field, host,
                               QStringLiteral("Name taken")),
               &got, &done);
    // The start text is in the field as soon as the dialog opens, before any answer.
    QCOMPARE(field.text, folder ? QStringLiteral("/start") : QStringLiteral("start"));
    QCOMPARE(host.dialogText(), field.text);
    QCOMPARE(host.dialogHint(), hint);
    QCOMPARE(host.dialogError(), folder ? QStringLiteral("Not a folder") : QStringLiteral("Name taken"));
    // Plays the part of typing; the text goes to the caller's field, while the answer only says
    // which button closed the dialog.
    host.setDialogText(typed);
    host.answer(answer);
    QTRY_VERIFY(done);
    QCOMPARE(got, result);
    // This holds for "Cancel" too: that row expects "Band" in the field although the dialog was
    // cancelled. Callers must check the returned string before they use the field.
    QCOMPARE(field.text, typed);
}

void TestPopupDialogs::folderPickerReplacesOrKeepsThePath_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("chosen") << true;
    QTest::newRow("picker cancelled") << false;
}

void TestPopupDialogs::folderPickerReplacesOrKeepsThePath()
{
    QFETCH(bool, picked);
    test::ManualClock clock;
    test::FakeFolderPicker picker;
    // Left without an answer, the fake picker acts as one the user cancelled.
    if (picked)
        picker.answer = QStringLiteral("/home/me/Songs");
    PopupHost host(clock, &picker);
    TextFieldState field;
    QString got;
    bool done = false;
    record(getDirectoryDialog(QStringLiteral("Folder"), QString(), field, host), &got, &done);
    // Typed after opening, so the check of lastStart can tell the current text from the start
    // text.
    host.setDialogText(QStringLiteral("/typed"));
    host.pickFolder();
    // The picker is reached through the event loop, hence the wait. One call is expected for one
    // request.
    QTRY_COMPARE(picker.calls, 1);
    QCOMPARE(picker.lastStart, QStringLiteral("/typed"));
    // A chosen folder replaces the typed path; a cancelled picker must leave it as it was.
    QTRY_COMPARE(host.dialogText(), picked ? QStringLiteral("/home/me/Songs") : QStringLiteral("/typed"));
    host.answer(QStringLiteral("OK"));
    QTRY_VERIFY(done);
    QCOMPARE(field.text, picked ? QStringLiteral("/home/me/Songs") : QStringLiteral("/typed"));
}

// Here answers are indexes from 0, unlike the two-option dialog. With three files 0 to 2 are
// valid, and 3, the size of the list, is the first value that must turn into -1.
void TestPopupDialogs::listDialog_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("first") << QVariant(0) << 0;
    QTest::newRow("last") << QVariant(2) << 2;
    QTest::newRow("tap outside") << QVariant(-1) << -1;
    QTest::newRow("beyond the list") << QVariant(3) << -1;
}

void TestPopupDialogs::listDialog()
{
    QFETCH(QVariant, answer);
    QFETCH(int, result);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    // The row "first" expects 0 as well, so for that row it is `done` that proves the flow
    // finished.
    int got = 0;
    bool done = false;
    record(showListDialog({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}, host), &got,
           &done);
    QCOMPARE(host.dialogTitle(), QStringLiteral("Select file from Dropbox"));
    QCOMPARE(host.dialogItems().size(), 3);
    host.answer(answer);
    QTRY_VERIFY(done);
    QCOMPARE(got, result);
}

// Each row: a sequence of messages "type:number" and the alert numbers open afterwards
// with the number of banners on screen.
void TestPopupDialogs::midiAlerts_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("open");
    QTest::addColumn<int>("onScreen");
    QTest::newRow("show twice shows one") << QStringList{"show:3", "show:3"} << QList<int>{3} << 1;
    QTest::newRow("toggle twice removes") << QStringList{"toggle:4", "toggle:4"} << QList<int>{} << 0;
    // Hiding a number without a record must do nothing, as must hiding one after closeAll.
    QTest::newRow("hide never shown") << QStringList{"hide:9"} << QList<int>{} << 0;
    // A flash adds a banner but no record, so isOpen() does not report it.
    QTest::newRow("flash is not recorded") << QStringList{"flash:1"} << QList<int>{} << 1;
    QTest::newRow("show then hide") << QStringList{"show:1", "show:2", "hide:1"} << QList<int>{2} << 1;
    QTest::newRow("close all then hide") << QStringList{"show:5", "closeAll", "hide:5"} << QList<int>{} << 0;
    // A swipe removes the banner only. The number 6 stays recorded, so the second show counts as a
    // repeat and adds nothing: one record, no banner.
    QTest::newRow("swiped away stays recorded") << QStringList{"show:6", "swipe", "show:6"} << QList<int>{6} << 0;
    // After the swipe 6 is still recorded, so the first toggle takes the record away and the
    // second shows the alert anew: one record, one banner.
    QTest::newRow("swiped then toggled twice") << QStringList{"show:6", "swipe", "toggle:6", "toggle:6"}
                                               << QList<int>{6} << 1;
}

void TestPopupDialogs::midiAlerts()
{
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, open);
    QFETCH(int, onScreen);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    MidiAlert alerts;
    for (const QString& step : messages) {
        // Has no number part, so it is handled before the split below, as is "swipe".
        if (step == QLatin1String("closeAll")) {
            closeMidiAlerts(alerts);
            continue;
        }
        if (step == QLatin1String("swipe")) {
            // Dismisses through the model, bypassing `alerts`, which is what lets the record and
            // the screen drift apart. Banners are addressed by id, so the id of the first row is
            // looked up first.
            host.banners()->dismiss(host.banners()->index(0).data(BannerModel::IdRole).toInt());
            continue;
        }
        const QStringList parts = step.split(QLatin1Char(':'));
        const QStringList types{"show", "hide", "toggle", "flash"};
        MidiAlertMessage message;
        // The position in `types` is cast to the enum, so the list must keep the enum's order.
        // "toggle:4" splits into "toggle" and "4", giving position 2 and number 4.
        message.type = MidiAlertMessageType(types.indexOf(parts.at(0)));
        message.number = parts.at(1).toInt();
        message.colour = QStringLiteral("B");
        message.text = QStringLiteral("Alert ") + parts.at(1);
        alerts.processMessage(message, host);
    }
    // Equal counts together with isOpen() for each expected number rule out extra records, as the
    // numbers within a row are distinct.
    QCOMPARE(alerts.openCount(), open.size());
    for (const int number : open)
        QVERIFY(alerts.isOpen(number));
    QCOMPARE(host.banners()->rowCount(), onScreen);
}

// The light backgrounds Y, O and W need black text, the others white.
void TestPopupDialogs::alertColours_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("text");
    QTest::newRow("B") << "B" << 0xFF2196F3u << 0xFFFFFFFFu;
    QTest::newRow("G") << "G" << 0xFF4CAF50u << 0xFFFFFFFFu;
    QTest::newRow("R") << "R" << 0xFFF44336u << 0xFFFFFFFFu;
    QTest::newRow("Y") << "Y" << 0xFFFFEB3Bu << 0xFF000000u;
    QTest::newRow("O") << "O" << 0xFFFF9800u << 0xFF000000u;
    QTest::newRow("P") << "P" << 0xFF9C27B0u << 0xFFFFFFFFu;
    QTest::newRow("E") << "E" << 0xFF757575u << 0xFFFFFFFFu;
    QTest::newRow("W") << "W" << 0xFFFFFFFFu << 0xFF000000u;
    QTest::newRow("K") << "K" << 0xFF000000u << 0xFFFFFFFFu;
    // Letters are matched exactly: lower case, an empty string and more than one letter all fall
    // back to the dark grey with white text.
    QTest::newRow("lower case b") << "b" << 0xFF424242u << 0xFFFFFFFFu;
    QTest::newRow("empty") << "" << 0xFF424242u << 0xFFFFFFFFu;
    QTest::newRow("two letters") << "BG" << 0xFF424242u << 0xFFFFFFFFu;
}

void TestPopupDialogs::alertColours()
{
    QFETCH(QString, letter);
    QFETCH(uint, background);
    QFETCH(uint, text);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    MidiAlert alerts;
    // Called without arguments to test the defaults, which are checked below as the top edge and
    // 1500 milliseconds.
    alerts.setAlertPosition();
    alerts.setFlashDuration();
    alerts.alertTextSize = 28;
    alerts.edgeOffset = 72;
    alerts.processMessage({7, MidiAlertMessageType::flash, letter, QStringLiteral("Solo")}, host);
    const QModelIndex row = host.banners()->index(0);
    QCOMPARE(row.data(BannerModel::BackgroundRole).value<QColor>().rgba(), background);
    QCOMPARE(row.data(BannerModel::TextColorRole).value<QColor>().rgba(), text);
    QCOMPARE(row.data(BannerModel::EdgeRole).toString(), QStringLiteral("top"));
    // The offset of 72 plus a margin of 8.
    QCOMPARE(row.data(BannerModel::EdgeMarginRole).toDouble(), 80.0);
    QCOMPARE(row.data(BannerModel::TextSizeRole).toDouble(), 28.0);
    QVERIFY(row.data(BannerModel::BoldRole).toBool());
    // A flash removes itself: still there at 1499 milliseconds, gone at 1500.
    clock.advance(1499);
    QCOMPARE(host.banners()->rowCount(), 1);
    clock.advance(1);
    QCOMPARE(host.banners()->rowCount(), 0);
}

// A prefix of three characters selects the action and is cut from the shown text: "[S]Capo 2"
// shows "Capo 2". The letter may be in either case, unlike the colour letters above.
void TestPopupDialogs::cantabileMidiAlert_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("shown");
    QTest::newRow("show") << QStringList{"[S]Capo 2"} << true << "Capo 2";
    QTest::newRow("lower-case toggle") << QStringList{"[t]Solo"} << true << "Solo";
    QTest::newRow("toggle twice") << QStringList{"[T]Solo", "[T]Solo"} << false << "";
    // The hide message carries no text, so the alert to close is not found by its text.
    QTest::newRow("show then hide") << QStringList{"[S]Solo", "[H]"} << false << "";
    // With an unknown prefix the text is not cut and the message only flashes: a banner appears,
    // but nothing is recorded as open. A text too short to hold a prefix is treated the same way.
    QTest::newRow("other prefix flashes whole") << QStringList{"[X]Solo"} << false << "[X]Solo";
    QTest::newRow("short text flashes") << QStringList{"[S"} << false << "[S";
}

void TestPopupDialogs::cantabileMidiAlert()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, open);
    QFETCH(QString, shown);
    test::ManualClock clock;
    PopupHost host(clock, nullptr);
    MidiAlert alerts;
    for (const QString& text : texts)
        showCantabileMidiAlert(text, alerts, host);
    // These messages carry no number and share alert number 1, so a second toggle closes what the
    // first one opened.
    QCOMPARE(alerts.isOpen(1), open);
    const BannerModel& banners = *host.banners();
    // An empty `shown` stands for no banner at all. The clock is not advanced here, so flashed
    // banners are still on screen.
    QCOMPARE(banners.rowCount(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty()) {
        QCOMPARE(banners.index(0).data(BannerModel::TextRole).toString(), shown);
        // The same orange that the letter "O" gives in the colour table above, for flashes and
        // lasting alerts alike.
        QCOMPARE(banners.index(0).data(BannerModel::BackgroundRole).value<QColor>().rgba(), 0xFFFF9800u);
    }
}

TAVRINE_TEST_MAIN(TestPopupDialogs)
#include "tst_popup_dialogs.moc"
