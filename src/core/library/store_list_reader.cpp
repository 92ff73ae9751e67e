#include "core/library/store_list_reader.h"

#include "core/util/file_io.h"
#include "core/util/json.h"

#include <QSet>

#include <type_traits>
#include <nlohmann/json.hpp>

namespace tavrine {

namespace {

// Equal texts as one implicitly shared copy.
class SharedTexts {
public:
    void share(QString& text)
    {
        if (text.isEmpty())
            return;
        const auto it = m_texts.constFind(text);
        if (it != m_texts.constEnd())
            text = *it;
        else
            m_texts.insert(text);
    }

private:
    QSet<QString> m_texts;
};

// The value types the JSON parser hands a SAX reader, as it requires them to be named.
struct SaxTypes {
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
};

// Reads a store file's top-level list entry by entry as the parser goes: each entry is
// built as a JSON value of its own, turned into its record and dropped, so that a large
// library never stands in memory as one JSON tree beside its records. The records, the
// position of the first entry that is not a valid record, and the type of the top-level
// value are what the parse leaves.
template <typename T>
class ListReader : public SaxTypes {
public:

    explicit ListReader(QList<T>& list) : m_list(list) {}

    bool null()
    {
        return scalar([] { return Json(nullptr); }, [](auto& p) { return p.null(); });
    }
    bool boolean(bool v)
    {
        return scalar([v] { return Json(v); }, [v](auto& p) { return p.boolean(v); });
    }
    bool number_integer(number_integer_t v)
    {
        return scalar([v] { return Json(v); }, [v](auto& p) { return p.number_integer(v); });
    }
    bool number_unsigned(number_unsigned_t v)
    {
        return scalar([v] { return Json(v); }, [v](auto& p) { return p.number_unsigned(v); });
    }
    bool number_float(number_float_t v, const string_t& text)
    {
        return scalar([v] { return Json(v); }, [v, &text](auto& p) { return p.number_float(v, text); });
    }
    bool string(string_t& v)
    {
        return scalar([&v] { return Json(v); }, [&v](auto& p) { return p.string(v); });
    }
    bool binary(binary_t& v)
    {
        return scalar([&v] { return Json(v); }, [&v](auto& p) { return p.binary(v); });
    }
    bool key(string_t& v) { return !m_entry || m_entry->key(v); }
    bool start_object(std::size_t size) { return open(Json::value_t::object, [size](auto& p) { return p.start_object(size); }); }
    bool end_object() { return close([](auto& p) { return p.end_object(); }); }
    bool start_array(std::size_t size) { return open(Json::value_t::array, [size](auto& p) { return p.start_array(size); }); }
    bool end_array() { return close([](auto& p) { return p.end_array(); }); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Json::value_t topType() const { return m_topType; }
    const QString& entryError() const { return m_entryError; }
    qsizetype failedPosition() const { return m_failedPosition; }

private:
    using EntryParser = nlohmann::detail::json_sax_dom_parser<Json>;

    bool inList() const { return m_topType == Json::value_t::array; }

    // A value that is not a list or an object: the whole file, an entry, or part of one.
    template <typename Make, typename Event>
    bool scalar(Make make, Event forward)
    {
        if (m_entry)
            return forward(*m_entry);
        if (m_depth == 0)
            m_topType = make().type();
        else if (m_depth == 1 && inList())
            read(make());
        return true;
    }
    template <typename Event>
    bool open(Json::value_t type, Event forward)
    {
        if (m_depth == 0) {
            m_topType = type;
        } else if (m_depth == 1 && inList()) {
            m_value = Json();
            m_entry.emplace(m_value, false);
        }
        ++m_depth;
        return !m_entry || forward(*m_entry);
    }
    template <typename Event>
    bool close(Event forward)
    {
        --m_depth;
        if (!m_entry)
            return true;
        const bool ok = forward(*m_entry);
        if (m_depth == 1) {
            m_entry.reset();
            read(m_value);
            m_value = Json();
        }
        return ok;
    }
    void read(const Json& value)
    {
        ++m_position;
        if (!m_entryError.isEmpty())
            return;
        Result<T> record = T::fromMap(value);
        if (!record) {
            m_entryError = record.error();
            m_failedPosition = m_position;
            return;
        }
        T entry = std::move(record).value();
        if constexpr (std::is_same_v<T, Song>) {
            // Many songs share an artist and a colour: one copy of each text.
            m_shared.share(entry.artist);
            m_shared.share(entry.color);
        }
        m_list.append(std::move(entry));
    }

    QList<T>& m_list;
    SharedTexts m_shared;
    Json::value_t m_topType = Json::value_t::discarded;
    int m_depth = 0;
    std::optional<EntryParser> m_entry; // while inside an entry that is a list or an object
    Json m_value;
    qsizetype m_position = 0;
    qsizetype m_failedPosition = 0;
    QString m_entryError;
};

// The songs file read straight into songs, without a JSON value per entry: the library's
// largest file, read at every start. It handles only what a songs file normally holds:
// a list of objects whose known keys have whole numbers or text (or null, which reads as
// absent) and whose other keys have anything. Anything else leaves it unsure, and the
// general reader then reads the file again and says what is wrong with it.
class SongListReader : public SaxTypes {
public:

    explicit SongListReader(QList<Song>& songs) : m_songs(songs) {}

    // True when the whole file was a list of songs this reader fully understood.
    bool sure() const { return m_sure && m_topIsList && m_depth == 0; }

