#pragma once

// The plain records of the song library. Each has a map form, which is its JSON object in
// the store files (keys in the order below) and the row form of the legacy database.

#include "core/util/json.h"
#include "core/util/result.h"

#include <QList>
#include <QString>

namespace tavrine {

// A MIDI program change with its bank select. As one integer (the "program value"):
// bankMsb × 16384 + bankLsb × 128 + program, -1 for none.
struct ProgramChange {
    int program = -1; // 0 to 127; -1 means no program change
    int bankMsb = 0;
    int bankLsb = 0;

    bool isSet() const { return program != -1; }
    // The 21-bit program value, or -1 when not set.
    qint64 value() const;
    static ProgramChange fromValue(qint64 value);

    // The text users write in the MIDI mapping files: "P", "B.P" or "M.L.P", 1-based programs.
    static ProgramChange fromString(const QString& text);
    QString toString() const;

    bool operator==(const ProgramChange&) const = default;

private:
    static ProgramChange fromNumbers(const QStringView (&numbers)[3], int count);
};

struct Source {
    qint64 id = -1;
    QString name;
    QString localFolder;
    QString dropboxFolder; // absolute path of the content folder, no trailing slash

    static Result<Source> fromMap(const Json& map);
    Json toMap() const;
};

struct Song {
    qint64 id = -1;
    qint64 sourceID = -1;
    QString title;
    QString artist;
    QString color;
    qint64 energy = 0;
    QString fileName; // NFC, relative to the source folder, with extension
    ProgramChange midiReceive;
    ProgramChange midiSend;
    // The title the song list sorts by ("{sorttitle: …}"); "" sorts by the title. Stored
    // only when given, so songs without one keep the store's form.
    QString sortTitle;

    QString midiReceiveS() const { return midiReceive.toString(); }
    QString midiSendS() const { return midiSend.toString(); }

    static Result<Song> fromMap(const Json& map);
    Json toMap() const;
    void copyFrom(const Song& other) { *this = other; }
};

// A MIDI-only entry: a name from MidiSend.txt that matches no song file.
struct NonSong {
    qint64 id = -1;
    qint64 sourceID = -1;
    QString title;
    ProgramChange midiSend;

    static Result<NonSong> fromMap(const Json& map);
    Json toMap() const;
};

enum class ItemType { song = 0, section = 1, instruction = 2 };

struct SetlistItem {
    qint64 id = -1;
    QString title;
    QString subtitle;
    qint64 seqNo = -1;
    ItemType type = ItemType::song;
    qint64 songID = -1;
    qint64 setlistID = -1;
    QString color;
    qint64 energy = 0;

    static Result<SetlistItem> fromMap(const Json& map);
    Json toMap() const;
};

// A setlist, a book, or one of the computed lists "All Songs" and "Search Results".
struct Setlist {
    qint64 id = -1;
    qint64 sourceID = -1;
    QString name;
    QList<SetlistItem> items;

    static Result<Setlist> fromMap(const Json& map);
    Json toMap() const;

    // Same id, source and name, and copies of the entries detached from any stored list.
    void copyFrom(const Setlist& other);
    Setlist copyWithoutItems() const;
    // Appends `item`, then keeps the entries sorted by seqNo.
    void addItem(const SetlistItem& item);
};

struct Book {
    qint64 id = -1;
    QString name;

    static Result<Book> fromMap(const Json& map);
    Json toMap() const;
};

} // namespace tavrine
