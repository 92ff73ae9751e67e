#pragma once

#include <QHash>
#include <QString>

namespace tavrine {

// The tempo nudge: a song's scroll speed in percent of the speed its file gives, changed in
// steps of kSpeedStep between kSlowestSpeed and kFastestSpeed.
inline constexpr int kNormalSpeed = 100;
inline constexpr int kSpeedStep = 10;
inline constexpr int kSlowestSpeed = 50;
inline constexpr int kFastestSpeed = 200;
// The speed `steps` nudges away from `percent` (negative steps slow down), within the range.
int nudgedSpeed(int percent, int steps);
// What the song page's status bar shows for a speed: "Speed 120%"; nothing at 100 %.
QString speedText(int percent);

// The nudged speeds of songs, by source and file name, kept in a small file of their own in
// the library's store folder (never in the song files, which stay as the user wrote them).
// A song back at 100 % is forgotten.
//
// The file is replaced in one step whenever a speed changes. A file that cannot be read is
// logged once and taken for empty; it is moved aside (its name plus ".damaged") before the
// first new save, so nothing in it is overwritten.
class SongSpeedMemory {
public:
    static constexpr QLatin1StringView kFileName{"speeds.json"};

    // Reads the speeds kept in `folder`; an earlier folder's are dropped.
    void open(const QString& folder);
    // The speed kept for a song, kNormalSpeed for none. `song` names it by source and file.
    int speedOf(const QString& song) const;
    // Keeps a song's speed (forgets it at kNormalSpeed) and saves the file; false, with the
    // speed kept for this run only, when the file could not be written.
    bool remember(const QString& song, int percent);
    // The name of a song for this memory: its source and its file name.
    static QString songName(const QString& source, const QString& fileName);

private:
    QString path() const;
    bool save();

    QString m_folder;
    QHash<QString, int> m_speeds;
    bool m_damaged = false;
};

} // namespace tavrine
