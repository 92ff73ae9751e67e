// The scroll table of a translated song: which speed holds from which position on, made
// from its time marks, its bar marks at their tempo, or its duration.

#include "core/song/translation_run.h"

#include <algorithm>
#include <cmath>

namespace tavrine {

// Marks win over the duration. Bar marks are turned into seconds, merged with the time marks,
// filtered until time and position both rise strictly, and each entry then gets the speed that
// reaches the next one. Without marks, a single entry spreads the duration over the song.
// song.height and song.headerHeight must be final before the call.
void TranslationRun::buildScrollTable(PrompterSong& song)
{
    song.scrolls.clear();
    if (!timeMarks.isEmpty() || !barMarks.isEmpty()) {
        QList<SourcedTimeMark> marks = timeMarks;
        int previousBar = 1;
        qint64 elapsed = 0;
        for (int i = 0; i < barMarks.size(); ++i) {
            const SourcedBarMark& bar = barMarks.at(i);
            // A zero tempo would be a zero divisor below. Every later bar is timed by adding to
            // `elapsed`, so the loop ends here instead of skipping one mark.
            if (bar.mark.tempo == 0) {
                currentLine = bar.line;
                problem(QStringLiteral("{bar: %1} has no {tempo} before it: this and the %2 later bar marks are dropped")
                            .arg(bar.mark.bar)
                            .arg(barMarks.size() - i - 1));
                break;
            }
            // The stretch since the previous bar is timed at this mark's own tempo: from bar 1 to
            // bar 9 at 4 beats and tempo 120 is 8 * 4 * 60 / 120 = 16 s.
            elapsed += qint64(std::round(double(bar.mark.bar - previousBar) * bar.mark.beatsPerBar * 60.0 /
                                         double(bar.mark.tempo)));
            marks.append({{bar.mark.position, int(elapsed), 0}, bar.line, bar.mark.bar});
            previousBar = bar.mark.bar;
        }
        // Marks at one position keep their file order: the first that passes the filter
        // below survives.
        std::stable_sort(marks.begin(), marks.end(), [](const SourcedTimeMark& a, const SourcedTimeMark& b) {
            return a.mark.position < b.mark.position;
        });

        // The start entry, at the header's bottom and 0 s, keeps last() valid and gives the first
        // mark something to be measured from.
        song.scrolls.append({song.headerHeight, 0, 0});
        for (const SourcedTimeMark& mark : marks) {
            const ScrollEntry& last = song.scrolls.last();
            if (mark.mark.time > last.time && mark.mark.position > last.position) {
                // Appending can move the entries and leave `last` dangling, so the loop continues
                // without reading it again.
                song.scrolls.append(mark.mark);
                continue;
            }
            currentLine = mark.line;
            const QString what = mark.bar >= 0 ? QStringLiteral("the bar mark %1 (%2 s)").arg(mark.bar).arg(mark.mark.time)
                                               : QStringLiteral("the time mark %1 s").arg(mark.mark.time);
            problem(QStringLiteral("%1 is dropped: it is not later in time and further down the song than the mark before it (%2 s)")
                        .arg(what)
                        .arg(last.time));
        }
        // The filter above makes each time difference at least one second, so nothing divides by
        // zero. From 100 at 0 s to 400 at 20 s gives 15 per second. The last entry has no next one
        // and is handled below.
        for (int i = 0; i + 1 < song.scrolls.size(); ++i) {
            ScrollEntry& entry = song.scrolls[i];
            const ScrollEntry& next = song.scrolls.at(i + 1);
            entry.speed = (next.position - entry.position) / double(next.time - entry.time);
        }
        currentLine = 0;
        ScrollEntry& last = song.scrolls.last();
        const double remaining = song.height - last.position;
        if (songDuration > 0 && songDuration > last.time && remaining > 0) {
            last.speed = remaining / double(songDuration - last.time);
        } else {
            if (songDuration > 0 && songDuration <= last.time)
                problem(QStringLiteral("the duration (%1 s) is not after the last time mark (%2 s); the speed before it goes on to the end")
                            .arg(songDuration)
                            .arg(last.time));
            else if (songDuration > 0)
                problem(QStringLiteral("the last time mark (%1 s) stands at the end of the song; the duration is not used")
                            .arg(last.time));
            // No speed can be worked out for the last entry, so it goes and the one before it
            // holds to the end. If only the start entry was there, the list is now empty and the
            // final line clears the flag.
            song.scrolls.removeLast();
        }
        song.hasScrollInfo = true;
    } else if (songDuration > 0) {
        qint64 paused = 0;
        for (const PauseEntry& pause : pauseMarks) {
            // -1 marks a pause without a set length; adding it would take a second off the sum.
            if (pause.seconds != -1)
                paused += pause.seconds;
        }
        // With 240 s, a 30 s pause, a height of 2300 and a header of 200, the song moves for 210 s
        // at 2100 / 210 = 10 per second.
        qint64 moving = qint64(songDuration) - paused;
        if (moving <= 0) {
            problem(QStringLiteral("the timed pauses (%1 s) fill the whole duration (%2 s); the song scrolls as if they took no time")
                        .arg(paused)
                        .arg(songDuration));
            moving = songDuration;
        }
        double speed = (song.height - song.headerHeight) / double(moving);
        if (speed <= 0) {
            problem(QStringLiteral("the song has no body to scroll through"));
            speed = 0;
        }
        song.scrolls.append({song.headerHeight, 0, speed});
        song.hasScrollInfo = true;
    }
    song.hasScrollInfo = song.hasScrollInfo && !song.scrolls.isEmpty();
}

} // namespace tavrine
