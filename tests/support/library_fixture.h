#pragma once

#include "core/library/records.h"
#include "core/profile/settings.h"
#include "core/util/clock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tavrine {
class ServiceRegistry;
}

namespace tavrine::test {

class FakePlatform;

// A setlist entry for addSetlist: a song by its title, a section or an instruction.
SetlistItem setlistEntry(const char* title, ItemType type = ItemType::song);
// A song file titled `title` with a minute's scroll information and `lines` lines of lyrics
// with chords: longer than a window with enough lines, so that playing it scrolls.
QByteArray songText(const char* title, int lines);

// One song of the fixture's library: a row of songs.json, and its file unless `text` is empty.
struct FixtureSong {
    QString title;
    std::optional<QByteArray> text;
    QString artist;
    qint64 midiReceive = -1; // the program value that selects it, -1 for none
    QString color;           // as the store keeps it (a letter or hex digits)
    qint64 energy = 0;
    QString fileName; // "" for "<title>.txt"
};

// A home folder with one content source ("Band", id 1, the folder "<documents>/Songs"), its
// songs, and a "Default" profile that points at it: what most tests of the program need
// before start-up. Adjust `profile` before `start`.
class LibraryFixture {
public:
    explicit LibraryFixture(FakePlatform& platform);

    Settings profile;

    QString contentFolder() const { return m_content; }
    // Songs get ids from 1 in the order they are added; the file is "<title>.txt".
    LibraryFixture& addSong(FixtureSong song);
    // A setlist of the source; each entry names a song by title (its id is filled in) or is
    // a section or an instruction.
    LibraryFixture& addSetlist(const QString& name, const QList<SetlistItem>& items);

    // Writes sources.json, songs.json, setlists.json and the profile into the home folder,
    // for a program that starts on its own (the App).
    void write();
    // Writes the files, then builds a registry (on `clock`, or the real one) and runs
    // start-up on it.
    std::unique_ptr<ServiceRegistry> start(std::unique_ptr<Clock> clock = nullptr);

private:
    FakePlatform& m_platform;
    QString m_content;
    QList<FixtureSong> m_songs;
    QList<Setlist> m_setlists;
};

} // namespace tavrine::test