    bool null() { return value(Kind::null, 0, nullptr); }
    bool boolean(bool) { return value(Kind::other, 0, nullptr); }
    bool number_integer(number_integer_t v) { return value(Kind::integer, v, nullptr); }
    bool number_unsigned(number_unsigned_t v) { return value(Kind::integer, static_cast<qint64>(v), nullptr); }
    bool number_float(number_float_t, const string_t&) { return value(Kind::other, 0, nullptr); }
    bool string(string_t& v) { return value(Kind::text, 0, &v); }
    bool binary(binary_t&) { return unsure(); }
    bool key(string_t& k)
    {
        if (m_depth == 2)
            m_field = fieldOf(k);
        return true;
    }
    bool start_object(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return unsure(); }

private:
    enum class Kind { null, integer, text, other };
    enum class Field { unknown, id, sourceID, title, artist, color, energy, fileName, midiReceive, midiSend };

    static Field fieldOf(const std::string& key)
    {
        static const std::pair<const char*, Field> fields[] = {
            {"id", Field::id},       {"sourceID", Field::sourceID}, {"title", Field::title},
            {"artist", Field::artist}, {"color", Field::color},       {"energy", Field::energy},
            {"fileName", Field::fileName}, {"midiReceive", Field::midiReceive}, {"midiSend", Field::midiSend}};
        for (const auto& [name, field] : fields) {
            if (key == name)
                return field;
        }
        return Field::unknown;
    }

    bool unsure()
    {
        m_sure = false;
        return false; // stops the parse
    }
    bool open(bool object)
    {
        ++m_depth;
        if (m_depth == 1) {
            m_topIsList = !object;
            return m_topIsList || unsure();
        }
        if (m_depth == 2) {
            if (!object)
                return unsure();
            m_song = Song();
            m_midiReceive.clear();
            m_midiSend.clear();
            return true;
        }
        // A list or an object as a value: fine under a key the song does not read.
        return m_depth > 3 || m_field == Field::unknown || unsure();
    }
    bool close()
    {
        --m_depth;
        if (m_depth == 1) {
            m_song.midiReceive = ProgramChange::fromString(m_midiReceive);
            m_song.midiSend = ProgramChange::fromString(m_midiSend);
            // Many songs share an artist and a colour: one copy of each text.
            m_shared.share(m_song.artist);
            m_shared.share(m_song.color);
            m_songs.append(std::move(m_song));
        }
        return true;
    }
    bool value(Kind kind, qint64 number, string_t* text)
    {
        if (m_depth == 0 || m_depth == 1)
            return unsure(); // the whole file, or an entry, that is not an object
        if (m_depth > 2 || m_field == Field::unknown)
            return true;
        const bool integerField = m_field == Field::id || m_field == Field::sourceID || m_field == Field::energy;
        if (kind == Kind::other || (kind == Kind::integer && !integerField) || (kind == Kind::text && integerField))
            return unsure();
        const QString string = kind == Kind::text ? fromStd(*text) : QString();
        switch (m_field) {
        case Field::id: m_song.id = kind == Kind::null ? -1 : number; break;
        case Field::sourceID: m_song.sourceID = kind == Kind::null ? -1 : number; break;
        case Field::energy: m_song.energy = kind == Kind::null ? 0 : number; break;
        case Field::title: m_song.title = string; break;
        case Field::artist: m_song.artist = string; break;
        case Field::color: m_song.color = string; break;
        case Field::fileName: m_song.fileName = string; break;
        case Field::midiReceive: m_midiReceive = string; break;
        case Field::midiSend: m_midiSend = string; break;
        case Field::unknown: break;
        }
        return true;
    }

    QList<Song>& m_songs;
    SharedTexts m_shared;
    bool m_sure = true;
    bool m_topIsList = false;
    int m_depth = 0;
    Field m_field = Field::unknown;
    Song m_song;
    QString m_midiReceive;
    QString m_midiSend;
};

} // namespace

template <typename T>
Status loadStoreList(const QString& folder, const QString& fileName, QList<T>& list)
{
    const QString path = folder + QLatin1Char('/') + fileName;
    const Result<FileContent> content = readWholeFile(path);
    if (!content)
        return Status::failure(content.error());
    if (content->bytes.trimmed().isEmpty())
        return Status::success();
    if constexpr (std::is_same_v<T, Song>) {
        SongListReader songs(list);
        if (Json::sax_parse(content->bytes.constBegin(), content->bytes.constEnd(), &songs) && songs.sure()) {
            list.squeeze();
            return Status::success();
        }
        list.clear();
    }
    ListReader<T> reader(list);
    const bool parsed = Json::sax_parse(content->bytes.constBegin(), content->bytes.constEnd(), &reader);
    // The file's own faults come first, as if it had been parsed whole before its entries.
    Status status = Status::success();
    if (!parsed)
        status = Status::failure(QStringLiteral("%1: the file is not valid JSON").arg(path));
    else if (reader.topType() != Json::value_t::array)
        status = Status::failure(QStringLiteral("%1: the file holds %2, not a list").arg(path, describeJsonType(Json(reader.topType()))));
    else if (!reader.entryError().isEmpty())
        status = Status::failure(QStringLiteral("%1: entry %2: %3").arg(path).arg(reader.failedPosition()).arg(reader.entryError()));
    if (!status)
        list.clear();
    else
        list.squeeze(); // the room the list grew into while it was read
    return status;
}


template Status loadStoreList<Source>(const QString&, const QString&, QList<Source>&);
template Status loadStoreList<Song>(const QString&, const QString&, QList<Song>&);
template Status loadStoreList<NonSong>(const QString&, const QString&, QList<NonSong>&);
template Status loadStoreList<Setlist>(const QString&, const QString&, QList<Setlist>&);

} // namespace tavrine
