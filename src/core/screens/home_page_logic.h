#pragma once

#include "core/control/input_router.h"
#include "core/links/connection_status.h"
#include "core/links/midi_alert_message.h"
#include "core/screens/link_connections.h"
#include "core/profile/settings.h"
#include "core/screens/home_list_model.h"
#include "core/screens/name_list_model.h"
#include "core/screens/pedal_highlight.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace tavrine {

class Clock;
class GlobalDataManager;
class HomeView;
class LinkConnections;
class SyncPageManager;
class WakeLock;

// The sizes of the home screen's elements for the profile's list text size.
struct HomeSizes {
    double text = 20;     // title bar, drawer header
    double title = 16;    // row titles, profile names, alert text
    double subtitle = 14; // row subtitles, drawer header profile name
    double drawer = 14;   // drawer entries
    double icon = 24;     // row and title-bar icons
    double titlePadding = 0;
    bool operator==(const HomeSizes&) const = default;
};

// The column of the size tables for `listTextSize` (0 automatic, 1 small, 2 medium, 3 large).
HomeSizes homeSizesFor(qint64 listTextSize, bool bigScreen);

// Logic of the home screen: the shown list, the start-up sequence that runs once the window
// is up (sync, first list, links), the links' events while the home screen is visible (a
// program change or a TL Connect song change opens a row), and leaving the program.
class HomePageManager : public QObject, public CommandReceiver {
    Q_OBJECT
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY listChanged)
    Q_PROPERTY(tavrine::HomeListModel* list READ list CONSTANT)
    Q_PROPERTY(qint64 lastViewedIndex READ lastViewedIndex NOTIFY listChanged)
    Q_PROPERTY(qint64 selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY listChanged)
    Q_PROPERTY(bool welcomeMode READ welcomeMode NOTIFY modeChanged)
    Q_PROPERTY(bool profileSelectMode READ profileSelectMode NOTIFY modeChanged)
    Q_PROPERTY(bool dontShowWelcome READ dontShowWelcome WRITE setDontShowWelcome NOTIFY modeChanged)
    Q_PROPERTY(tavrine::NameListModel* setlists READ setlists CONSTANT)
    Q_PROPERTY(tavrine::NameListModel* books READ books CONSTANT)
    Q_PROPERTY(tavrine::NameListModel* profiles READ profiles CONSTANT)
    Q_PROPERTY(QString profileName READ profileName NOTIFY contentChanged)
    Q_PROPERTY(bool midiShown READ midiShown NOTIFY contentChanged)
    Q_PROPERTY(bool connectShown READ connectShown NOTIFY contentChanged)
    Q_PROPERTY(bool cantabileShown READ cantabileShown NOTIFY contentChanged)
    Q_PROPERTY(bool hideArtist READ hideArtist NOTIFY contentChanged)
    Q_PROPERTY(double textSize READ textSize NOTIFY contentChanged)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY contentChanged)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY contentChanged)
    Q_PROPERTY(double drawerSize READ drawerSize NOTIFY contentChanged)
    Q_PROPERTY(double iconSize READ iconSize NOTIFY contentChanged)
    Q_PROPERTY(double titlePadding READ titlePadding NOTIFY contentChanged)
