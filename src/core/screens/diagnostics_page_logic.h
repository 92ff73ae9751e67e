#pragma once

#include "core/screens/diagnostics_link_tests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

namespace tavrine {

class CantabileHelper;
class Clock;
class GlobalDataManager;
class MidiHelper;
class TLConnectHelper;

// The reports of the diagnostics screen: what the program works with (the active profile and
// library, the files of the home data directory) and the tests of the three links. Every
// operation writes its lines through the writer it is given, one after the other, and reads
// the active profile at the moment it runs.
class DiagnosticsPageManager {
public:
    DiagnosticsPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                           TLConnectHelper& connect, Clock& clock);

    QCoro::Task<> doProfileDiagnostics(StatusWriter writer);
    QCoro::Task<> doFilesDiagnostics(StatusWriter writer);

    QCoro::Task<> checkMidiConfig(StatusWriter writer);
    QCoro::Task<bool> midiListen(StatusWriter writer);
    QCoro::Task<> midiStopListen(StatusWriter writer);
    // The songs of the current source without an outgoing and without an incoming program change.
    QCoro::Task<> midiCheckSongs(StatusWriter writer);

    QCoro::Task<> cantabilePrintConfiguration(StatusWriter writer);
    QCoro::Task<bool> cantabileConnect(StatusWriter writer);
    QCoro::Task<> cantabileDisconnect(StatusWriter writer);

    QCoro::Task<> tlListConfiguration(StatusWriter writer);
    QCoro::Task<bool> tlcConnect(StatusWriter writer);
    QCoro::Task<> tlcDisconnect(StatusWriter writer);

    // The order of the Files report: a file sorts by (its folder, its name), any other entry by
    // (its path, ""), each part by code units. Negative, zero or positive like strcmp.
    static int comparePaths(const QFileInfo& a, const QFileInfo& b);
    // "2024-03-07, 09:05" in local time.
    static QString formatDateTime(const QDateTime& time);

private:
    GlobalDataManager& m_globals;
    DiagnosticsMidiTest m_midiTest;
    DiagnosticsCantabileTest m_cantabileTest;
    DiagnosticsConnectTest m_connectTest;
};

} // namespace tavrine
