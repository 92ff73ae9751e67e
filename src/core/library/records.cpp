/*
 * Converts the library's records to and from JSON objects, and program changes to and from text
 * and a single number. A fromMap reads its fields through a JsonFieldReader, asks once at the end
 * whether the reads succeeded, and returns either the filled record or the reader's error; toMap
 * writes the same keys back. Songs and MIDI-only entries keep their program changes as text in the
 * JSON, so loading them passes through ProgramChange::fromString. Lists nest their entries, and
 * one bad entry fails the whole list. Programs count from 1 in text and from 0 in memory.
 */
#include "core/library/records.h"

#include <QRegularExpression>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavrine {

using Need = JsonFieldReader::Need;

// ---- ProgramChange -------------------------------------------------------------------

qint64 ProgramChange::value() const
{
    if (!isSet())
        return -1;
    // Packs the three parts as base-128 digits: 1.2.3 in text is MSB 1, LSB 2, program 2, giving
    // (1 * 128 + 2) * 128 + 2 = 16642. The cast comes first so that the products are formed in 64
    // bits; a saturated bank number would overflow an int.
    return (qint64(bankMsb) * 128 + bankLsb) * 128 + (program % 128);
}

// Inverse of value(): 16642 gives program 2, LSB 130 % 128 = 2 and MSB 1. A negative number, such
// as the -1 that value() returns for an unset change, gives a default ProgramChange. Numbers from
// 2097152 (128 * 128 * 128) upwards wrap, because the MSB is reduced to 0..127 as well.
ProgramChange ProgramChange::fromValue(qint64 value)
{
    ProgramChange change;
    if (value < 0)
        return change;
    change.program = int(value % 128);
    change.bankLsb = int((value / 128) % 128);
    change.bankMsb = int((value / 16384) % 128);
    return change;
}

namespace {

// Decimal digits as written; numbers too long for an int saturate instead of wrapping.
int parseNumber(QStringView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // The conversion fails when the digits do not fit 64 bits; the comparison catches those that
    // fit 64 bits but not an int. Callers pass digits only, so there is no sign to handle and
    // subtracting 1 from the result cannot overflow.
    if (!ok || value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(value);
}

// Splits text made only of ASCII digits and dots into its numbers, as the patterns below
// would: one to three runs of digits joined by single dots. Returns their count, 0 when the
// text does not have that shape (then none of the patterns matches either).
int splitPlainNumbers(const QString& text, QStringView (&numbers)[3])
{
    int count = 0;
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the text closes the last number
    // just as a dot does. The bounds test must stay first in the condition below, or at() would be
    // called with an index out of range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char('.'))
            continue;
        if (i == start || count == 3)
            return 0;
        numbers[count++] = QStringView(text).mid(start, i - start);
        start = i + 1;
    }
    return count;
}

// True for empty text too, which fromString has already returned for. Other Unicode digits do not
// count, in line with the patterns.
bool isPlainNumberText(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); });
}

} // namespace

ProgramChange ProgramChange::fromString(const QString& text)
{
    // Most songs have no program change, and most that have one are written plainly: read
    // those without the patterns, which cost far more than the text (a library loads
    // thousands of these).
    if (text.isEmpty())
        return {};
    if (isPlainNumberText(text)) {
        QStringView numbers[3];
        const int count = splitPlainNumbers(text, numbers);
        return count == 0 ? ProgramChange() : fromNumbers(numbers, count);
    }

    // \d in QRegularExpression matches any Unicode digit; the file format allows only ASCII.
    static const QRegularExpression threeNumbers(QStringLiteral("^\\s*([0-9]+)\\.([0-9]+)\\.([0-9]+)\\s*$"));
    static const QRegularExpression twoNumbers(QStringLiteral("^\\s*([0-9]+)\\.([0-9]+)\\s*$"));
    static const QRegularExpression oneNumber(QStringLiteral("^\\s*([0-9]+)\\s*$"));

    // Text gets here only if it holds something besides ASCII digits and dots, for example the
    // spaces in " 1.2 ". The patterns are anchored at both ends and differ in their number of
    // dots, so at most one can match. The captured views are used while their match object is
    // still in scope.
    QStringView numbers[3];
    if (const auto m = threeNumbers.match(text); m.hasMatch()) {
        numbers[0] = m.capturedView(1);
        numbers[1] = m.capturedView(2);
        numbers[2] = m.capturedView(3);
        return fromNumbers(numbers, 3);
    }
    if (const auto m2 = twoNumbers.match(text); m2.hasMatch()) {
        numbers[0] = m2.capturedView(1);
        numbers[1] = m2.capturedView(2);
        return fromNumbers(numbers, 2);
    }
    if (const auto m1 = oneNumber.match(text); m1.hasMatch()) {
        numbers[0] = m1.capturedView(1);
        return fromNumbers(numbers, 1);
    }
    return {};
}

