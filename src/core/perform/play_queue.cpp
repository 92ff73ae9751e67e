/*
 * Finds entries and neighbours in a setlist by index, changing neither the list nor the position.
 * A search without a match gives an empty optional, an empty list or -1.
 */
#include "core/perform/play_queue.h"

namespace tavrine {

QString dividerText(const SetlistItem& item)
{
    if (item.type == ItemType::section)
        return QStringLiteral("--- ") + item.title + QStringLiteral(" ---");
    return QStringLiteral("- ") + item.title + QStringLiteral(" -");
}

// A song listed twice is found at its first place.
qint64 indexOfSong(const Setlist& list, qint64 songId)
{
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        if (list.items.at(i).songID == songId)
            return i;
    }
    return -1;
}

std::optional<qint64> PlayQueue::nextIndex() const
{
    if (m_position < size() - 1)
        return m_position + 1;
    return std::nullopt;
}

std::optional<qint64> PlayQueue::previousIndex() const
{
    if (m_position > 0)
        return m_position - 1;
    return std::nullopt;
}

QList<qint64> PlayQueue::songNeighbours(qint64 index) const
{
    QList<qint64> found;
    // The next entry goes first, so NeighbourCache prepares it before the previous one. A divider
    // beside `index` is left out, without looking further for the song behind it.
    for (const qint64 i : {index + 1, index - 1}) {
        if (contains(i) && at(i).type == ItemType::song)
            found.append(i);
    }
    return found;
}

QString PlayQueue::nextText(qint64 index) const
{
    // The last entry has no successor for at(index + 1) to read.
    if (index == size() - 1)
        return QStringLiteral("--- end of setlist ---");
    return QStringLiteral("- next: ") + at(index + 1).title + QStringLiteral(" -");
}

qint64 PlayQueue::indexOfTitle(const QString& title) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i).title == title)
            return i;
    }
    return -1;
}

} // namespace tavrine
