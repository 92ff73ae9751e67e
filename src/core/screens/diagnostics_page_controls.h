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
#include <memory>

namespace tavrine {

class Clock;
class Timer;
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
    // Lines are collected and added to the text once per display frame, so a report of
    // thousands of lines lays its text out a few times, not once per line.
    static constexpr std::chrono::milliseconds kFrameInterval{16};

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
    // Stops the reports at once and the link tests, then announces closed() as soon as no
    // link is being started or stopped.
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
    class LinkWork;
    struct TurnAwaiter;
    // Runs `step` once no other report or test start of `tab` runs, so the lines of two
    // operations never mix in one text. Stopping a test does not wait: it must end a start
    // that still waits for its link.
    QCoro::Task<> runExclusive(int tab, std::function<QCoro::Task<>()> step);
    // A report's writer: its lines are dropped once the screen is left or opened again. A link
    // test's writer keeps writing, so that the link's last words still show.
    StatusWriter reportWriterFor(int tab);
    StatusWriter writerFor(int tab);
    void writeLine(int tab, const QString& line);
    // Adds the lines collected since the last frame to their texts.
    void flushLines();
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
    // Link test starts and stops under way: the screen closes only once they are done.
    int m_linkWork = 0;
    // Advanced when the screen is left or opened: reports of before stop writing.
    quint64 m_reportGeneration = 0;
    std::array<QString, kTabCount> m_pendingLines;
    std::unique_ptr<Timer> m_flushTimer;
};

} // namespace tavrine
