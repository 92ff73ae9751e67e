/*
 * Converts Settings to and from its stored forms by walking one table of fields, so that a
 * setting's key, type, fallback value and member access stand in a single row. The file form is
 * JSON and is read strictly: a value of the wrong type fails the whole read. The cache form and
 * the legacy row are QVariant maps and are read leniently: the result is a Settings object
 * whatever the map holds. MIDI commands are integers in memory and short text in the stored forms,
 * with midi2Int and int2Midi translating between the two.
 */
#include "core/profile/settings.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <variant>
#include <nlohmann/json.hpp>

namespace tavrine {

namespace {

// How a key is stored in the profile file.
enum class Kind { integer, boolean, text, source, midiCommand };

// How the settings screen's cache form differs from the file form for a key.
enum class CacheForm { same, slider, keyBinding, portText };

using FieldRef = std::variant<qint64*, bool*, QString*, std::optional<qint64>*>;

// One row of the table. The pointer that ref returns must match kind: qint64 for integer and
// midiCommand, bool for boolean, QString for text, the optional for source. The converters pick
// the pointer by kind with std::get, which throws on a mismatch.
struct Field {
    std::string key;
    Kind kind;
    QVariant absent; // the value used when a file lacks the key
    CacheForm cacheForm;
    // Takes the object as an argument, so the one shared table serves any Settings instance. The
    // pointer it returns is valid only as long as that object.
    std::function<FieldRef(Settings&)> ref;
};

// Stands for an empty key binding in the cache form only. toMapSet puts it in and fromMapSet turns
// it back into empty text, so it stays out of the profile file.
const QString kNoKey = QStringLiteral("- none -");

// Builds the rows in the order in which settingsKeys reports them. A member without a row here is
// neither written nor read by any of the converters.
std::vector<Field> buildFields()
{
    std::vector<Field> fields;
    auto add = [&fields](std::string key, Kind kind, QVariant absent, CacheForm form,
                         std::function<FieldRef(Settings&)> ref) {
        fields.push_back({std::move(key), kind, std::move(absent), form, std::move(ref)});
    };
// The member's name becomes the key through #name. Renaming a member therefore renames its key
// too, and values stored under the old key are then treated as absent.
#define TAVRINE_FIELD(name, kind, absent, form) \
    add(#name, kind, QVariant(absent), form, [](Settings& s) -> FieldRef { return &s.name; })
#define INTEGER(name, absent) TAVRINE_FIELD(name, Kind::integer, qint64(absent), CacheForm::same)
#define SLIDER(name, absent) TAVRINE_FIELD(name, Kind::integer, qint64(absent), CacheForm::slider)
#define BOOLEAN(name, absent) TAVRINE_FIELD(name, Kind::boolean, bool(absent), CacheForm::same)
#define TEXT(name, absent) TAVRINE_FIELD(name, Kind::text, QStringLiteral(absent), CacheForm::same)
#define KEY_BINDING(name) TAVRINE_FIELD(name, Kind::text, QString(), CacheForm::keyBinding)
// The fallback -1 means no command; int2Midi writes it as empty text, and midi2Int reads empty
// text as -1 again.
#define MIDI_COMMAND(name) TAVRINE_FIELD(name, Kind::midiCommand, qint64(-1), CacheForm::same)
    // Adds one row for each array element, with the index appended to the prefix: "ccColor" with
    // count 10 gives the keys ccColor0 to ccColor9. The row's lambda copies element and i because
    // it outlives this call. The count must not exceed the size of the array that element indexes.
    auto textList = [&add](const char* prefix, int count, const QString& absent,
                           std::function<QString&(Settings&, int)> element) {
        for (int i = 0; i < count; ++i) {
            add(prefix + std::to_string(i), Kind::text, absent, CacheForm::same,
                [element, i](Settings& s) -> FieldRef { return &element(s, i); });
        }
    };

    INTEGER(id, -1);
    TEXT(profileName, "Default");
    // The empty QVariant is only a filler: setAbsent gives an optional member nullopt without
    // looking at it.
    add("source", Kind::source, QVariant(), CacheForm::same, [](Settings& s) -> FieldRef { return &s.source; });
    TEXT(homeDir, "");

    SLIDER(textSize, 18);
    INTEGER(listTextSize, 0);
    SLIDER(pictureSize, 100);
    INTEGER(buttonBarSize, 1);
    INTEGER(headerSize, 1);
    INTEGER(footerSize, 1);
    BOOLEAN(useColorInList, false);
    BOOLEAN(useEnergyInList, false);
    BOOLEAN(highlightLastViewed, false);
    BOOLEAN(hideArtist, false);
    TEXT(initialView, "");

    SLIDER(lineSpacing, 0);
    SLIDER(sideMargin, 0);
    BOOLEAN(chordsAboveText, false);
    BOOLEAN(chordsBold, false);
    BOOLEAN(chorusBold, false);
    BOOLEAN(germanChords, false);
    INTEGER(chordOutput, 0);
    BOOLEAN(hideSections, false);
    BOOLEAN(hideComments, false);
    INTEGER(hideChords, -1);
    BOOLEAN(cleanEmptyLines, false);

    TEXT(textColor, "#FFFFFF");
    TEXT(titleColor, "#FFFFFF");
    TEXT(backgroundColor, "#000000");
    TEXT(chordColor, "#FF0000");
    TEXT(commentColor, "#6A6CFA");
    TEXT(sectionHeaderColor, "#FFFF00");
    TEXT(highlightColor, "#00FF00");
    TEXT(instructionColor, "#FF7F00");
    textList("ccColor", 10, QStringLiteral("#FF7F00"), [](Settings& s, int i) -> QString& { return s.ccColor[size_t(i)]; });

    TEXT(dmTextColor, "#000000");
    TEXT(dmTitleColor, "#000000");
    TEXT(dmBackgroundColor, "#FFFFFF");
    TEXT(dmChordColor, "#FF0000");
    TEXT(dmCommentColor, "#6A6CFA");
    TEXT(dmSectionHeaderColor, "#3333FF");
    TEXT(dmHighlightColor, "#008800");
    TEXT(dmInstructionColor, "#09A200");
    textList("dmCcColor", 10, QStringLiteral("#09A200"), [](Settings& s, int i) -> QString& { return s.dmCcColor[size_t(i)]; });

    TEXT(showCustomComments, "");
    INTEGER(useCustomTranspose, -1);
    TEXT(selectors, "");
    BOOLEAN(autoScroll, false);
    SLIDER(halfPageAmount, 40);
    SLIDER(fullPageAmount, 90);
    SLIDER(screenFocus, 30);
    SLIDER(tailSize, 30);
    SLIDER(scrollSpeed, 20);
    BOOLEAN(startOnDown, false);
    BOOLEAN(clock24Hrs, false);
    INTEGER(splashDuration, 2);
    SLIDER(splashWindowHeight, 100);
    SLIDER(splashWindowWidth, 300);
    SLIDER(splashTextSize, 20);

    KEY_BINDING(keyDown);
    KEY_BINDING(keyUp);
    KEY_BINDING(keyNextSong);
    KEY_BINDING(keyPrevSong);
    KEY_BINDING(keyPausePlay);
    KEY_BINDING(keyReset);
    KEY_BINDING(keyUniversal);
    KEY_BINDING(keyScrollFaster);
    KEY_BINDING(keyScrollSlower);
    BOOLEAN(confirmSongChange, false);

    BOOLEAN(midi, false);
    BOOLEAN(midiShowAlerts, false);
    BOOLEAN(midiInKeys, false);
    BOOLEAN(midiInPC, false);
    BOOLEAN(midiChangeToAllOnPC, false);
    BOOLEAN(midiInAlerts, false);
    INTEGER(midiInChannel, -1);
    TEXT(midiInPort, "");
    MIDI_COMMAND(midiInKeyDown);
    MIDI_COMMAND(midiInKeyUp);
    MIDI_COMMAND(midiInKeyNextSong);
    MIDI_COMMAND(midiInKeyPrevSong);
    MIDI_COMMAND(midiInKeyPausePlay);
    MIDI_COMMAND(midiInKeyReset);
    MIDI_COMMAND(midiInKeyUniversal);
    MIDI_COMMAND(midiInKeyScrollFaster);
    MIDI_COMMAND(midiInKeyScrollSlower);
    BOOLEAN(midiOutKeys, false);
    BOOLEAN(midiOutPC, false);
    BOOLEAN(midiAlwaysSendBankSelect, false);
    INTEGER(midiOutChannel, 0);
    TEXT(midiOutPort, "");
    MIDI_COMMAND(midiOutKeyDown);
    MIDI_COMMAND(midiOutKeyUp);
    MIDI_COMMAND(midiOutKeyNextSong);
    MIDI_COMMAND(midiOutKeyPrevSong);
    MIDI_COMMAND(midiOutKeyPausePlay);
    MIDI_COMMAND(midiOutKeyReset);
    MIDI_COMMAND(midiOutKeyUniversal);

    BOOLEAN(cantabileNetwork, false);
    TEXT(cantabileHost, "");
    BOOLEAN(cantabileShowAlerts, false);
    BOOLEAN(cantabileShowChanges, false);
    BOOLEAN(cantabileSendPC, false);
    BOOLEAN(cantabileChangeSongs, false);
    BOOLEAN(cantabileUseCC, false);
    TEXT(cantabileMidiPort, "Tavrine");
    textList("cantabileMessage", 5, QString(), [](Settings& s, int i) -> QString& { return s.cantabileMessage[size_t(i)]; });

    BOOLEAN(tavrineConnect, false);
    TEXT(connectRole, "slave");
    TEXT(connectServerName, "Tavrine");
    // Uses the general macro because none of the short ones covers a number that the cache form
    // holds as text: 3000 in the file is "3000" in the cache.
    TAVRINE_FIELD(connectServerPort, Kind::integer, qint64(3000), CacheForm::portText);
    BOOLEAN(connectNoTimeOut, false);
    BOOLEAN(connectShowAlerts, false);
    BOOLEAN(connectChangeSongs, true);
    BOOLEAN(connectPlayPause, false);
    BOOLEAN(connectUpDown, false);
    BOOLEAN(connectReset, false);

    BOOLEAN(fullScreen, false);
    BOOLEAN(alwaysOnTop, false);
    INTEGER(screenLayout, 0);
    INTEGER(fullScreenDisplay, -1);
    INTEGER(screenX, -1);
    INTEGER(screenY, -1);
    INTEGER(screenW, -1);
    INTEGER(screenH, -1);
    INTEGER(songX, -1);
    INTEGER(songY, -1);
    INTEGER(songW, -1);
    INTEGER(songH, -1);
    BOOLEAN(startMaximized, false);
    INTEGER(alertScreen, 0);
#undef TAVRINE_FIELD
#undef INTEGER
#undef SLIDER
#undef BOOLEAN
#undef TEXT
#undef KEY_BINDING
#undef MIDI_COMMAND
    return fields;
}

// The field table is immutable after it is built.
const std::vector<Field>& fields()
{
    // Built on the first call; C++ guarantees that the initialisation of a local static runs once,
    // even with several threads.
    static const std::vector<Field> table = buildFields();
    return table;
}

// Sets a field to its "absent" value.
void setAbsent(const Field& field, Settings& settings)
{
    // Chooses by the type of the member pointer and not by kind, so MIDI commands share the qint64
    // branch with plain integers. The checks are if constexpr because each assignment compiles
    // only for its own member type.
    std::visit(
        [&field](auto* member) {
            using T = std::remove_pointer_t<decltype(member)>;
            if constexpr (std::is_same_v<T, qint64>)
                *member = field.absent.toLongLong();
            else if constexpr (std::is_same_v<T, bool>)
                *member = field.absent.toBool();
            else if constexpr (std::is_same_v<T, QString>)
                *member = field.absent.toString();
            else
                *member = std::nullopt;
        },
        field.ref(settings));
}

// Builds only the part of the message about the value, for example that "textSize" is not a whole
// number. ProfileDirectory::fromFile puts the file's path in front of it.
QString wrongType(const Field& field, const Json& value, const char* expected)
{
    return QStringLiteral("the value of \"%1\" is %2, not %3")
        .arg(fromStd(field.key), describeJsonType(value), QLatin1String(expected));
}

} // namespace

// ---- construction ---------------------------------------------------------------------

Settings::Settings()
{
    // These colours belong to newly constructed settings. A profile file that lacks the keys gets
    // the table's values instead: ccColor0 is "#7986cb" here but "#FF7F00" after reading such a
    // file.
    ccColor.fill(QStringLiteral("#7986cb"));
    dmCcColor.fill(QStringLiteral("#5c65c0"));
}

// Assigning a fresh object resets the members whether or not the table has a row for them.
void Settings::initSettings() { *this = Settings(); }

QStringList settingsKeys()
{
    QStringList keys;
    for (const Field& field : fields())
        keys << fromStd(field.key);
    return keys;
}

// ---- file form ------------------------------------------------------------------------

Json Settings::toMapFile() const
{
    Settings& self = const_cast<Settings&>(*this); // the field table hands out mutable refs
    Json map = Json::object();
    for (const Field& field : fields()) {
        const FieldRef ref = field.ref(self);
        switch (field.kind) {
        case Kind::integer: map[field.key] = *std::get<qint64*>(ref); break;
        case Kind::boolean: map[field.key] = *std::get<bool*>(ref); break;
        case Kind::text: map[field.key] = toStd(*std::get<QString*>(ref)); break;
        // Stored as text, not as the number: 0x903C is written as "N C4". A code that int2Midi
        // does not know is written as empty text and reads back as -1.
        case Kind::midiCommand: map[field.key] = toStd(int2Midi(*std::get<qint64*>(ref))); break;
        case Kind::source: {
            const auto& value = *std::get<std::optional<qint64>*>(ref);
            // An unset source is written as null, which fromMapFile treats like a missing key, so
            // it comes back unset.
            map[field.key] = value ? Json(*value) : Json(nullptr);
            break;
        }
        }
    }
    return map;
}

QByteArray Settings::toJson() const { return dumpCompact(toMapFile()); }

// Stops at the first value of the wrong type and returns no partly filled settings. Missing and
// null values take the table's fallback, and keys without a row are ignored, so profiles with
// fewer or additional keys still load.
Result<Settings> Settings::fromMapFile(const Json& map)
{
    if (!map.is_object())
        return Result<Settings>::failure(QStringLiteral("the profile is %1, not an object").arg(describeJsonType(map)));
    Settings settings;
    for (const Field& field : fields()) {
        const auto it = map.find(field.key);
        if (it == map.end() || it->is_null()) {
            setAbsent(field, settings);
            continue;
        }
        const Json& value = *it;
        const FieldRef ref = field.ref(settings);
        switch (field.kind) {
        case Kind::integer:
        case Kind::source:
            // The JSON library keeps 18 and 18.0 apart: a number written with a decimal point is a
            // float and is refused here, even when its fraction is zero.
            if (!value.is_number_integer())
                return Result<Settings>::failure(wrongType(field, value, "a whole number"));
            if (field.kind == Kind::integer)
                *std::get<qint64*>(ref) = value.get<qint64>();
            else
                *std::get<std::optional<qint64>*>(ref) = value.get<qint64>();
            break;
        case Kind::boolean:
            if (!value.is_boolean())
                return Result<Settings>::failure(wrongType(field, value, "true or false"));
            *std::get<bool*>(ref) = value.get<bool>();
            break;
        case Kind::text:
        case Kind::midiCommand:
            if (!value.is_string())
                return Result<Settings>::failure(wrongType(field, value, "text"));
            // Text that midi2Int cannot interpret is not a failure, unlike a value of the wrong
            // type: the command becomes -1.
            if (field.kind == Kind::text)
                *std::get<QString*>(ref) = fromStd(value.get_ref<const std::string&>());
            else
                *std::get<qint64*>(ref) = midi2Int(fromStd(value.get_ref<const std::string&>()));
            break;
        }
    }
    return settings;
}

QByteArray Settings::toClipboard(const QString& sourceName) const
{
    Json map = toMapFile();
    // The numeric source is replaced by the source's name. Were this map read with fromMapFile,
    // the source would come back unset and the two added keys would be ignored.
    map.erase("source");
    map["clipboardID"] = "Tavrine Profile";
    map["sourceName"] = toStd(sourceName);
    return dumpIndented(map, 3);
}

// ---- cache form -----------------------------------------------------------------------

QVariantMap Settings::toMapSet() const
{
    // The cast is only there to obtain the pointers from the table; this method reads through them
    // and must not write, since the object may be const.
    Settings& self = const_cast<Settings&>(*this);
    QVariantMap map;
    for (const Field& field : fields()) {
        const QString key = fromStd(field.key);
        const FieldRef ref = field.ref(self);
        switch (field.kind) {
        case Kind::integer: {
            const qint64 value = *std::get<qint64*>(ref);
            // The cache type depends on the form: a textSize of 18 becomes the double 18.0, the
            // port 3000 becomes the text "3000", and other integers stay qint64. fromMapSet has to
            // accept each of these.
            if (field.cacheForm == CacheForm::slider)
                map.insert(key, double(value));
            else if (field.cacheForm == CacheForm::portText)
                map.insert(key, QString::number(value));
            else
                map.insert(key, value);
            break;
        }
        case Kind::boolean: map.insert(key, *std::get<bool*>(ref)); break;
        case Kind::text: {
            const QString& value = *std::get<QString*>(ref);
            map.insert(key, field.cacheForm == CacheForm::keyBinding && value.isEmpty() ? kNoKey : value);
            break;
        }
        case Kind::midiCommand: map.insert(key, int2Midi(*std::get<qint64*>(ref))); break;
        case Kind::source: {
            const auto& value = *std::get<std::optional<qint64>*>(ref);
            // An unset source becomes an invalid QVariant, which fromMapSet sees as null and turns
            // into nullopt again.
            map.insert(key, value ? QVariant(*value) : QVariant());
            break;
        }
        }
    }
    return map;
}

// The counterpart of toMapSet. It has no failure result: values that do not fit are converted as
// far as QVariant, makeInt and midi2Int allow.
Settings Settings::fromMapSet(const QVariantMap& map)
{
    Settings settings;
    for (const Field& field : fields()) {
        const QString key = fromStd(field.key);
        const auto it = map.constFind(key);
        if (it == map.constEnd() || it->isNull()) {
            // The one key whose fallback differs here: a missing port name means empty text,
            // whereas a file or legacy row without it gives "Tavrine".
            if (field.key == "cantabileMidiPort")
                settings.cantabileMidiPort.clear();
            else
                setAbsent(field, settings);
            continue;
        }
        const QVariant& value = *it;
        const FieldRef ref = field.ref(settings);
        switch (field.kind) {
        case Kind::integer:
            // Port text is trimmed and parsed, so " 3001 " gives 3001 and "abc" gives 0. It needs
            // its own branch because makeInt returns 0 for any text; a port that arrives as a
            // number still goes through makeInt.
            if (field.cacheForm == CacheForm::portText && value.typeId() == QMetaType::QString) {
                bool ok = false;
                const qint64 port = value.toString().trimmed().toLongLong(&ok);
                *std::get<qint64*>(ref) = ok ? port : 0;
            } else {
                *std::get<qint64*>(ref) = makeInt(value);
            }
            break;
        case Kind::boolean: *std::get<bool*>(ref) = value.toBool(); break;
        case Kind::text: {
            const QString text = value.toString();
            *std::get<QString*>(ref) = field.cacheForm == CacheForm::keyBinding && text == kNoKey ? QString() : text;
            break;
        }
        case Kind::midiCommand: *std::get<qint64*>(ref) = midi2Int(value.toString()); break;
        // A value that is present sets the source, even if makeInt can only make 0 of it; only a
        // missing or null one leaves it unset.
        case Kind::source: *std::get<std::optional<qint64>*>(ref) = makeInt(value); break;
        }
    }
    return settings;
}

// ---- legacy row form ------------------------------------------------------------------

Settings Settings::fromMapDB(const QVariantMap& row)
{
    // Reads a row whose columns are named by the same keys. As in fromMapSet, unusable values are
    // replaced and not reported.
    Settings settings;
    for (const Field& field : fields()) {
        const auto it = row.constFind(fromStd(field.key));
        const bool present = it != row.constEnd() && !it->isNull();
        const FieldRef ref = field.ref(settings);
        // Handled before the test for missing values, so a missing boolean is false here and the
        // table's fallback is not used: connectChangeSongs is true when a file lacks it, but false
        // when a row does.
        if (field.kind == Kind::boolean) {
            // Booleans are integer columns in which exactly 1 means true.
            bool ok = false;
            *std::get<bool*>(ref) = present && it->toLongLong(&ok) == 1 && ok;
            continue;
        }
        if (!present) {
            setAbsent(field, settings);
            continue;
        }
        switch (field.kind) {
        case Kind::integer: {
            bool ok = false;
            const qint64 value = it->toLongLong(&ok);
            // A column that does not convert to a number counts as missing: "abc" for textSize
            // gives 18, not 0.
            if (ok)
                *std::get<qint64*>(ref) = value;
            else
                setAbsent(field, settings);
            break;
        }
        case Kind::source: {
            bool ok = false;
            const qint64 value = it->toLongLong(&ok);
            *std::get<std::optional<qint64>*>(ref) = ok ? std::optional<qint64>(value) : std::nullopt;
            break;
        }
        case Kind::text: *std::get<QString*>(ref) = it->toString(); break;
        case Kind::midiCommand: *std::get<qint64*>(ref) = midi2Int(it->toString()); break;
        // Already dealt with above; the case is listed so that the switch names each kind.
        case Kind::boolean: break;
        }
    }
    return settings;
}

// ---- MIDI command strings -------------------------------------------------------------

namespace {
// The index is the number of semitones above C. midi2Int and int2Midi both calculate with it, so
// the order must stay as it is.
const std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Spaces around the number are ignored, which matters because midi2Int pads its text. Empty text,
// or text with anything besides a number in it, gives nullopt.
std::optional<qint64> parseDecimal(QStringView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

// Turns command text into a code with the status, 0x90 for a note or 0xB0 for a controller, in the
// high byte and a value from 0 to 127 in the low one: "CC 20" gives 0xB014. Case and spaces do not
// matter. Empty or unknown text gives -1.
qint64 midi2Int(const QString& text)
{
    if (text.isEmpty())
        return -1;
    QString t = text;
    t.remove(QLatin1Char(' '));
    // The padding makes sure that there is a character after the "n". For "N" alone, rest.at(0)
    // below is then a space, which matches no note and leads to -1; without padding it would read
    // past the end.
    t = t.toLower() + QStringLiteral("   ");

    if (t.startsWith(QLatin1Char('n'))) {
        const QStringView rest = QStringView(t).mid(1);
        // A plain number is tried before a note name. It wraps at 128, as only seven bits are
        // kept: "N 60" gives 0x903C, and "N 200" gives 72, so 0x9048.
        if (const auto number = parseDecimal(rest))
            return 0x9000 + (*number & 0x7F);
        // The sharp sign becomes part of the name, so that the comparison tells "c" from "c#" and
        // the octave is read from behind it.
        QString name(rest.at(0));
        if (rest.size() > 1 && rest.at(1) == QLatin1Char('#'))
            name += QLatin1Char('#');
        int index = -1;
        for (size_t i = 0; i < kNoteNames.size(); ++i) {
            if (name == QLatin1String(kNoteNames[i]).toString().toLower())
                index = int(i);
        }
        if (index < 0)
            return -1;
        // Octaves start at -1, hence the added 12: "C4" is 4 * 12 + 0 + 12 = 60, and "G9" is 108 +
        // 7 + 12 = 127, the highest note. Results outside the range are clamped, not wrapped.
        // Without a readable octave 1 is used, so "N C" gives 24.
        const qint64 octave = parseDecimal(rest.mid(name.size())).value_or(1);
        const qint64 note = std::clamp<qint64>(octave * 12 + index + 12, 0, 127);
        return 0x9000 + note;
    }
    if (t.startsWith(QLatin1String("cc"))) {
        // Without a readable number the controller is 0, so "CC" alone gives 0xB000. Larger
        // numbers wrap: "CC 130" gives controller 2.
        const qint64 number = parseDecimal(QStringView(t).mid(2)).value_or(0);
        return 0xB000 + (number & 0x7F);
    }
    return -1;
}

// The inverse of midi2Int, in one fixed spelling: "n60" is read as 0x903C and comes back as "N
// C4". Codes that are neither notes nor controllers give empty text.
QString int2Midi(qint64 code)
{
    if (code == -1)
        return {};
    const qint64 data = code & 0x7F;
    // The mask drops the lower four bits of the status byte, so 0x913C gives the same text as
    // 0x903C.
    const qint64 kind = (code >> 8) & 0xF0;
    if (kind == 0x90) {
        // Undoes the octave formula of midi2Int: 61 is "C#" because 61 % 12 is 1, in octave 61 /
        // 12 - 1 = 4. Notes 0 to 11 give octave -1, which midi2Int can read back.
        return QStringLiteral("N ") + QLatin1String(kNoteNames[size_t(data % 12)]) + QString::number(data / 12 - 1);
    }
    if (kind == 0xB0)
        return QStringLiteral("CC ") + QString::number(data);
    return {};
}

// Needed for the cache form, where sliders hold doubles: 18.9 becomes 18, and -18.9 becomes -18.
qint64 makeInt(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Truncates toward zero; values beyond the integer range saturate instead of overflowing.
        const double number = value.toDouble();
        // NaN needs its own answer because clamping would leave it as it is, and converting it to
        // an integer is undefined in C++.
        if (std::isnan(number))
            return 0;
        // The bounds lie just inside the range of qint64, which ends near 9.22e18, so the
        // conversion is defined even for infinity.
        return qint64(std::clamp(number, -9.2e18, 9.2e18));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short: return value.toLongLong();
    // Text and booleans are not converted: the string "18" gives 0. Callers that expect text have
    // to parse it themselves, as fromMapSet does for the port.
    default: return 0;
    }
}

} // namespace tavrine
