/*
 * Passes the screens' requests on to the popup host, the MIDI alert display, the navigation stack
 * and the window; the only state of its own is the progress text and its flag. The methods that
 * open a screen and return a task stay suspended in push until that screen is popped, so their
 * callers go on after it closes. Whatever a page needs is set before the push, because push asks
 * for the page before it first suspends.
 */
#include "ui/screens/screen_bridge.h"

#include "core/links/midi_alert.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "core/perform/song_page_logic.h"
#include "core/platform/platform_services.h"
#include "core/screens/link_connections.h"
#include "core/screens/sync_page_logic.h"
#include "ui/shell/navigation_stack.h"

namespace tavrine {

// The references are kept, not owned, so those objects must outlive the bridge; the window pointer
// may be null.
ScreenBridge::ScreenBridge(PopupHost& popups, MidiAlert& alerts, NavigationStack& navigation, SyncPageManager& sync,
                           SongPageManager& songPage, WindowManager* window, QObject* parent)
    : QObject(parent),
      m_popups(popups),
      m_alerts(alerts),
      m_navigation(navigation),
      m_sync(sync),
      m_songPage(songPage),
      m_window(window)
{
}

void ScreenBridge::showInform(const QString& text) { showSnackInform(text, m_popups); }

void ScreenBridge::showCantabileAlert(const QString& text, double topOffset, double textSize)
{
    // The qualification is needed: inside the class the bare name finds this method, which hides
    // the free function, and the call would not compile.
    tavrine::showCantabileAlert(text, m_popups, topOffset, textSize);
}

void ScreenBridge::showCantabileMidiAlert(const QString& text) { tavrine::showCantabileMidiAlert(text, m_alerts, m_popups); }

void ScreenBridge::setupMidiAlerts(double topOffset, double textSize, std::optional<MidiAlertPosition> position)
{
    m_alerts.alertTextSize = textSize;
    m_alerts.setFlashDuration();
    // Without a position the alerts keep the one set before.
    if (position)
        m_alerts.alertPosition = *position;
    m_alerts.edgeOffset = topOffset;
}

void ScreenBridge::processMidiAlert(const MidiAlertMessage& message) { m_alerts.processMessage(message, m_popups); }

void ScreenBridge::closeMidiAlerts() { tavrine::closeMidiAlerts(m_alerts); }

void ScreenBridge::showConfirm() { showSnackConfirm(m_popups); }

void ScreenBridge::showAlert(const QString& text) { showSnackAlert(text, m_popups); }

// The strings are taken by value so that they live in the coroutine's frame while the dialog is
// open; references could dangle once the caller has moved on.
QCoro::Task<int> ScreenBridge::askTwoOptions(QString title, QString text, QString first, QString second)
{
    co_return co_await getTwoOptionsDialog(title, text, first, second, m_popups);
}

void ScreenBridge::showProgress(const QString& message)
{
    m_progressText = message;
    // Both values are set before the signal, since the two properties share it and bindings read
    // them at once.
    m_progressShown = true;
    Q_EMIT progressChanged();
}

void ScreenBridge::hideProgress()
{
    // The text stays as it was, so the flag alone tells whether progress shows.
    m_progressShown = false;
    Q_EMIT progressChanged();
}

// The page opens on the queue as it shows (its controls start the engine then).
QCoro::Task<qint64> ScreenBridge::openSongPage(SongPageQueue queue)
{
    m_songPage.setQueue(std::move(queue));
    const QVariant result = co_await m_navigation.push(QStringLiteral("SongPage.qml"));
    bool ok = false;
    const qint64 row = result.toLongLong(&ok);
    // A page popped with 7 gives 7; one closed with no result gives an invalid QVariant, which
    // does not convert, and so -1.
    co_return ok ? row : -1;
}

QCoro::Task<> ScreenBridge::openSearchPage() { co_await m_navigation.push(QStringLiteral("SearchPage.qml")); }

QCoro::Task<> ScreenBridge::openAboutPage() { co_await m_navigation.push(QStringLiteral("AboutPage.qml")); }

// The sync screen runs the sync as soon as it shows and closes when it is done, or when the
// user leaves it after the sync.
QCoro::Task<> ScreenBridge::openSyncPage()
{
    m_sync.open();
    co_await m_navigation.push(QStringLiteral("MySyncPage.qml"));
}

QCoro::Task<> ScreenBridge::openSettingsPage()
{
    co_await m_navigation.push(QStringLiteral("SettingsPage.qml"));
}
QCoro::Task<> ScreenBridge::openDiagnosticsPage() { co_await m_navigation.push(QStringLiteral("DiagnosticsPage.qml")); }

// Nobody waits for these screens: the settings screen reads the profiles and sources again
// when it comes back to the front.
void ScreenBridge::openProfilesPage() { startDetached(pushPage(QStringLiteral("ProfilesPage.qml"))); }

void ScreenBridge::openSourcesPage() { startDetached(pushPage(QStringLiteral("SourcesPage.qml"))); }

// Owns its copy of the page name, as the detached task outlives the method that started it.
QCoro::Task<> ScreenBridge::pushPage(QString page) { co_await m_navigation.push(std::move(page)); }

void ScreenBridge::scrollToRow(qint64 row, bool animated) { Q_EMIT scrollRequested(row, animated); }

void ScreenBridge::closeWindow()
{
    if (m_window)
        m_window->destroy();
}

} // namespace tavrine
