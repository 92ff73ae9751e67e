// The settings screen learns a MIDI command from a real interface: RtMidi over a JACK server
// (scripts/test starts one with the dummy driver), a second JACK client playing the pedal.

#include "core/app/service_registry.h"
#include "core/screens/settings_page_logic.h"
#include "support/fake_platform.h"
#include "support/jack_peer.h"
#include "support/library_fixture.h"
#include "support/ui/jack_midi.h"
#include "ui/app_entry.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace tavrine;

// Starts the program on a fake platform with JACK MIDI registered, selects a second JACK client as
// the input and checks that a note sent by it becomes the learned command. The window is needed
// because opening the settings screen is what gets the device list read; the choice and the
// learning then go straight to the settings manager and its model.
class TestSettingsPageJackIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void learnsANoteFromTheInterface();
};

void TestSettingsPageJackIntegration::learnsANoteFromTheInterface()
{
    // Without the variable there is no server to connect to, so the test is skipped, not failed.
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_JACK"))
        QSKIP("no JACK server for this run (scripts/test starts one)");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    test::JackPeer peer;
    QVERIFY(peer.open());
    test::FakePlatform platform;
    // Registered before the program is built on this registry.
    test::registerJackMidi(platform);
    test::LibraryFixture library(platform);
    library.start();
    platform.preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    QQuickView window;
    App app(platform.registry, window);
    QVERIFY(app.start());
    window.resize(500, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    SettingsPageManager& settings = app.services().get<SettingsPageManager>();
    QQuickItem* drawerEntry = window.contentItem()->findChild<QQuickItem*>(QStringLiteral("settingsEntry"));
    QVERIFY(drawerEntry);
    QVERIFY(QMetaObject::invokeMethod(drawerEntry, "clicked"));
    // The device list is read after the screen's first frame.
    const QString name = QString::fromLatin1(test::JackPeer::kName);
    QTRY_VERIFY(std::any_of(settings.midiInterfaces().cbegin(), settings.midiInterfaces().cend(),
                            [&](const auto& choice) { return choice.first == name; }));

    SettingsEntryModel* midi = settings.screen(QStringLiteral("midi"));
    QVERIFY(midi);
    // A copy, so that the position found below refers to one fixed list.
    const auto choices = settings.midiInterfaces();
    int device = -1;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].first == name)
            device = i;
    }
    // choose takes a position and returns a message, empty when accepted. The input is set before
    // learning begins, since the note has to come from it.
    QVERIFY(midi->choose(midi->rowOfKey(QStringLiteral("midiInPort")), device).isEmpty());
    settings.learnMidi(QStringLiteral("midiInKeyNextSong"));
    QCOMPARE(settings.learningKey(), QStringLiteral("midiInKeyNextSong"));
    // Note on, channel 1, note 0x3C = 60, velocity 0x64 = 100. Note 60 is shown as "N C4".
    peer.send(QStringLiteral("90 3C 64"));
    // The note arrives through the JACK server at its own pace, so the end of learning is waited
    // for.
    QTRY_COMPARE(settings.learningKey(), QString());
    const QModelIndex next = midi->index(midi->rowOfKey(QStringLiteral("midiInKeyNextSong")));
    QCOMPARE(midi->data(next, SettingsEntryModel::ValueTextRole).toString(), QStringLiteral("N C4"));
}

TAVRINE_TEST_MAIN(TestSettingsPageJackIntegration)
#include "tst_settings_page_jack_integration.moc"
