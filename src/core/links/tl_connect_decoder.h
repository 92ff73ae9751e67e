#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>

namespace tavrine {

// A master's message names its kind with one of these prefixes, its text follows.
inline constexpr QLatin1String kSongChangeMessagePrefix("SongChange: ");
inline constexpr QLatin1String kCommandMessagePrefix("Command: ");

// Puts the master's messages back together from the blocks a slave reads. The wire carries
// UTF-8 texts ("SongChange: …", "Command: …") with no terminator, and TCP may cut one
// message across two reads (a segment resent together with the start of the next message,
// a read that came before the rest arrived), or bring several in one. So the decoder keeps
// what it has not yet seen the end of across reads. A message ends where the next one
// starts or a line ends; a command ends with its word; anything else (a song name) ends when
// the master has been quiet for a moment, which the link tells the decoder (`flush`).
class TLConnectDecoder {
public:
    // One message as read. `valid` is false when its bytes are not UTF-8 (`text` is then "").
    struct Message {
        QString text;
        bool valid = true;
        bool operator==(const Message&) const = default;
    };

    // At most this much waits for its end; a longer run is taken as one message.
    explicit TLConnectDecoder(qsizetype maxPendingBytes) : m_maxPendingBytes(maxPendingBytes) {}

    // The messages that `block`, after what came before it, completes.
    QList<Message> feed(const QByteArray& block);
    // The message still waiting, taken as complete; none when nothing waits.
    QList<Message> flush();
    // Whether part of a message waits for its end.
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Forgets what waits (a new connection starts afresh).
    void clear() { m_pending.clear(); }

private:
    qsizetype m_maxPendingBytes;
    QByteArray m_pending;
};

} // namespace tavrine
