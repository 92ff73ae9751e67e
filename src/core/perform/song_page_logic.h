#pragma once

#include "core/control/actions.h"
#include "core/library/records.h"
#include "core/perform/announcer.h"
#include "core/perform/metronome_clock.h"
#include "core/perform/neighbour_cache.h"
#include "core/perform/play_queue.h"
#include "core/perform/scroll_engine.h"
#include "core/perform/song_change_guard.h"
#include "core/perform/song_loader.h"
#include "core/perform/tempo_nudge.h"
#include "core/profile/settings.h"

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

// Makes the frame tickers of the song page: display-driven in the program, hand-driven in tests.
using FrameTickerFactory = std::function<std::unique_ptr<FrameTicker>()>;

// The song page: what the screen binds to. It holds the title line and the state of the
// load, and puts together its parts: the play queue (the list being played and the position
// in it), the song loader, the neighbour cache, the scroll engine, the metronome and clock,
// the announcer, the tempo nudge and the pedal guard. It carries out the actions.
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
// A load whose model was made ahead by the neighbour cache swaps it in instead of
// translating, and goes through the same announcements and status changes as any other load.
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
    // "Speed 120%" while the song's scroll speed is nudged away from 100 %, empty otherwise.
    Q_PROPERTY(QString speedText READ speedText NOTIFY speedChanged)

public:
    SongPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                    TLConnectHelper& connect, Clock& clock, QObject* parent = nullptr);
    ~SongPageManager() override;

    // Replaces how the tickers are made (tests hand in manual tickers); takes effect at the
    // next initSongPage.
    void setFrameTickerFactory(FrameTickerFactory factory);
    // See SongLoader.
    void setTranslateInBackground(bool on) { m_loader.setTranslateInBackground(on); }
    static constexpr qsizetype kInPlaceLineLimit = SongLoader::kInPlaceLineLimit;
    void setInPlaceLineLimit(qsizetype lines) { m_loader.setInPlaceLineLimit(lines); }

    // The list and entry the next initSongPage opens on; the opener hands them in just
    // before the page shows, and they stay until another queue is handed in.
    void setQueue(SongPageQueue queue) { m_pendingQueue = std::move(queue); }
    // The page plays the search screen's results (see SongPageQueue).
    bool playsSearchResults() const { return m_searchResults; }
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

    void setOverrides(int addTranspose, int capo) { m_loader.setOverrides(addTranspose, capo); }
    void clearOverrides() { m_loader.clearOverrides(); }
    int getAddTranspose() const { return m_loader.addTranspose(); }
    int getCapoOverride() const { return m_loader.capoOverride(); }

    int getTempo(double position) const { return m_scroll.tempoAt(position); }
    int getPause(double from, double to) const { return m_scroll.pauseBetween(from, to); }

    // The painter reports the view's size at every paint.
    void setViewSize(QSizeF size);
    QSizeF viewSize() const { return m_scroll.viewSize(); }
    // The view's device pixel ratio, which neighbours' first screens are painted for.
    void setPixelRatio(qreal ratio) { m_neighbours.setPixelRatio(ratio); }
    bool songReady() const { return m_songReady; }

    // Called with the title line whenever it changes (set by the screen).
    std::function<void(const QString&)> onTitle;

    // ---- observable values
    bool metroFlash() const { return m_metronome.flash(); }
    QString clockText() const { return m_metronome.clockText(); }
    QString titleText() const { return m_titleText; }
    QString songTitle() const { return m_songTitle; }
    QString statusText() const;
    QString nextText() const { return m_nextText; }
    bool playState() const { return m_scroll.playState(); }
    double scrollOffset() const { return m_scroll.scrollOffset(); }
    bool songLoaded() const { return m_songLoaded; }
    QString speedText() const { return m_nudge.text(); }
    // The song's scroll speed in percent (the tempo nudge).
    int speed() const { return m_nudge.speed(); }

    // ---- state the screen and the tests read
    ScrollStatus status() const { return m_scroll.status(); }
    QColor statusColor() const { return m_scroll.statusColor(); }
    bool isPlaying() const { return m_scroll.isPlaying(); }
    bool isManualMove() const { return m_scroll.isManualMove(); }
    double position() const { return m_scroll.position(); }
    qint64 entryIndex() const { return m_queue.position(); }
    const Setlist& setlist() const { return m_queue.list(); }
    const PrompterSong& song() const { return m_scroll.song(); }
    const Settings& settings() const { return m_s; }
    int metroTempo() const { return m_metronome.tempo(); }
    FrameTicker* scrollTicker() const { return m_scroll.ticker(); }
    FrameTicker* metroTicker() const { return m_metronome.ticker(); }
    // Loads started so far (each list move starts one).
    int loadsStarted() const { return m_loadGeneration; }
    // Song files translated so far, by loads and by neighbour preparation alike.
    int translationsRun() const { return m_loader.translationsRun(); }
    // Neighbours translated ahead and still valid for the current conditions (reads their
    // files to tell).
    int preparedNeighbours() const { return m_neighbours.preparedCount(); }

    // The height of the song model; with the tail, the focus offset and the end position
    // for the current view.
    double songHeight() const { return song().height; }
    double heightWithTail() const { return m_scroll.heightWithTail(); }
    double focusOffset() const { return m_scroll.focusOffset(); }
    double endPosition() const { return m_scroll.endPosition(); }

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
    void speedChanged();
    // A message for the performer, shown as a banner ("Press again to change song").
    void notice(const QString& text);

private:
    QCoro::Task<> loadSong(qint64 index);
    QCoro::Task<> moveTo(qint64 index, bool clearOverrides);
    QCoro::Task<> nextSong();
    QCoro::Task<> previousSong();
    QCoro::Task<> universalAction();
    void playPauseAction(CommandOrigin origin);
    // Page moves; false when refused (no view yet, or a load runs).
    bool scrollDown(bool fullPage);
    bool scrollUp();
    void reset();
    void updateTitle(const QString& title = QString());
    // The name the tempo nudge remembers a song entry by; empty for other entries.
    QString speedNameOf(const SetlistItem& item) const;

    void setTitleText(const QString& text);
    void setNextText(const QString& text);
    void setSongLoaded(bool loaded);
    void setSongReady(bool ready);
    void setEntryIndex(qint64 index);

    GlobalDataManager& m_globals;
    FrameTickerFactory m_tickerFactory;
    Settings m_s;

    PlayQueue m_queue;
    SongPageQueue m_pendingQueue;
    bool m_searchResults = false;
    SongLoader m_loader;
    NeighbourCache m_neighbours;
    ScrollEngine m_scroll;
    MetronomeClock m_metronome;
    Announcer m_announcer;
    TempoNudge m_nudge;
    SongChangeGuard m_guard;

    // The key of the song on screen; none for an entry that is not a song.
    std::optional<ModelKey> m_songKey;
    int m_loadGeneration = 0;
    // Between initSongPage and disposeSongPage.
    bool m_pageOpen = false;
    bool m_songReady = false;
    bool m_songLoaded = false;

    QString m_titleText = QStringLiteral("- wait -");
    QString m_songTitle = QStringLiteral("- wait -");
    QString m_nextText = QStringLiteral("- wait -");
};

} // namespace tavrine
