#pragma once

// The generated song of the song page benchmarks (the same text as bench_song_page's
// chordedSong): 300 lyric lines with two chords each (600 chords), timed by a duration of
// four minutes, so it scrolls by itself for that long.

#include <QByteArray>
#include <QString>

namespace tavrine::bench {

inline QByteArray chordedSong(const QString& title)
{
    QString text = QStringLiteral("{title: %1}\n{artist: The Bench}\n{key: Am}\n{tempo: 100}\n{duration: 4:00}\n").arg(title);
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("[Am]Some words of line %1 going on and [G]on until the end\n").arg(i);
    return text.toUtf8();
}

} // namespace tavrine::bench
