#include "core/perform/neighbour_cache.h"

#include "core/perform/play_queue.h"
#include "core/util/clock.h"

#include <QPointer>
#include <algorithm>

namespace tavrine {

namespace {
// How long after a load (or after one neighbour is made) the next neighbour is made: a bit
// more than two 60 Hz frames, so the new song's first frame is on screen before the
// interface thread is busy translating.
constexpr std::chrono::milliseconds kNeighbourDelay{40};
} // namespace

NeighbourCache::NeighbourCache(SongLoader& loader, const PlayQueue& queue, Clock& clock, KeyMaker neighbourKey,
                               QObject* parent)
    : QObject(parent), m_loader(loader), m_queue(queue), m_neighbourKey(std::move(neighbourKey)),
      m_timer(clock.createTimer())
{
    connect(m_timer.get(), &Timer::timeout, this, &NeighbourCache::prepareNext);
}

NeighbourCache::~NeighbourCache() = default;

void NeighbourCache::open()
{
    drop();
    m_open = true;
}

void NeighbourCache::close()
{
    m_open = false;
    drop();
    m_timer->stop();
}

void NeighbourCache::setPixelRatio(qreal ratio)
{
    if (ratio == m_loader.pixelRatio())
        return;
    m_loader.setPixelRatio(ratio);
    drop();
    schedule();
}

std::optional<PrompterSong> NeighbourCache::take(const ModelKey& key)
{
    for (qsizetype i = 0; i < m_prepared.size(); ++i) {
        if (m_prepared.at(i).key == key) {
            PrompterSong song = std::move(m_prepared[i].song);
            m_prepared.removeAt(i);
            return song;
        }
    }
    return std::nullopt;
}

bool NeighbourCache::isKept(const ModelKey& key) const
{
    return std::any_of(m_prepared.cbegin(), m_prepared.cend(),
                       [&](const PreparedSong& prepared) { return prepared.key == key; });
}

bool NeighbourCache::isNeighbourKey(const ModelKey& key, qint64 index) const
{
    const QList<qint64> neighbours = m_queue.songNeighbours(index);
    return std::any_of(neighbours.cbegin(), neighbours.cend(), [&](qint64 i) {
        const SetlistItem& item = m_queue.at(i);
        return item.songID == key.songId && item.title == key.title;
    });
}

void NeighbourCache::keepOutgoing(std::optional<ModelKey> key, PrompterSong song, qint64 index)
{
    // Only neighbours of the new entry are worth keeping; the song leaving the screen is
    // one after every `next` and `previous`.
    m_prepared.removeIf([&](const PreparedSong& prepared) { return !isNeighbourKey(prepared.key, index); });
    if (key && isNeighbourKey(*key, index))
        m_prepared.append({std::move(*key), std::move(song)});
}

void NeighbourCache::drop()
{
    m_prepared.clear();
    ++m_epoch;
}

std::optional<ModelKey> NeighbourCache::missingNeighbour() const
{
    for (const qint64 i : m_queue.songNeighbours(m_queue.position())) {
        ModelKey key = m_neighbourKey(m_queue.at(i));
        if (!isKept(key))
            return key;
    }
    return std::nullopt;
}

int NeighbourCache::preparedCount() const
{
    int count = 0;
    for (const qint64 i : m_queue.songNeighbours(m_queue.position()))
        count += int(isKept(m_neighbourKey(m_queue.at(i))));
    return count;
}

void NeighbourCache::schedule()
{
    if (m_open && !m_timer->isActive())
        m_timer->start(kNeighbourDelay, true);
}

void NeighbourCache::prepareNext()
{
    // A load under way decides the neighbours anew when it ends.
    if (!m_open || m_preparing || !m_entryShown)
        return;
    // The song left behind was shown after a load, which paints nothing ahead: its first
    // screen is painted here, on the thread whose fonts its glyphs use, one song a turn.
    for (PreparedSong& kept : m_prepared) {
        if (!kept.song.firstScreen) {
            m_loader.paintAhead(kept.song, kept.key);
            schedule();
            return;
        }
    }
    if (std::optional<ModelKey> key = missingNeighbour())
        prepare(std::move(*key)); // not awaited: it schedules the other neighbour when it ends
}

QCoro::Task<> NeighbourCache::prepare(ModelKey key)
{
    QPointer<NeighbourCache> self(this);
    const int epoch = m_epoch;
    m_preparing = true;
    QCoro::Task<std::optional<PrompterSong>> making = m_loader.translateNeighbour(key);
    std::optional<PrompterSong> made = co_await making;
    if (!self || !made)
        co_return;
    m_preparing = false;
    if (epoch != m_epoch)
        co_return;
    // An older model of the same entry is stale now.
    m_prepared.removeIf([&](const PreparedSong& prepared) {
        return prepared.key.songId == key.songId && prepared.key.title == key.title;
    });
    m_prepared.append({std::move(key), std::move(*made)});
    Q_EMIT neighbourPrepared();
    schedule();
}

} // namespace tavrine
