#pragma once

#include "core/perform/song_loader.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tavrine {

class Clock;
class PlayQueue;
class Timer;

// The songs beside the current entry, translated ahead so that `next` and `previous` find
// their models made.
//
// Shortly after each load has been shown the previous and next songs of the list are made,
// one at a time (so that the worker making them never holds up a load for long and the
// machine's other core stays free for painting), and kept under their model key. A load
// whose key matches takes the kept model instead of translating. The song leaving the
// screen is kept too when it is a neighbour of the new entry.
//
// A kept neighbour carries its first screen painted (PrompterSong::firstScreen), so that a
// move to it only hands finished tiles to the view: a neighbour made on the worker is painted
// there; the song left behind is painted on this thread a little later, like a neighbour.
class NeighbourCache : public QObject {
    Q_OBJECT
public:
    // `neighbourKey` gives the key a neighbour entry is made under now.
    using KeyMaker = std::function<ModelKey(const SetlistItem&)>;
    NeighbourCache(SongLoader& loader, const PlayQueue& queue, Clock& clock, KeyMaker neighbourKey,
                   QObject* parent = nullptr);
    ~NeighbourCache() override;

    // Neighbours are made only while the page is open and its entry is shown.
    void open();
    void close();
    void setEntryShown(bool shown) { m_entryShown = shown; }

    // The view's device pixel ratio; neighbours painted for another one are made again.
    void setPixelRatio(qreal ratio);

    // Takes the model made under `key`, if there is one.
    std::optional<PrompterSong> take(const ModelKey& key);
    // Keeps the song leaving the screen (made under `key`) when it is a neighbour of the entry
    // at `index`, and drops kept models that are neighbours no more.
    void keepOutgoing(std::optional<ModelKey> key, PrompterSong song, qint64 index);
    // Drops every kept model and any preparation under way.
    void drop();
    // Makes the missing neighbours, a little after now.
    void schedule();
    // Neighbours of the current entry made ahead and still valid for the current conditions
    // (reads their files to tell).
    int preparedCount() const;

Q_SIGNALS:
    // A neighbour of the current entry was made ahead and is kept.
    void neighbourPrepared();

private:
    struct PreparedSong {
        ModelKey key;
        PrompterSong song;
    };
    bool isKept(const ModelKey& key) const;
    bool isNeighbourKey(const ModelKey& key, qint64 index) const;
    // The key of a neighbour of the current entry that has no model made yet, next first.
    std::optional<ModelKey> missingNeighbour() const;
    void prepareNext();
    QCoro::Task<> prepare(ModelKey key);

    SongLoader& m_loader;
    const PlayQueue& m_queue;
    KeyMaker m_neighbourKey;
    std::unique_ptr<Timer> m_timer;
    QList<PreparedSong> m_prepared;
    // Raised by every drop; a preparation that finds it raised keeps nothing.
    int m_epoch = 0;
    bool m_preparing = false;
    bool m_open = false;
    bool m_entryShown = false;
};

} // namespace tavrine
