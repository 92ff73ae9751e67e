#include "core/links/tl_connect_decoder.h"

#include <QStringDecoder>

namespace tavrine {

namespace {

constexpr QByteArrayView kSongChangePrefix(kSongChangeMessagePrefix.data(), kSongChangeMessagePrefix.size());
constexpr QByteArrayView kCommandPrefix(kCommandMessagePrefix.data(), kCommandMessagePrefix.size());
// The commands a master sends. None is the start of another, so a word read whole is a
// whole command.
constexpr QByteArrayView kCommandWords[] = {"play", "pause", "up", "down", "reset"};

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Whether a message starts at `at`: a song change, or a command whose word is followed by
// the end of what was read, a line end or the next message.
bool messageStartsAt(QByteArrayView bytes, qsizetype at)
{
    const QByteArrayView rest = bytes.sliced(at);
    if (rest.startsWith(kSongChangePrefix))
        return true;
    if (!rest.startsWith(kCommandPrefix))
        return false;
    const QByteArrayView afterPrefix = rest.sliced(kCommandPrefix.size());
    for (const QByteArrayView word : kCommandWords) {
        if (!afterPrefix.startsWith(word))
            continue;
        const QByteArrayView after = afterPrefix.sliced(word.size());
        if (after.isEmpty() || isLineEnd(after.front()) || after.startsWith(kSongChangePrefix)
            || after.startsWith(kCommandPrefix))
            return true;
    }
    return false;
}

// Whether the last message read is known to be whole without waiting for more.
bool endsComplete(QByteArrayView message)
{
    if (message.isEmpty())
        return true;
    if (isLineEnd(message.back()))
        return true;
    if (!message.startsWith(kCommandPrefix))
        return false;
    const QByteArrayView word = message.sliced(kCommandPrefix.size());
    for (const QByteArrayView known : kCommandWords) {
        if (word == known)
            return true;
    }
    return false;
}

// A message without its trailing CR/LF (peers that end lines), decoded.
TLConnectDecoder::Message decode(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isLineEnd(bytes.back()))
        bytes.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {QString(), false};
    return {text, true};
}

} // namespace

QList<TLConnectDecoder::Message> TLConnectDecoder::feed(const QByteArray& block)
{
    m_pending += block;
    QList<Message> messages;
    // Every message but the last ends where the next starts. The texts are ASCII up to the
    // names, and no byte of a UTF-8 sequence is ASCII, so the bytes are cut, not the text.
    qsizetype start = 0;
    for (qsizetype at = 1; at < m_pending.size(); ++at) {
        if (!messageStartsAt(m_pending, at))
            continue;
        messages << decode(QByteArrayView(m_pending).sliced(start, at - start));
        start = at;
    }
    m_pending.remove(0, start);
    if (endsComplete(m_pending) || m_pending.size() >= m_maxPendingBytes) {
        if (!m_pending.isEmpty())
            messages << decode(m_pending);
        m_pending.clear();
    }
    return messages;
}

QList<TLConnectDecoder::Message> TLConnectDecoder::flush()
{
    if (m_pending.isEmpty())
        return {};
    const Message message = decode(m_pending);
    m_pending.clear();
    return {message};
}

} // namespace tavrine