// "M.L.P", "B.P" or "P": the numbers as written, 1-based programs.
ProgramChange ProgramChange::fromNumbers(const QStringView (&numbers)[3], int count)
{
    ProgramChange change;
    if (count == 3) {
        change.bankMsb = parseNumber(numbers[0]);
        change.bankLsb = parseNumber(numbers[1]);
        // The bank numbers are taken as written, without reduction to 0..127; only the program is
        // shifted from 1-based to 0-based.
        change.program = parseNumber(numbers[2]) - 1;
    } else if (count == 2) {
        // A single bank number covers both bytes: 130 gives LSB 2 and MSB 1, the same bank as
        // "1.2" in the three-number form. Banks above 16383 wrap.
        const int bank = parseNumber(numbers[0]);
        change.bankLsb = bank % 128;
        change.bankMsb = (bank / 128) % 128;
        change.program = parseNumber(numbers[1]) - 1;
    } else {
        // A lone number counts through programs and banks together: 200 becomes 199, which is
        // program 71 in LSB 1, or "1.72" when written by toString. The lower limit makes 0 mean
        // the same as 1 and keeps the program from becoming -1, for which toString writes nothing.
        const int v = std::max(parseNumber(numbers[0]) - 1, 0);
        if (v < 128) {
            change.program = v;
        } else {
            change.program = v % 128;
            change.bankLsb = (v / 128) % 128;
            change.bankMsb = (v / 16384) % 128;
        }
    }
    return change;
}

// Writes at most two numbers, the bank bytes joined into one: a change read from "1.2.3" comes out
// as "130.3", which fromString reads back to the same three fields. Bank 0 is left out, so the
// text is then the program alone.
QString ProgramChange::toString() const
{
    if (program == -1)
        return {};
    const qint64 bank = qint64(bankMsb) * 128 + bankLsb;
    if (bank == 0)
        return QString::number(qint64(program) + 1);
    return QString::number(bank) + QLatin1Char('.') + QString::number(qint64(program) + 1);
}

// ---- Source --------------------------------------------------------------------------

Result<Source> Source::fromMap(const Json& map)
{
    JsonFieldReader read(map, QStringLiteral("A source"));
    Source source;
    source.id = read.integer("id", -1, Need::required);
    source.name = read.text("name", {}, Need::required);
    source.localFolder = read.text("localFolder", {}, Need::required);
    source.dropboxFolder = read.text("dropboxFolder", {}, Need::required);
    if (!read.ok())
        return Result<Source>::failure(read.error());
    return source;
}

// Writes all four keys even when a text is empty, because fromMap marks each of them as required.
Json Source::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = toStd(name);
    map["localFolder"] = toStd(localFolder);
    map["dropboxFolder"] = toStd(dropboxFolder);
    return map;
}

// ---- Song ----------------------------------------------------------------------------

Result<Song> Song::fromMap(const Json& map)
{
    JsonFieldReader read(map, QStringLiteral("A song"));
    Song song;
    song.id = read.integer("id", -1);
    song.sourceID = read.integer("sourceID", -1);
    song.title = read.text("title");
    song.artist = read.text("artist");
    song.color = read.text("color");
    song.energy = read.integer("energy", 0);
    song.fileName = read.text("fileName");
    song.midiReceive = ProgramChange::fromString(read.text("midiReceive"));
    song.midiSend = ProgramChange::fromString(read.text("midiSend"));
    song.sortTitle = read.text("sortTitle");
    if (!read.ok())
        return Result<Song>::failure(read.error());
    return song;
}

Json Song::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["sourceID"] = sourceID;
    map["title"] = toStd(title);
    map["artist"] = toStd(artist);
    map["color"] = toStd(color);
    map["energy"] = energy;
    map["fileName"] = toStd(fileName);
    map["midiReceive"] = toStd(midiReceiveS());
    map["midiSend"] = toStd(midiSendS());
    // Left out when empty; fromMap does not require the key.
    if (!sortTitle.isEmpty())
        map["sortTitle"] = toStd(sortTitle);
    return map;
}

// ---- NonSong -------------------------------------------------------------------------

Result<NonSong> NonSong::fromMap(const Json& map)
{
    JsonFieldReader read(map, QStringLiteral("A MIDI-only entry"));
    NonSong nonSong;
    nonSong.id = read.integer("id", -1);
    nonSong.sourceID = read.integer("sourceID", -1);
    nonSong.title = read.text("title");
    nonSong.midiSend = ProgramChange::fromString(read.text("midiSend"));
    if (!read.ok())
        return Result<NonSong>::failure(read.error());
    return nonSong;
}

Json NonSong::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["sourceID"] = sourceID;
    map["title"] = toStd(title);
    map["midiSend"] = toStd(midiSend.toString());
    return map;
}