public:
    static constexpr qint64 kBackWindowSeconds = 3;

    // `wakeLock` may be null (a platform without one): the display then sleeps as it likes.
    HomePageManager(GlobalDataManager& globals, LinkConnections& links, InputRouter& input, SyncPageManager& sync,
                    Clock& clock, WakeLock* wakeLock, QObject* parent = nullptr);
    ~HomePageManager() override;

    void setView(HomeView* view) { m_view = view; }

    QString listTitle() const { return m_listTitle; }
    HomeListModel* list() { return &m_model; }
    qint64 lastViewedIndex() const { return m_lastViewedIndex; }
    // What an empty list tells the user to do next: choose a source, sync the chosen one, or
    // nothing (a list that is empty while the library is not).
    QString emptyHint() const;
    bool welcomeMode() const { return m_welcomeMode; }
    bool profileSelectMode() const { return m_profileSelectMode; }
    bool dontShowWelcome() const { return m_dontShowWelcome; }
    void setDontShowWelcome(bool on);
    QStringList setlistNames() const;
    QStringList bookNames() const;
    QStringList profileNames() const;
    // The same names as models for the drawer and the profile selector.
    NameListModel* setlists() { return &m_setlists; }
    NameListModel* books() { return &m_books; }
    NameListModel* profiles() { return &m_profiles; }
    QString profileName() const;
    bool midiShown() const { return m_drawnProfile.midi; }
    bool connectShown() const { return m_drawnProfile.tavrineConnect; }
    bool cantabileShown() const { return m_drawnProfile.cantabileNetwork; }
    bool hideArtist() const { return m_drawnProfile.hideArtist; }
    const HomeSizes& sizes() const { return m_sizes; }
    double textSize() const { return m_sizes.text; }
    double titleSize() const { return m_sizes.title; }
    double subtitleSize() const { return m_sizes.subtitle; }
    double drawerSize() const { return m_sizes.drawer; }
    double iconSize() const { return m_sizes.icon; }
    double titlePadding() const { return m_sizes.titlePadding; }

    // The screen was created: reads the start-up flags and the window settings.
    Q_INVOKABLE void start();
    // The screen's first frame was drawn: the rest of the start-up, as the flags say.
    Q_INVOKABLE void firstFrameShown();

    // The welcome screen's OK, and a choice in the profile selector.
    Q_INVOKABLE void welcomeOk();
    Q_INVOKABLE void selectProfile(const QString& name);
    Q_INVOKABLE void showProfileSelector();

    // The drawer's lists (indexes into setlistNames / bookNames).
    Q_INVOKABLE void loadAllSongs();
    Q_INVOKABLE void loadSetlistAt(int index);
    Q_INVOKABLE void loadBookAt(int index);
    // Shows the list that `load` makes the global current list (a setlist of the user's own):
    // its name in the title bar, its first row at the top.
    void loadList(std::function<void()> load);
    // The library was read again while the program runs and the global current list with it:
    // the list is drawn again where it is, with its title.
    void showListAgain();

    // A row was tapped: the song page opens on it.
    Q_INVOKABLE void showSong(qint64 row);
    Q_INVOKABLE void openSearch();
    // The drawer's "About".
    Q_INVOKABLE void openAbout();
    // The drawer's "Sync".
    Q_INVOKABLE void syncNow();
    // The drawer's "Settings": the links close while the settings screen is open and reopen
    // with the profile it leaves behind.
    Q_INVOKABLE void openSettings();
    // The drawer's "Diagnostics": the links are closed while the diagnostics screen tests them.
    Q_INVOKABLE void openDiagnostics();

    // The title bar's link buttons.
    Q_INVOKABLE void pressMidi();
    Q_INVOKABLE void pressConnect();
    Q_INVOKABLE void pressCantabile();

    // The row of the hands-free highlight (keys and MIDI pedals), -1 for none.
    qint64 selectedRow() const { return m_pedal.row(); }
    // Hands-free: next and previous move the highlight over the songs of the list; play and
    // universal open the highlighted song (the first song when none is highlighted).
    bool receiveCommand(const Command& command) override;

    // The back request: true when the program may leave.
    Q_INVOKABLE bool backRequested();
    // The window's close button and the drawer's "Exit".
    Q_INVOKABLE void windowClosing();

    // Start-up steps, awaitable for tests.
    QCoro::Task<> doPostInit();
    QCoro::Task<> startupSync();
    QCoro::Task<> initializeView(Settings profile);
    QCoro::Task<> openConnections(Settings profile);
    QCoro::Task<> closeConnections(Settings profile);
    QCoro::Task<> showSongAndWait(qint64 row);
    QCoro::Task<> openSettingsAndWait();
    QCoro::Task<> openDiagnosticsAndWait();

    // The links' events while the home screen is visible.
    void onMidiProgramChange(int program);
    void onMidiCode(qint64 code);
    void onProgramChange(int program);
    void onNetworkSongLoad(const QString& text);
    void onCantabileControlChange(int value);
    void onSongStateChange(const QString& text);
    void onMidiAlert(const MidiAlertMessage& message);

Q_SIGNALS:
    void listChanged();
    void modeChanged();
    void contentChanged();
    void selectedRowChanged();

private:
    QCoro::Task<> askToSync();
    QCoro::Task<> syncMe();
    QCoro::Task<> syncMeSilent();
    QCoro::Task<> selectProfileSteps(QString name);
    QCoro::Task<> openSearchAndWait();
    QCoro::Task<> openAboutAndWait();
    void openRowForSong(qint64 songId);
    void takeLinks();
    // Copies the profile and the global current list into what the screen draws.
    void redraw();
    // The list is read on stage too: the display stays awake while the home screen shows.
    void keepDisplayAwake();

    GlobalDataManager& m_globals;
    LinkConnections& m_links;
    SyncPageManager& m_sync;
    Clock& m_clock;
    WakeLock* m_wakeLock;
    HomeView* m_view = nullptr;
    HomeListModel m_model;
    NameListModel m_setlists;
    NameListModel m_books;
    NameListModel m_profiles;
    QString m_listTitle = QStringLiteral("All Songs");
    qint64 m_lastViewedIndex = -1;
    bool m_welcomeMode = true;
    bool m_profileSelectMode = false;
    bool m_dontShowWelcome = false;
    std::optional<qint64> m_lastBackPressMs;
    Settings m_drawnProfile;
    HomeSizes m_sizes;
    PedalHighlight m_pedal;
    std::unique_ptr<LinkLease> m_linkLease;
    std::unique_ptr<InputLease> m_inputLease;
};

} // namespace tavrine
