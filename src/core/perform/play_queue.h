#pragma once

#include "core/library/records.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavrine {

// The text that stands for an entry that is not a song: "- title -" for an instruction,
// "--- title ---" for a section (its divider, and its name for program changes).
QString dividerText(const SetlistItem& item);

// The first entry of `list` that is the song `songId`; -1 for none.
qint64 indexOfSong(const Setlist& list, qint64 songId);

// What a song page is opened on: the list it plays, the entry it starts at, and whether the
// list is the search screen's results. Program changes and TL Connect song loads steer a page
// through the list the home screen shows, so a page playing search results ignores them.
struct SongPageQueue {
    Setlist list;
    qint64 index = -1;
    bool searchResults = false;
};

// The list a song page plays and the entry it stands on.
//
// The position may lie outside the list (a page opened on an index the list no longer has):
// then there is no current entry, and nothing before or after it.
class PlayQueue {
public:
    const Setlist& list() const { return m_list; }
    void setList(Setlist list) { m_list = std::move(list); }
    qint64 position() const { return m_position; }
    void setPosition(qint64 position) { m_position = position; }

    qsizetype size() const { return m_list.items.size(); }
    bool contains(qint64 index) const { return index >= 0 && index < m_list.items.size(); }
    const SetlistItem& at(qint64 index) const { return m_list.items.at(index); }

    // Where `next` and `previous` lead from the current position; none at the ends.
    std::optional<qint64> nextIndex() const;
    std::optional<qint64> previousIndex() const;
    // The entries beside `index` that are songs, the next one first (`next` is the common
    // move on stage).
    QList<qint64> songNeighbours(qint64 index) const;
    // The line under the song that names what comes after the entry at `index`.
    QString nextText(qint64 index) const;
    // The first entry with this title; -1 for none.
    qint64 indexOfTitle(const QString& title) const;

private:
    Setlist m_list;
    qint64 m_position = 0;
};

} // namespace tavrine
