#pragma once

#include "core/links/midi_alert_message.h"
#include "core/perform/song_page_logic.h"
#include "core/profile/settings.h"

#include <QObject>
#include <optional>

namespace tavrine {

class GlobalDataManager;
class LinkConnections;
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

// The key name a profile stores for a Qt key ("A" to "Z", "{SPACE}", "{UP}", "{PGDN}", ...);
// empty for keys that never trigger an action (digits among them).
QString songPageKeyName(int qtKey);
// The action the profile's key table gives a key name: the first matching row wins.
std::optional<ActionTypes> actionForKeyName(const Settings& profile, const QString& name);
// The action the profile's MIDI key table gives a command code (0x9000 + note, 0xB000 +
// controller): the first matching row wins.
std::optional<ActionTypes> actionForMidiCode(const Settings& profile, qint64 code);
// The action of a Cantabile control value 1 to 7 (when the profile uses Cantabile's controller).
std::optional<ActionTypes> actionForCantabileValue(int value);

// Everything on the song page that steers the performance and is not the song itself: the
// profile's keys, the links' events while the page is visible, the title bar's link buttons
// and the bars' sizes. Each ends in the engine's doAction (or a jump in the list).
class SongPageControls : public QObject {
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
                     PlatformRegistry& platform, QObject* parent = nullptr);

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

    // The page opened: takes the profile, installs the link callbacks, starts the engine.
    // On stage the song fills the screen and the display stays awake: the window goes full
    // screen while the page is shown (unless it already is) and the wake lock is held.
    Q_INVOKABLE void open();
    // The page closes: clears the callbacks and the MIDI alerts, stops the engine, gives the
    // window and the display back; the entry to hand back.
    Q_INVOKABLE qint64 close();

    // A key went down; true when it triggered an action.
    Q_INVOKABLE bool keyPressed(int qtKey);
    // A button or gesture: one of the engine's actions (ActionTypes as an int).
    Q_INVOKABLE void act(int action);

    // The title bar's link buttons.
    Q_INVOKABLE void pressMidi();
    Q_INVOKABLE void pressConnect();
    Q_INVOKABLE void pressCantabile();

    // The links' events while the page is visible.
    void onMidiCode(qint64 code);
    void onProgramChange(int program);
    void onConnectCommand(const QString& command);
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
    void installCallbacks();

    GlobalDataManager& m_globals;
    SongPageManager& m_engine;
    LinkConnections& m_links;
    ScreenMessages* m_messages = nullptr;
    WindowManager* m_window = nullptr;
    WakeLock* m_wakeLock = nullptr;
    bool m_leaveFullScreen = false;
    Settings m_profile;
    SongPageSizes m_sizes;
};

} // namespace tavrine
