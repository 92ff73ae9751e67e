#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tavrine {

// What a song file's header lines ("{title: ...}", "{artist: ...}", ...) give the library's
// list of songs; the values are read as written, the last of a kind counts, books add up.
struct SongHeader {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> color;
    std::optional<QString> sortTitle;
    qint64 energy = 0;
    QStringList books;
    // Past "{new_song}": a file of several songs is listed by its first.
    bool ended = false;

    // Takes in one line of the file, in order.
    void read(QStringView line);
};

// Reads the header values of a song file.
SongHeader readSongHeader(const QByteArray& bytes);

} // namespace tavrine
