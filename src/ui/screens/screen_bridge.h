#pragma once

#include "core/screens/home_view.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class MidiAlert;
class NavigationStack;
class PopupHost;
class SongPageManager;
class SyncPageManager;
class WindowManager;

// Puts the screens' logic on the Qt Quick shell: banners and dialogs through the window's
// PopupHost, MIDI alerts through the shared alert display, other screens through the
// navigation stack. One object serves the home screen and the song page (the song page
// uses only its messages, the search screen its messages and the song page).
class ScreenBridge : public QObject, public HomeView {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenBridge)
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY progressChanged)
public:
    ScreenBridge(PopupHost& popups, MidiAlert& alerts, NavigationStack& navigation, SyncPageManager& sync,
                 SongPageManager& songPage, WindowManager* window, QObject* parent = nullptr);

    QString progressText() const { return m_progressText; }
    bool progressShown() const { return m_progressShown; }

    // ScreenMessages
    void showInform(const QString& text) override;
    void showCantabileAlert(const QString& text, double topOffset, double textSize) override;
    void showCantabileMidiAlert(const QString& text) override;
    void setupMidiAlerts(double topOffset, double textSize, std::optional<MidiAlertPosition> position) override;
    void processMidiAlert(const MidiAlertMessage& message) override;
    void closeMidiAlerts() override;

    // HomeView
    void showConfirm() override;
    void showAlert(const QString& text) override;
    QCoro::Task<int> askTwoOptions(QString title, QString text, QString first, QString second) override;
    void showProgress(const QString& message) override;
    void hideProgress() override;
    QCoro::Task<qint64> openSongPage(SongPageQueue queue) override;
    QCoro::Task<> openSearchPage() override;
    QCoro::Task<> openSyncPage() override;
    QCoro::Task<> openSettingsPage() override;
    QCoro::Task<> openDiagnosticsPage() override;
    QCoro::Task<> openAboutPage() override;
    void scrollToRow(qint64 row, bool animated) override;
    void closeWindow() override;

    // The settings screen's links to the profiles and sources screens.
    Q_INVOKABLE void openProfilesPage();
    Q_INVOKABLE void openSourcesPage();

Q_SIGNALS:
    void progressChanged();
    // The home list moves so that `row` shows.
    void scrollRequested(qint64 row, bool animated);

private:
    QCoro::Task<> pushPage(QString page);

    PopupHost& m_popups;
    MidiAlert& m_alerts;
    NavigationStack& m_navigation;
    SyncPageManager& m_sync;
    SongPageManager& m_songPage;
    WindowManager* m_window;
    QString m_progressText;
    bool m_progressShown = false;
};

} // namespace tavrine