// ---- SetlistItem ---------------------------------------------------------------------

Result<SetlistItem> SetlistItem::fromMap(const Json& map)
{
    JsonFieldReader read(map, QStringLiteral("A list entry"));
    SetlistItem item;
    item.id = read.integer("id", -1, Need::required);
    item.title = read.text("title");
    item.subtitle = read.text("subtitle");
    item.seqNo = read.integer("seqNo", -1, Need::required);
    // Kept as a plain number until its range has been checked, so that ItemType never receives a
    // value outside 0..2. The reader's own error is returned first, ahead of the message about the
    // type.
    const qint64 type = read.integer("type", 0, Need::required);
    item.songID = read.integer("songID", -1, Need::required);
    item.setlistID = read.integer("setlistID", -1, Need::required);
    item.color = read.text("color");
    item.energy = read.integer("energy", 0);
    if (!read.ok())
        return Result<SetlistItem>::failure(read.error());
    if (type < 0 || type > 2)
        return Result<SetlistItem>::failure(
            QStringLiteral("A list entry has the type %1; only 0, 1 and 2 exist").arg(type));
    item.type = ItemType(type);
    return item;
}

Json SetlistItem::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["title"] = toStd(title);
    map["subtitle"] = toStd(subtitle);
    map["seqNo"] = seqNo;
    map["type"] = int(type);
    map["songID"] = songID;
    map["setlistID"] = setlistID;
    map["color"] = toStd(color);
    map["energy"] = energy;
    return map;
}

// ---- Setlist -------------------------------------------------------------------------

Result<Setlist> Setlist::fromMap(const Json& map)
{
    JsonFieldReader read(map, QStringLiteral("A list"));
    Setlist setlist;
    setlist.id = read.integer("id", -1);
    setlist.sourceID = read.integer("sourceID", -1);
    setlist.name = read.text("name");
    const Json* items = read.array("items");
    if (!read.ok())
        return Result<Setlist>::failure(read.error());
    // No items array is not an error at this point: the list simply stays empty.
    if (items) {
        setlist.items.reserve(qsizetype(items->size()));
        for (const Json& element : *items) {
            Result<SetlistItem> item = SetlistItem::fromMap(element);
            // The first bad entry ends the load of this list, and its error is wrapped with the
            // list's name. Both texts go to one arg call, so a "%2" inside the name is not taken
            // for a placeholder.
            if (!item)
                return Result<Setlist>::failure(
                    QStringLiteral("In the list \"%1\": %2").arg(setlist.name, item.error()));
            setlist.items.append(std::move(item).value());
        }
    }
    return setlist;
}

Json Setlist::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["sourceID"] = sourceID;
    map["name"] = toStd(name);
    Json entries = Json::array();
    for (const SetlistItem& item : items)
        entries.push_back(item.toMap());
    // The entries are written in their order in memory, and fromMap appends them in the order of
    // the array, so the order survives saving and loading without a sort.
    map["items"] = std::move(entries);
    return map;
}

// Takes over the other list's id, source, name and entries, replacing what was here. The copied
// entries keep their own ids but get setlistID -1, so they no longer refer to the list they came
// from; the entries in the other list are untouched.
void Setlist::copyFrom(const Setlist& other)
{
    id = other.id;
    sourceID = other.sourceID;
    name = other.name;
    items = other.items;
    for (SetlistItem& item : items)
        item.setlistID = -1;
}

Setlist Setlist::copyWithoutItems() const
{
    Setlist copy;
    copy.id = id;
    copy.sourceID = sourceID;
    copy.name = name;
    return copy;
}

// Relies on the entries already being in seqNo order, since the position comes from a binary
// search. Equal numbers keep their order of arrival: adding seqNo 2 to 1, 2, 2, 4 places it just
// before the 4. No entry is renumbered, and the item's setlistID is stored as given.
void Setlist::addItem(const SetlistItem& item)
{
    // Entries arrive mostly in order: insert after the last entry with a seqNo not above
    // the new one, which keeps the list sorted without a full sort per entry.
    const auto position = std::upper_bound(items.begin(), items.end(), item.seqNo,
        [](qint64 seqNo, const SetlistItem& existing) { return seqNo < existing.seqNo; });
    items.insert(position, item);
}

// ---- Book ----------------------------------------------------------------------------

Result<Book> Book::fromMap(const Json& map)
{
    // Both fields are required here, unlike in Setlist::fromMap, which requires neither its id nor
    // its name.
    JsonFieldReader read(map, QStringLiteral("A book"));
    Book book;
    book.id = read.integer("id", -1, Need::required);
    book.name = read.text("name", {}, Need::required);
    if (!read.ok())
        return Result<Book>::failure(read.error());
    return book;
}

Json Book::toMap() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = toStd(name);
    return map;
}

} // namespace tavrine
