#pragma once

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace tavrine {

// Hands MIDI messages from the MIDI system's own thread (the ALSA input thread, the JACK
// process thread) to the thread of `owner`, where `deliver` gets them one by one. A sender that
// floods faster than that thread drains loses the surplus, counted in the log, instead of
// growing memory without bound; each turn of the event loop delivers a bounded batch, so a
// flood leaves room for input and painting between turns.
class MidiInbox {
public:
    MidiInbox(QObject* owner, std::function<void(const QByteArray&)> deliver);

    // Thread-safe: keeps one message for the owner's thread.
    void push(const char* bytes, size_t size);

private:
    void drain();

    QObject* m_owner;
    std::function<void(const QByteArray&)> m_deliver;
    std::mutex m_mutex;
    std::deque<QByteArray> m_waiting;
    bool m_drainPosted = false;
    size_t m_dropped = 0;
};

} // namespace tavrine
