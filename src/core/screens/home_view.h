#pragma once

#include "core/links/midi_alert_message.h"

#include <QCoroTask>
#include <QString>

namespace tavrine {

// What the home screen's logic asks of the screen that shows it: banners, dialogs, the
// MIDI alert display and the other screens it opens. The Qt Quick home page implements it;
// tests record the calls.
class HomeView {
public:
    virtual ~HomeView() = default;

    // Banners (information, "Sync successful", alert) and the two Cantabile banners.
    virtual void showInform(const QString& text) = 0;
    virtual void showConfirm() = 0;
    virtual void showAlert(const QString& text) = 0;
    virtual void showCantabileAlert(const QString& text, double topOffset, double textSize) = 0;
    virtual void showCantabileMidiAlert(const QString& text) = 0;

    // The MIDI alert display.
    virtual void setupMidiAlerts(double textSize) = 0;
    virtual void processMidiAlert(const MidiAlertMessage& message) = 0;
    virtual void closeMidiAlerts() = 0;

    // A dialog with two buttons; 1 or 2 for the button pressed, -1 when it was closed
    // without an answer.
    virtual QCoro::Task<int> askTwoOptions(QString title, QString text, QString first, QString second) = 0;
    // A modal progress dialog with `message`; hideProgress closes it.
    virtual void showProgress(const QString& message) = 0;
    virtual void hideProgress() = 0;

    // Other screens: each completes when the screen closes. The song page gives back the row
    // of the song it showed last (-1 for none).
    virtual QCoro::Task<qint64> openSongPage() = 0;
    virtual QCoro::Task<> openSearchPage() = 0;
    virtual QCoro::Task<> openSyncPage() = 0;

    // Moves the list so that `row` shows: at once, or animated (200 ms, the row 30 % down).
    virtual void scrollToRow(qint64 row, bool animated) = 0;
    // The window goes: geometry stored, links closing.
    virtual void closeWindow() = 0;
};

} // namespace tavrine
