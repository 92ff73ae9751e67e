#pragma once

#include "core/screens/screen_messages.h"
#include "core/screens/song_page_opener.h"

#include <QCoroTask>
#include <QString>

namespace tavrine {

// What the home screen's logic asks of the screen that shows it, beyond the links'
// messages: banners, dialogs and the other screens it opens. The Qt Quick home page
// implements it; tests record the calls.
class HomeView : public ScreenMessages, public SongPageOpener {
public:
    // The "Sync successful" and alert banners.
    virtual void showConfirm() = 0;
    virtual void showAlert(const QString& text) = 0;

    // A dialog with two buttons; 1 or 2 for the button pressed, -1 when it was closed
    // without an answer.
    virtual QCoro::Task<int> askTwoOptions(QString title, QString text, QString first, QString second) = 0;
    // A modal progress dialog with `message`; hideProgress closes it.
    virtual void showProgress(const QString& message) = 0;
    virtual void hideProgress() = 0;

    // Other screens (the song page too, through SongPageOpener): each completes when the
    // screen closes.
    virtual QCoro::Task<> openSearchPage() = 0;
    virtual QCoro::Task<> openSyncPage() = 0;
    virtual QCoro::Task<> openSettingsPage() = 0;
    virtual QCoro::Task<> openDiagnosticsPage() = 0;
    virtual QCoro::Task<> openAboutPage() = 0;

    // Moves the list so that `row` shows: at once, or animated (200 ms, the row 30 % down).
    virtual void scrollToRow(qint64 row, bool animated) = 0;
    // The window goes: geometry stored, links closing.
    virtual void closeWindow() = 0;
};

} // namespace tavrine
