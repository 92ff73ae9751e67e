#include "core/screens/song_page_controls.h"

#include "core/platform/platform_registry.h"
#include "core/platform/platform_services.h"
#include "core/screens/link_connections.h"
#include "core/screens/screen_messages.h"
#include "core/state/global_data_manager.h"

#include <QPointer>
#include <algorithm>

namespace tavrine {

namespace {

// Columns Small, Medium, Large, Huge of the header table and Small, Medium, Large of the footer.
struct HeaderColumn {
    double height, text, dot, button, bannerOffset;
};
constexpr HeaderColumn kHeader[] = {{48, 18, 40, 24, 48}, {72, 26, 64, 36, 72}, {100, 34, 88, 48, 100}, {260, 26, 250, 48, 48}};
struct FooterColumn {
    double height, text;
};
constexpr FooterColumn kFooter[] = {{30, 16}, {50, 22}, {80, 32}};

// A profile's size key (1-based) as an index into a table of `count` columns.
size_t column(qint64 key, size_t count) { return size_t(std::clamp<qint64>(key, 1, qint64(count))) - 1; }

} // namespace

SongPageSizes songPageSizesFor(const Settings& profile)
{
    const HeaderColumn& header = kHeader[column(profile.headerSize, std::size(kHeader))];
    const FooterColumn& footer = kFooter[column(profile.footerSize, std::size(kFooter))];
    const double buttonScale = double(column(profile.buttonBarSize, 2) + 1);
    return {header.height, header.text,   header.dot,        header.button,      footer.height,
            footer.text,   header.bannerOffset, 60 * buttonScale, 36 * buttonScale};
}

QString songPageKeyName(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(qtKey));
    switch (qtKey) {
    case Qt::Key_Space: return QStringLiteral("{SPACE}");
    case Qt::Key_Up: return QStringLiteral("{UP}");
    case Qt::Key_Down: return QStringLiteral("{DOWN}");
    case Qt::Key_Left: return QStringLiteral("{LEFT}");
    case Qt::Key_Right: return QStringLiteral("{RIGHT}");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("{RETURN}");
    case Qt::Key_Backspace: return QStringLiteral("{BACKSPACE}");
    case Qt::Key_Escape: return QStringLiteral("{ESCAPE}");
    case Qt::Key_PageUp: return QStringLiteral("{PGUP}");
    case Qt::Key_PageDown: return QStringLiteral("{PGDN}");
    default: return {};
    }
}

std::optional<ActionTypes> actionForKeyName(const Settings& profile, const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const std::pair<const QString*, ActionTypes> table[] = {
        {&profile.keyDown, ActionTypes::down},       {&profile.keyUp, ActionTypes::up},
        {&profile.keyNextSong, ActionTypes::next},   {&profile.keyPrevSong, ActionTypes::previous},
        {&profile.keyReset, ActionTypes::restart},   {&profile.keyPausePlay, ActionTypes::play},
        {&profile.keyUniversal, ActionTypes::universal},
    };
    for (const auto& [key, action] : table) {
        if (*key == name)
            return action;
    }
    return std::nullopt;
}

std::optional<ActionTypes> actionForMidiCode(const Settings& profile, qint64 code)
{
    const std::pair<qint64, ActionTypes> table[] = {
        {profile.midiInKeyPausePlay, ActionTypes::play},   {profile.midiInKeyUp, ActionTypes::up},
        {profile.midiInKeyDown, ActionTypes::down},        {profile.midiInKeyPrevSong, ActionTypes::previous},
        {profile.midiInKeyNextSong, ActionTypes::next},    {profile.midiInKeyReset, ActionTypes::restart},
        {profile.midiInKeyUniversal, ActionTypes::universal},
    };
    for (const auto& [key, action] : table) {
        if (key != -1 && key == code)
            return action;
    }
    return std::nullopt;
}

