/*
 * Passes packets between threads through a locked queue: push copies bytes in from the MIDI
 * thread, and drain, queued on the owner's event loop, takes a batch out and delivers it after
 * releasing the lock, so deliver may take its time without holding up push.
 */
#include "backends/midi_inbox.h"

#include "core/util/logging.h"

#include <QPointer>

#include <vector>

namespace tavrine {

namespace {

constexpr size_t kMaxWaitingPackets = 4096;
constexpr size_t kPacketsPerTurn = 256;

} // namespace

MidiInbox::MidiInbox(QObject* owner, std::function<void(const QByteArray&)> deliver)
    : m_owner(owner)
    , m_deliver(std::move(deliver))
{
}

void MidiInbox::push(const char* bytes, size_t size)
{
    std::lock_guard lock(m_mutex);
    // When the queue is full the new packet is lost and the older ones keep their order.
    if (m_waiting.size() >= kMaxWaitingPackets) {
        ++m_dropped;
        return;
    }
    m_waiting.emplace_back(bytes, static_cast<qsizetype>(size));
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(m_owner, [this] { drain(); }, Qt::QueuedConnection);
    }
}

void MidiInbox::drain()
{
    std::vector<QByteArray> batch;
    size_t lost = 0;
    {
        std::lock_guard lock(m_mutex);
        while (!m_waiting.empty() && batch.size() < kPacketsPerTurn) {
            batch.push_back(std::move(m_waiting.front()));
            m_waiting.pop_front();
        }
        lost = std::exchange(m_dropped, 0);
        // The flag stays true while packets remain, so push posts no second drain. With 600
        // waiting, three turns deliver 256, 256 and 88.
        if (m_waiting.empty())
            m_drainPosted = false;
        else
            QMetaObject::invokeMethod(m_owner, [this] { drain(); }, Qt::QueuedConnection);
    }
    if (lost > 0)
        qCWarning(lcMidi) << "MIDI input overflow:" << lost << "packets dropped";
    // A packet may close the link and with it the owner: stop delivering then.
    QPointer<QObject> guard(m_owner);
    for (const QByteArray& packet : batch) {
        if (!guard)
            return;
        m_deliver(packet);
    }
}

} // namespace tavrine
