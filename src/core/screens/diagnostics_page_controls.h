#pragma once

#include "core/screens/diagnostics_link_tests.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>

namespace tavrine {

class Clock;
class DiagnosticsPageManager;
class PlatformRegistry;

// The diagnostics screen's state and buttons: five tabs, each with its text and its status
// writer, the running state of the three link tests, and which button is enabled when. The
// QML page lays it out; the reports come from DiagnosticsPageManager.
class DiagnosticsPageControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool midiListening READ midiListening NOTIFY runningChanged)
    Q_PROPERTY(bool cantabileConnected READ cantabileConnected NOTIFY runningChanged)
    Q_PROPERTY(bool connectConnected READ connectConnected NOTIFY runningChanged)
    Q_PROPERTY(bool testRunning READ testRunning NOTIFY runningChanged)
public:
    enum Tab { profileTab = 0, filesTab = 1, midiTab = 2, cantabileTab = 3, connectTab = 4 };
    Q_ENUM(Tab)
    static constexpr int kTabCount = 5;
    static constexpr std::chrono::milliseconds kProfileLinePause{1};
    static constexpr std::chrono::milliseconds kLinePause{3};

    DiagnosticsPageControls(DiagnosticsPageManager& manager, Clock& clock, PlatformRegistry& platform,
                            QObject* parent = nullptr);
    ~DiagnosticsPageControls() override;

    int tab() const { return m_tab; }
    QString title() const;
    // The selected tab's text.
    QString text() const { return m_texts.at(size_t(m_tab)); }
    QString textOf(int tab) const;
    bool midiListening() const { return m_midiListening; }
    bool cantabileConnected() const { return m_cantabileConnected; }
    bool connectConnected() const { return m_connectConnected; }
    // The test of the selected tab runs (its start buttons are off, its stop button on).
    bool testRunning() const;

    static QString tabLabel(int tab);
    // No report, test start or stop is under way (the links' own work may still be).
    bool idle() const { return m_inFlight == 0; }

    // The screen was opened: every text and state as on a first opening.
    Q_INVOKABLE void open();
    // After the first frame: the profile report.
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void selectTab(int tab);
    // "List Files", the reprint button and "Check Song PCs" of the selected tab.
    Q_INVOKABLE void listFiles();
    Q_INVOKABLE void reprint();
    Q_INVOKABLE void checkSongPCs();
    // "Connect & Listen" (or "Connect") and "Disconnect" of the selected tab.
    Q_INVOKABLE void startTest();
    Q_INVOKABLE void stopTest();
    // Puts the selected tab's whole text on the clipboard; false without a clipboard.
    Q_INVOKABLE bool copy();
    // Stops what runs, then announces closed().
    Q_INVOKABLE void leave();

    // The same steps, awaitable for tests.
    QCoro::Task<> runProfileReport();
    QCoro::Task<> changeTab(int tab);
    QCoro::Task<> runFilesReport();
    QCoro::Task<> runReprint();
    QCoro::Task<> runStartTest();
    QCoro::Task<> runStopTest();
    QCoro::Task<> runLeave();
    QCoro::Task<> runSongCheck();

Q_SIGNALS:
    void tabChanged();
    void textChanged();
    void runningChanged();
    void scrollToTopRequested();
    void scrollToEndRequested();
    // The screen may close now: every test is stopped.
    void closed();

private:
    class InFlight;
    struct TurnAwaiter;
    // Runs `step` once no other report or test start of `tab` runs, so the lines of two
    // operations never mix in one text. Stopping a test does not wait: it must end a start
    // that still waits for its link.
    QCoro::Task<> runExclusive(int tab, std::function<QCoro::Task<>()> step);
    StatusWriter writerFor(int tab);
    QCoro::Task<> writeLine(int tab, QString line);
    QCoro::Task<> stopTestOf(int tab);
    QCoro::Task<> printConfiguration(int tab);
    void clearText(int tab);
    void setRunning(int tab, bool running);
    bool runningOf(int tab) const;

    DiagnosticsPageManager& m_manager;
    Clock& m_clock;
    PlatformRegistry& m_platform;
    int m_tab = profileTab;
    std::array<QString, kTabCount> m_texts;
    bool m_midiListening = false;
    bool m_cantabileConnected = false;
    bool m_connectConnected = false;
    // Counts the starts of each tab's test.
    std::array<quint64, kTabCount> m_starts{};
    std::array<bool, kTabCount> m_busy{};
    // The operations waiting for their turn on each tab, first come first.
    std::array<std::deque<std::coroutine_handle<>>, kTabCount> m_waiting;
    int m_inFlight = 0;
};

} // namespace tavrine