std::optional<ActionTypes> actionForCantabileValue(int value)
{
    static constexpr ActionTypes kActions[] = {ActionTypes::play,     ActionTypes::up,      ActionTypes::down,
                                               ActionTypes::previous, ActionTypes::next,    ActionTypes::restart,
                                               ActionTypes::universal};
    if (value < 1 || value > 7)
        return std::nullopt;
    return kActions[value - 1];
}

SongPageControls::SongPageControls(GlobalDataManager& globals, SongPageManager& engine, LinkConnections& links,
                                   PlatformRegistry& platform, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_engine(engine),
      m_links(links),
      m_window(platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager))),
      m_wakeLock(platform.get<WakeLock>(QString::fromLatin1(platform_names::kWakeLock)))
{
}

void SongPageControls::open()
{
    m_profile = m_globals.settings;
    m_sizes = songPageSizesFor(m_profile);
    Q_EMIT profileChanged();
    installCallbacks();
    m_leaveFullScreen = m_window && !m_window->isFullScreen();
    if (m_leaveFullScreen)
        m_window->setFullScreen(true);
    if (m_wakeLock)
        m_wakeLock->enable();
    m_engine.initSongPage();
}

qint64 SongPageControls::close()
{
    m_links.disconnectCallbacks(m_profile);
    if (m_messages)
        m_messages->closeMidiAlerts();
    const qint64 entry = m_engine.entryIndex();
    m_engine.disposeSongPage();
    if (m_leaveFullScreen && m_window)
        m_window->setFullScreen(false);
    m_leaveFullScreen = false;
    if (m_wakeLock)
        m_wakeLock->disable();
    return entry;
}

void SongPageControls::installCallbacks()
{
    LinkEvents events;
    if (m_profile.midiInPC)
        events.midiProgramChange = [this](int program) { onProgramChange(program); };
    if (m_profile.midiInKeys) {
        events.midiNoteOn = [this](int note) { onMidiCode(0x9000 + note); };
        events.midiControlChange = [this](int controller) { onMidiCode(0xB000 + controller); };
    }
    events.midiAlert = [this](const MidiAlertMessage& message) { onMidiAlert(message); };
    if (m_profile.cantabileChangeSongs)
        events.cantabileProgramChange = [this](int program) { onProgramChange(program); };
    events.cantabileSongState = [this](const QString& text) { onCantabileSongState(text); };
    events.cantabileControlChange = [this](int value) { onCantabileControlChange(value); };
    events.connectSongLoad = [this](const QString& name) { onConnectSongChange(name); };
    events.connectCommand = [this](const QString& command) { onConnectCommand(command); };
    events.inform = [this](const QString& text) {
        if (m_messages)
            m_messages->showInform(text);
    };
    // The song page sets the alerts' offset and size; their edge stays as the home screen set it.
    events.midiAlertSetup = [this] {
        if (m_messages)
            m_messages->setupMidiAlerts(m_sizes.linkBannerOffset, double(m_profile.textSize), std::nullopt);
    };
    const bool alertsWanted = (m_profile.cantabileNetwork) || (m_profile.midi && m_profile.midiInAlerts);
    m_links.setEvents(events);
    m_links.connectCallbacks(m_profile);
    m_links.refreshStatuses(m_profile);
    if (alertsWanted)
        events.midiAlertSetup();
}

bool SongPageControls::keyPressed(int qtKey)
{
    const std::optional<ActionTypes> action = actionForKeyName(m_profile, songPageKeyName(qtKey));
    if (!action)
        return false;
    startDetached(m_engine.doAction(*action));
    return true;
}

void SongPageControls::act(int action)
{
    if (action < int(ActionTypes::play) || action > int(ActionTypes::universal))
        return;
    startDetached(m_engine.doAction(ActionTypes(action)));
}

void SongPageControls::pressMidi()
{
    if (m_messages)
        m_messages->closeMidiAlerts();
    m_links.pressMidi(m_profile);
}

void SongPageControls::pressConnect() { m_links.pressConnect(m_profile); }

void SongPageControls::pressCantabile() { startDetached(m_links.pressCantabile()); }

