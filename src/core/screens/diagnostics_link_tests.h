#pragma once

#include "core/profile/settings.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

namespace tavrine {

class CantabileHelper;
class Clock;
class MidiHelper;
class TLConnectHelper;

// Appends one line to a diagnostics tab; the step completes once the line is shown.
using StatusWriter = std::function<QCoro::Task<>(QString line)>;
// What starts a listed item in a diagnostics tab.
inline const QString kDiagnosticsBullet = QStringLiteral(" • ");

// How a link test waits for its link to come up: it looks every 10 ms, at most 1000 times.
inline constexpr std::chrono::milliseconds kLinkTestPollInterval{10};
inline constexpr int kLinkTestPolls = 1000;

enum class LinkTestPoll { up, timedOut, abandoned };
// Polls `done` on the clock as the link tests do, until it holds, the polls run out, or
// `abandoned` holds (the test was stopped meanwhile).
QCoro::Task<LinkTestPoll> pollLinkTest(Clock& clock, std::function<bool()> done, std::function<bool()> abandoned);

// The MIDI tab's configuration report and listening test. The test takes the MIDI link over:
// every line the link logs (connection messages, each message received) goes to the tab.
class DiagnosticsMidiTest {
public:
    DiagnosticsMidiTest(MidiHelper& midi, Clock& clock) : m_midi(midi), m_clock(clock) {}

    QCoro::Task<> checkMidiConfig(Settings profile, StatusWriter writer);
    QCoro::Task<bool> midiListen(Settings profile, StatusWriter writer);
    QCoro::Task<> midiStopListen(StatusWriter writer);

private:
    MidiHelper& m_midi;
    Clock& m_clock;
    // Advanced by every start and stop, so a start that is still waiting knows it was stopped.
    quint64 m_run = 0;
};

// The Cantabile tab's configuration report and connection test.
class DiagnosticsCantabileTest {
public:
    DiagnosticsCantabileTest(CantabileHelper& cantabile, Clock& clock) : m_cantabile(cantabile), m_clock(clock) {}

    QCoro::Task<> cantabilePrintConfiguration(Settings profile, StatusWriter writer);
    QCoro::Task<bool> cantabileConnect(Settings profile, StatusWriter writer);
    QCoro::Task<> cantabileDisconnect(StatusWriter writer);

private:
    CantabileHelper& m_cantabile;
    Clock& m_clock;
    // Advanced by every start and stop, so a start that is still waiting knows it was stopped.
    quint64 m_run = 0;
};

// The TL Connect tab's configuration report and connection test, as master or as slave.
class DiagnosticsConnectTest {
public:
    DiagnosticsConnectTest(TLConnectHelper& connect, Clock& clock) : m_connect(connect), m_clock(clock) {}

    QCoro::Task<> tlListConfiguration(Settings profile, StatusWriter writer);
    QCoro::Task<bool> tlcConnect(Settings profile, StatusWriter writer);
    QCoro::Task<> tlcDisconnect(Settings profile, StatusWriter writer);

private:
    TLConnectHelper& m_connect;
    Clock& m_clock;
    // Advanced by every start and stop, so a start that is still waiting knows it was stopped.
    quint64 m_run = 0;
};

} // namespace tavrine
