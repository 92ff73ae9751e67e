#pragma once

#include "core/control/input_router.h"
#include "core/links/midi_alert_message.h"
#include "core/perform/song_page_logic.h"
#include "core/profile/settings.h"

#include <QObject>
#include <memory>
#include <optional>

namespace tavrine {

class GlobalDataManager;
class LinkConnections;
class LinkLease;
class PlatformRegistry;
class ScreenMessages;
class WakeLock;
class WindowManager;

// The sizes of the song page's bars for the profile's header, footer and button bar sizes.
struct SongPageSizes {
    double titleBarHeight = 48;
    double titleTextSize = 18;
    double metronomeDotSize = 40;
    double titleButtonSize = 24;
    double statusBarHeight = 30;
    double statusTextSize = 16;
    double linkBannerOffset = 48;
    double buttonHeight = 60;
    double buttonSymbolSize = 36;
    bool operator==(const SongPageSizes&) const = default;
};
SongPageSizes songPageSizesFor(const Settings& profile);

// Everything on the song page that steers the performance and is not the song itself: the
// profile's keys, the links' events while the page is visible, the title bar's link buttons
// and the bars' sizes. Each ends in the engine's doAction (or a jump in the list).
class SongPageControls : public QObject, public CommandReceiver {
    Q_OBJECT
    Q_PROPERTY(bool midiShown READ midiShown NOTIFY profileChanged)
    Q_PROPERTY(bool connectShown READ connectShown NOTIFY profileChanged)
    Q_PROPERTY(bool cantabileShown READ cantabileShown NOTIFY profileChanged)
    Q_PROPERTY(double titleBarHeight READ titleBarHeight NOTIFY profileChanged)
    Q_PROPERTY(double titleTextSize READ titleTextSize NOTIFY profileChanged)
    Q_PROPERTY(double metronomeDotSize READ metronomeDotSize NOTIFY profileChanged)
    Q_PROPERTY(double titleButtonSize READ titleButtonSize NOTIFY profileChanged)
    Q_PROPERTY(double statusBarHeight READ statusBarHeight NOTIFY profileChanged)
    Q_PROPERTY(double statusTextSize READ statusTextSize NOTIFY profileChanged)
    Q_PROPERTY(double buttonHeight READ buttonHeight NOTIFY profileChanged)
    Q_PROPERTY(double buttonSymbolSize READ buttonSymbolSize NOTIFY profileChanged)
public:
    SongPageControls(GlobalDataManager& globals, SongPageManager& engine, LinkConnections& links,
                     InputRouter& input, PlatformRegistry& platform, QObject* parent = nullptr);
    ~SongPageControls() override;

    void setMessages(ScreenMessages* messages) { m_messages = messages; }

    bool midiShown() const { return m_profile.midi; }
    bool connectShown() const { return m_profile.tavrineConnect; }
    bool cantabileShown() const { return m_profile.cantabileNetwork; }
    const SongPageSizes& sizes() const { return m_sizes; }
    double titleBarHeight() const { return m_sizes.titleBarHeight; }
    double titleTextSize() const { return m_sizes.titleTextSize; }
    double metronomeDotSize() const { return m_sizes.metronomeDotSize; }
    double titleButtonSize() const { return m_sizes.titleButtonSize; }
    double statusBarHeight() const { return m_sizes.statusBarHeight; }
    double statusTextSize() const { return m_sizes.statusTextSize; }
    double buttonHeight() const { return m_sizes.buttonHeight; }
    double buttonSymbolSize() const { return m_sizes.buttonSymbolSize; }

    // The page opened: takes the profile, the links and the keys, starts the engine.
    // On stage the song fills the screen and the display stays awake: the window goes full
    // screen while the page is shown (unless it already is) and the wake lock is held.
    Q_INVOKABLE void open();
    // The page closes: lets the links and the keys go, closes the MIDI alerts, stops the
    // engine, gives the window and the display back; the entry to hand back.
    Q_INVOKABLE qint64 close();

    // A command from the keys (through the input router) or from a link.
    bool receiveCommand(const Command& command) override;
    // A button, or a gesture when `gesture`: one of the engine's actions (StageAction in QML).
    Q_INVOKABLE void act(int action, bool gesture = false);

    // The title bar's link buttons.
    Q_INVOKABLE void pressMidi();
    Q_INVOKABLE void pressConnect();
    Q_INVOKABLE void pressCantabile();

    // The links' events while the page is visible.
    void onMidiCode(qint64 code);
    void onProgramChange(int program);
    void onConnectCommand(const QString& word);
    void onConnectSongChange(const QString& name);
    void onCantabileControlChange(int value);
    void onCantabileSongState(const QString& text);
    void onMidiAlert(const MidiAlertMessage& message);

    // Steps with their own waits, awaitable for tests.
    QCoro::Task<> goToProgram(int program);
    QCoro::Task<> goToSongFile(QString name);

Q_SIGNALS:
    void profileChanged();

private:
    void takeLinks();
    void setupMidiAlerts();

    GlobalDataManager& m_globals;
    SongPageManager& m_engine;
    LinkConnections& m_links;
    InputRouter& m_input;
    std::unique_ptr<LinkLease> m_linkLease;
    std::unique_ptr<InputLease> m_inputLease;
    ScreenMessages* m_messages = nullptr;
    WindowManager* m_window = nullptr;
    WakeLock* m_wakeLock = nullptr;
    bool m_leaveFullScreen = false;
    bool m_restoreMaximized = false;
    Settings m_profile;
    SongPageSizes m_sizes;
};

} // namespace tavrine
