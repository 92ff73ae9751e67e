#include "core/library/song_file_header.h"

#include "core/library/text_lines.h"

#include <QString>

#include <cstring>

namespace tavrine {

namespace {

bool isBlank(QChar c) { return isBlankCharacter(c); }

bool equalsAsciiCaseless(QStringView text, QLatin1String word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != char16_t(word.at(i).unicode()))
            return false;
    }
    return true;
}

enum class HeaderKey { none, title, artist, book, color, energy, sortTitle };

HeaderKey headerKeyOf(QStringView keyword)
{
    const auto is = [keyword](const char* word) { return equalsAsciiCaseless(keyword, QLatin1String(word)); };
    if (is("title") || is("t"))
        return HeaderKey::title;
    if (is("artist") || is("subtitle") || is("st"))
        return HeaderKey::artist;
    if (is("book"))
        return HeaderKey::book;
    if (is("color"))
        return HeaderKey::color;
    if (is("energy"))
        return HeaderKey::energy;
    if (is("sorttitle"))
        return HeaderKey::sortTitle;
    return HeaderKey::none;
}

// One header line, read as the pattern "^{keyword:\s*(.+?)\s*}$" reads it (letters of the
// keyword in any case): the value is the text between the colon and the closing brace
// without the blanks around it; a value of blanks alone is its last blank, and an empty
// value is no match.
struct HeaderLine {
    HeaderKey key = HeaderKey::none;
    QStringView value;
};

// The value between the name and the closing brace, without the blanks around it; a value
// of blanks alone is its last blank, and an empty value is none.
std::optional<QStringView> headerValue(QStringView inner)
{
    if (inner.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    qsizetype end = inner.size();
    while (start < end && isBlank(inner.at(start)))
        ++start;
    if (start == end)
        return inner.right(1);
    while (isBlank(inner.at(end - 1)))
        --end;
    return inner.mid(start, end - start);
}

HeaderLine readHeaderLine(QStringView line)
{
    const QStringView text = trimLine(line);
    if (text.size() < 4 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return {};
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const HeaderKey key = headerKeyOf(text.mid(1, colon - 1));
        if (key != HeaderKey::none) {
            const std::optional<QStringView> value = headerValue(text.mid(colon + 1, text.size() - colon - 2));
            return value ? HeaderLine{key, *value} : HeaderLine{};
        }
    }
    // "{title Bramble}": other ChordPro programs also end the name at a blank.
    qsizetype blank = 1;
    while (blank < text.size() - 1 && !isBlank(text.at(blank)))
        ++blank;
    if (blank >= text.size() - 1 || (colon >= 0 && colon < blank))
        return {};
    const HeaderKey key = headerKeyOf(text.mid(1, blank - 1));
    if (key == HeaderKey::none)
        return {};
    const QStringView inner = trimLine(text.mid(blank, text.size() - blank - 1));
    // "{title : No}" keeps the header pattern's reading: a colon is never part of the separator.
    if (inner.isEmpty() || inner.front() == QLatin1Char(':'))
        return {};
    return {key, inner};
}

// "{new_song}" or "{ns}": the header values after it belong to the next song of the file.
bool isNewSong(QStringView line)
{
    const QStringView text = trimLine(line);
    if (text.size() < 3 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return false;
    const QStringView name = trimLine(text.mid(1, text.size() - 2));
    return equalsAsciiCaseless(name, QLatin1String("new_song")) || equalsAsciiCaseless(name, QLatin1String("ns"));
}

// Decimal digits with an optional sign, or hexadecimal digits after "0x"; 0 otherwise
// (and on overflow).
qint64 parseEnergy(QStringView value)
{
    QStringView digits = value;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits.at(0) == QLatin1Char('0') && (digits.at(1) == QLatin1Char('x') || digits.at(1) == QLatin1Char('X'))) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c, base))
            return 0;
    }
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return 0;
    return negative ? -magnitude : magnitude;
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

} // namespace

void SongHeader::read(QStringView line)
{
    if (isNewSong(line)) {
        ended = true;
        return;
    }
    const HeaderLine header = readHeaderLine(line);
    switch (header.key) {
    case HeaderKey::none: break;
    case HeaderKey::sortTitle: sortTitle = header.value.toString(); break;
    case HeaderKey::title: title = header.value.toString(); break;
    case HeaderKey::artist: artist = header.value.toString(); break;
    case HeaderKey::color: color = header.value.toString(); break;
    case HeaderKey::energy: energy = parseEnergy(header.value); break;
    case HeaderKey::book: books << header.value.toString(); break;
    }
}

// Only lines with a "{" can be header lines, so the file is searched for that byte and just
// those lines are decoded: "{" and the line breaks are single bytes in UTF-8 that never occur
// inside a longer character, so each line decodes as it would within the whole text.
SongHeader readSongHeader(const QByteArray& bytes)
{
    SongHeader header;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* cursor = begin;
    while (cursor < end) {
        const char* brace = static_cast<const char*>(std::memchr(cursor, '{', size_t(end - cursor)));
        if (!brace)
            break;
        const char* lineStart = brace;
        while (lineStart > begin && !isLineBreak(lineStart[-1]))
            --lineStart;
        const char* lineEnd = brace;
        while (lineEnd < end && !isLineBreak(*lineEnd))
            ++lineEnd;
        header.read(QString::fromUtf8(lineStart, lineEnd - lineStart));
        if (header.ended)
            break;
        cursor = lineEnd;
    }
    return header;
}

} // namespace tavrine