// ---------------------------------------------------------------------------------------
// Link events

void SongPageControls::onMidiCode(qint64 code)
{
    if (const std::optional<ActionTypes> action = actionForMidiCode(m_profile, code))
        startDetached(m_engine.doAction(*action));
}

void SongPageControls::onProgramChange(int program) { startDetached(goToProgram(program)); }

QCoro::Task<> SongPageControls::goToProgram(int program)
{
    if (m_globals.fromSearch)
        co_return;
    const qint64 songId = m_globals.getPCInID(program);
    if (songId < 0)
        co_return;
    const qint64 index = m_engine.findSonginSetlist(songId);
    if (index >= 0) {
        co_await m_engine.goToSong(index);
        co_return;
    }
    if (!m_profile.midiChangeToAllOnPC)
        co_return;
    const qint64 allIndex = m_engine.findSonginAll(songId);
    if (allIndex < 0)
        co_return;
    QPointer<SongPageControls> self(this);
    co_await m_engine.loadAllSongs();
    if (self)
        co_await m_engine.goToSong(allIndex);
}

void SongPageControls::onConnectCommand(const QString& command)
{
    if (command == QLatin1String("play") && m_profile.connectPlayPause)
        startDetached(m_engine.doAction(ActionTypes::play, 1));
    else if (command == QLatin1String("pause") && m_profile.connectPlayPause)
        startDetached(m_engine.doAction(ActionTypes::play, 2));
    else if (command == QLatin1String("up") && m_profile.connectUpDown)
        startDetached(m_engine.doAction(ActionTypes::up));
    else if (command == QLatin1String("down") && m_profile.connectUpDown)
        startDetached(m_engine.doAction(ActionTypes::down));
    else if (command == QLatin1String("reset") && m_profile.connectReset)
        startDetached(m_engine.doAction(ActionTypes::restart));
}

void SongPageControls::onConnectSongChange(const QString& name) { startDetached(goToSongFile(name)); }

QCoro::Task<> SongPageControls::goToSongFile(QString name)
{
    if (m_globals.fromSearch || !m_profile.connectChangeSongs)
        co_return;
    QPointer<SongPageControls> self(this);
    const qint64 index = co_await m_engine.findSongFileNameInSetlist(name);
    if (!self)
        co_return;
    if (index >= 0) {
        co_await m_engine.goToSong(index);
        co_return;
    }
    qint64 loadedIndex = -1;
    if (m_profile.midiChangeToAllOnPC) {
        const qint64 allIndex = co_await m_engine.findSongFileNameInAll(name);
        if (!self)
            co_return;
        if (allIndex >= 0) {
            co_await m_engine.loadAllSongs();
            if (!self)
                co_return;
            co_await m_engine.goToSong(allIndex);
            if (!self)
                co_return;
            loadedIndex = allIndex;
        }
    }
    // Whether or not the list changed, the name is also an entry title: a master sends the
    // title of setlist entries that are not songs. The song just loaded is not loaded twice.
    const qint64 titleIndex = m_engine.findSongTitleInSetlist(name);
    if (titleIndex >= 0 && titleIndex != loadedIndex)
        co_await m_engine.goToSong(titleIndex);
}

void SongPageControls::onCantabileControlChange(int value)
{
    if (m_profile.cantabileUseCC && value <= 7) {
        if (const std::optional<ActionTypes> action = actionForCantabileValue(value))
            startDetached(m_engine.doAction(*action));
        return;
    }
    const QString message = cantabileMessageFor(m_profile, value);
    if (!message.isEmpty() && m_messages)
        m_messages->showCantabileMidiAlert(message);
}

void SongPageControls::onCantabileSongState(const QString& text)
{
    if (m_messages)
        m_messages->showCantabileAlert(text, m_sizes.linkBannerOffset, double(m_profile.textSize));
}

void SongPageControls::onMidiAlert(const MidiAlertMessage& message)
{
    if (m_messages)
        m_messages->processMidiAlert(message);
}

} // namespace tavrine
