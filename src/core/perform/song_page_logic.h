#pragma once

#include "core/control/actions.h"
#include "core/library/records.h"
#include "core/profile/settings.h"
#include "core/song/background_translator.h"
#include "core/song/screen_data.h"
#include "core/song/translator.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

namespace tavrine {

class CantabileHelper;
class Clock;
class FrameTicker;
class GlobalDataManager;
class MidiHelper;
class TLConnectHelper;
class Timer;

enum class ScrollStatus { ready, playing, paused, waiting, finished, loading };

// Makes the frame tickers of the song page: display-driven in the program, hand-driven in tests.
using FrameTickerFactory = std::function<std::unique_ptr<FrameTicker>()>;

// The logic of the song page: the list being played and the position in it, loading an
// entry through the translator, automatic scrolling by the song's scroll table and pause
// marks, page moves by hand, the metronome, the clock and the title line, the seven
// actions, and the announcements of every loaded entry to MIDI, Cantabile and TL Connect.
//
// All timing comes from the Clock (now, the one-second clock timer) and from frame tickers
// made by the ticker factory, so every move is computed from elapsed time, not frame counts.
//
// Loads: the newest list move wins. Every load takes a new generation number; a load that
// finds a newer one after any wait stops without painting or announcing anything more, and
// translations never overlap: a newer load waits for a running one to end, then discards it.
// While a load runs only list moves are carried out; play, restart, universal and page moves
// would act on the song on its way out, and a load ends with nothing moving.
//
// Models are made off the interface thread where the platform allows it: a long song's load
// on one worker, the neighbours' on another, so that the page keeps answering while a song is
// translated, and a load never waits behind a neighbour. A song of ordinary length is
// translated in place when a load waits for it (see kInPlaceLineLimit).
//
// Neighbours: shortly after each load the previous and next songs of the list are translated
// and kept under the key of everything their model depends on; a load whose key matches
// swaps the kept model in instead of translating, and goes through the same announcements
// and status changes as any other load.
//
// TL Connect slaves hear "play", "pause", "up", "down" and "reset" only when this page makes
// that move itself, so that they stay on the same spot as the master.
class SongPageManager : public QObject {
    Q_OBJECT
    // What the song page shows. The title line is `titleText`; `songTitle` and `statusText`
    // are its two parts, for a screen that shows or names them apart.
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleTextChanged)
    Q_PROPERTY(QString songTitle READ songTitle NOTIFY titleTextChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(bool playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(QString nextText READ nextText NOTIFY nextTextChanged)
    Q_PROPERTY(bool metroFlash READ metroFlash NOTIFY metroFlashChanged)
    // Beats per minute; below 1 the metronome is off.
    Q_PROPERTY(int metroTempo READ metroTempo NOTIFY metroTempoChanged)
    Q_PROPERTY(double scrollOffset READ scrollOffset NOTIFY scrollOffsetChanged)
    Q_PROPERTY(bool songLoaded READ songLoaded NOTIFY songLoadedChanged)
    // A model is loaded and may be painted.
    Q_PROPERTY(bool songReady READ songReady NOTIFY songReadyChanged)
    Q_PROPERTY(qint64 entryIndex READ entryIndex NOTIFY entryIndexChanged)
    // The view reports its size; the song's heights are in the view's pixels.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(double songHeight READ songHeight NOTIFY songGeometryChanged)
    Q_PROPERTY(double heightWithTail READ heightWithTail NOTIFY songGeometryChanged)

public:
    SongPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                    TLConnectHelper& connect, Clock& clock, QObject* parent = nullptr);
    ~SongPageManager() override;

    // Replaces how the tickers are made (tests hand in manual tickers); takes effect at the
    // next initSongPage.
    void setFrameTickerFactory(FrameTickerFactory factory);
    // On by default where text can be shaped off the interface thread; off makes every model
    // on this thread (what the platforms without it do, and a benchmark's comparison).
    void setTranslateInBackground(bool on) { m_translateInBackground = on; }
    // A load of a song of up to this many lines is translated on the interface thread: for
    // such a song that takes under half a frame, less than the trip to the worker and back
    // (whose shaping also runs slower). Longer songs, and every neighbour, are made on the
    // workers, so the interface thread never waits long. 0 sends every load to the worker.
    static constexpr qsizetype kInPlaceLineLimit = 400;
    void setInPlaceLineLimit(qsizetype lines) { m_inPlaceLineLimit = lines; }

    void initSongPage();
    void disposeSongPage();

    // Carries out a command; a TL Connect master's play and pause are one-way (see Command).
    QCoro::Task<> doAction(Command command);
    QCoro::Task<> doAction(ActionTypes action) { return doAction(Command{action, CommandOrigin::button}); }
    QCoro::Task<> goToSong(qint64 index);
    QCoro::Task<> reloadSong();
    QCoro::Task<> loadAllSongs();
    // The library was read again while the page is open: `list` is the page's list with its
    // songs looked up in it (same entries, same order). The song on screen is translated
    // again when its file or title changed and shown at the same place, playing or not.
    QCoro::Task<> showLibraryAgain(Setlist list);

    qint64 findSonginSetlist(qint64 songId) const;
    qint64 findSonginAll(qint64 songId) const;
    qint64 findSongTitleInSetlist(const QString& title) const;
    QCoro::Task<qint64> findSongFileNameInSetlist(QString name);
    QCoro::Task<qint64> findSongFileNameInAll(QString name);

    void setOverrides(int addTranspose, int capo);
    void clearOverrides();
    int getAddTranspose() const;
    int getCapoOverride() const;

    int getTempo(double position) const;
    int getPause(double from, double to) const;

    // The painter reports the view's size at every paint.
    void setViewSize(QSizeF size);
    QSizeF viewSize() const { return m_viewSize; }
    bool songReady() const { return m_songReady; }

    // Called with the title line whenever it changes (set by the screen).
    std::function<void(const QString&)> onTitle;

    // ---- observable values
    bool metroFlash() const { return m_metroFlash; }
    QString clockText() const { return m_clockText; }
    QString titleText() const { return m_titleText; }
    QString songTitle() const { return m_songTitle; }
    QString statusText() const;
    QString nextText() const { return m_nextText; }
    bool playState() const { return m_playState; }
    double scrollOffset() const { return m_scrollOffset; }
    bool songLoaded() const { return m_songLoaded; }

    // ---- state the screen and the tests read
    ScrollStatus status() const { return m_status; }
    QColor statusColor() const { return m_statusColor; }
    bool isPlaying() const { return m_isPlaying; }
    bool isManualMove() const { return m_manualMove; }
    double position() const { return m_position; }
    qint64 entryIndex() const { return m_entryIndex; }
    const Setlist& setlist() const { return m_setlist; }
    const PrompterSong& song() const { return m_song; }
    const Settings& settings() const { return m_s; }
    int metroTempo() const { return m_metroTempo; }
    FrameTicker* scrollTicker() const { return m_scrollTicker.get(); }
    FrameTicker* metroTicker() const { return m_metroTicker.get(); }
    // Loads started so far (each list move starts one).
    int loadsStarted() const { return m_loadGeneration; }
    // Song files translated so far, by loads and by neighbour preparation alike.
    int translationsRun() const { return m_translationsRun; }
    // Neighbours translated ahead and still valid for the current conditions (reads their
    // files to tell).
    int preparedNeighbours() const;

    // The height of the song model; with the tail, the focus offset and the end position
    // for the current view.
    double songHeight() const { return m_song.height; }
    double heightWithTail() const;
    double focusOffset() const;
    double endPosition() const;

Q_SIGNALS:
    void metroFlashChanged();
    void clockTextChanged();
    void titleTextChanged();
    void nextTextChanged();
    void playStateChanged();
    void scrollOffsetChanged();
    void songLoadedChanged();
    void statusChanged();
    void metroTempoChanged();
    void songReadyChanged();
    void entryIndexChanged();
    void viewSizeChanged();
    // The song model or the view size changed, and with them the song's heights.
    void songGeometryChanged();
    // A load finished and its model is on screen.
    void songLoadFinished();
    // The song on screen was translated again (its file changed) and is shown at the same place.
    void songRemade();
    // A translation ended (a load waiting to translate may go on).
    void translationEnded();
    // A neighbour of the current entry was translated ahead and is kept.
    void neighbourPrepared();

private:
    // Everything a song's screen model depends on. A model made under one key is shown
    // only under an equal key: the file's lines as read now, the profile the page uses,
    // the theme, the page overrides and the view size.
    struct ModelKey {
        qint64 songId = -1;
        QString title;
        QStringList lines;
        Settings settings;
        bool darkMode = false;
        int addTranspose = 0;
        int capoOverride = -1;
        QSizeF viewSize;
        bool operator==(const ModelKey&) const = default;
    };
    struct PreparedSong {
        ModelKey key;
        PrompterSong song;
    };

    QCoro::Task<> loadSong(qint64 index);
    // The model for `key`, made on the load's or the neighbours' worker, or on this thread
    // when that cannot be; none when this page went away meanwhile.
    QCoro::Task<std::optional<PrompterSong>> makeModel(ModelKey key, bool neighbour);
    TranslationInput translationInput(const ModelKey& key) const;
    ModelKey modelKey(const SetlistItem& item, QStringList lines, int addTranspose, int capoOverride) const;
    // Takes the prepared model made under `key`, if there is one.
    std::optional<PrompterSong> takePrepared(const ModelKey& key);
    // Drops every prepared neighbour and any preparation under way.
    void dropNeighbours();
    // Prepares the missing neighbours of the current entry one at a time, each a little
    // after the screen has shown the new song.
    void scheduleNeighbours();
    void prepareNextNeighbour();
    // The key of a neighbour of the current entry that has no model made yet, next first.
    std::optional<ModelKey> missingNeighbour() const;
    bool isNeighbourKey(const ModelKey& key, qint64 index) const;
    QCoro::Task<> prepareNeighbour(ModelKey key);
    // Keeps the song leaving the screen when it is a neighbour of the entry at `index`, and
    // drops prepared models that are neighbours no more.
    void keepOutgoingSong(qint64 index);
    QCoro::Task<> moveTo(qint64 index, bool clearOverrides);
    QCoro::Task<> nextSong();
    QCoro::Task<> previousSong();
    QCoro::Task<> universalAction();
    void playPauseAction(CommandOrigin origin);
    void updateTitle(const QString& title = QString());
    // Applies `position` to the view; `nowMs` is the time it stands for.
    void setScrollPosition(qint64 nowMs);
    void reset();
    void updateSongPosition(double elapsedMs);
    bool waitIsOver(qint64 nowMs) const;
    void endWait(qint64 nowMs);
    void endPageMove();
    void updateMetronome(double elapsedMs);
    void setMetronomeTempo(int tempo);
    void updateClock();
    void startScroll();
    void pauseScroll();
    // Page moves; false when refused (no view yet, or a load runs).
    bool scrollDown(bool fullPage);
    bool scrollUp();
    void sendMidi(qint64 code);
    void sendCommand(QLatin1StringView command);
    bool isMaster() const;
    bool hasScrollInfo() const;
    void finish();

    void setStatus(ScrollStatus status);
    void setMetroFlash(bool on);
    void setClockText(const QString& text);
    void setTitleText(const QString& text);
    void setNextText(const QString& text);
    void setPlayState(bool on);
    void setScrollOffset(double offset);
    void setSongLoaded(bool loaded);
    void setSongReady(bool ready);
    void setEntryIndex(qint64 index);
    void setMetroTempoValue(int tempo);

    GlobalDataManager& m_globals;
    MidiHelper& m_midi;
    CantabileHelper& m_cantabile;
    TLConnectHelper& m_connect;
    Clock& m_clock;
    FrameTickerFactory m_tickerFactory;

    Settings m_s;
    PrompterTranslator m_translator;
    PrompterSong m_song;
    Setlist m_setlist;
    qint64 m_entryIndex = 0;
    double m_position = 0;
    QSizeF m_viewSize;
    ScrollStatus m_status = ScrollStatus::ready;
    QColor m_statusColor = QColor::fromRgba(0xFF1976D2u);
    bool m_isPlaying = false;
    bool m_songReady = false;
    bool m_manualMove = false;
    double m_moveTarget = 0;
    int m_moveDirection = 1;
    int m_waitSeconds = 0;
    qint64 m_waitStartMs = 0;
    qint64 m_lastUpdateMs = -1;
    int m_metroTempo = -1;
    double m_metroElapsedMs = 0;
    std::unique_ptr<FrameTicker> m_metroTicker;
    std::unique_ptr<FrameTicker> m_scrollTicker;
    std::unique_ptr<Timer> m_clockTimer;

    int m_loadGeneration = 0;
    bool m_translating = false;
    int m_translationsRun = 0;

    // Neighbours are translated by their own translator: moves to them clear the page
    // overrides, so they are made without any, whatever the current song uses.
    PrompterTranslator m_neighbourTranslator;
    bool m_translateInBackground = BackgroundTranslator::available();
    qsizetype m_inPlaceLineLimit = kInPlaceLineLimit;
    BackgroundTranslator m_loadWorker;
    BackgroundTranslator m_neighbourWorker;
    QList<PreparedSong> m_prepared;
    // Raised by every drop; a preparation that finds it raised keeps nothing.
    int m_neighbourEpoch = 0;
    std::unique_ptr<Timer> m_neighbourTimer;
    bool m_preparingNeighbour = false;
    bool m_pageOpen = false;
    // The key of the song on screen; none for an entry that is not a song.
    std::optional<ModelKey> m_songKey;

    bool m_metroFlash = false;
    QString m_clockText = QStringLiteral("00:00");
    QString m_titleText = QStringLiteral("- wait -");
    QString m_songTitle = QStringLiteral("- wait -");
    QString m_nextText = QStringLiteral("- wait -");
    bool m_playState = false;
    double m_scrollOffset = -1.0;
    bool m_songLoaded = false;
};

} // namespace tavrine
