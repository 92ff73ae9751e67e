/*
 * Sorts directive names into groups by looking them up in constant tables and a few patterns. The
 * functions keep no changing state and can be called in any order. Names are compared exactly and
 * the tables are in lower case, so callers must pass lower-cased names without a selector, as
 * readDirective delivers them. timeSignatureBeats is the exception: it reads a directive's value,
 * not its name.
 */
#include "core/song/directive_vocabulary.h"

#include <QRegularExpression>
#include <array>

namespace tavrine {

namespace {

// One spelling of an environment's edge: `start` is true where it opens and false where it closes.
struct ShortForm {
    const char* name;
    bool start;
    const char* environment;
};

// "soc"/"eoc" and "sot"/"eot" are also here: songs of other programs write them the same way.
constexpr std::array<ShortForm, 10> kShortForms{{
    {"soc", true, "chorus"},
    {"eoc", false, "chorus"},
    {"sov", true, "verse"},
    {"eov", false, "verse"},
    {"sob", true, "bridge"},
    {"eob", false, "bridge"},
    {"sot", true, "tab"},
    {"eot", false, "tab"},
    {"sog", true, "grid"},
    {"eog", false, "grid"},
}};

// The bare "grid" and "g" belong here and do not clash with the grid environment, whose edges are
// "sog", "eog" and the long forms.
constexpr std::array<const char*, 17> kIgnoredOnStage{{
    "define", "chord", "columns", "col", "column_break", "colb", "new_page", "np", "new_physical_page", "npp",
    "pagetype", "diagrams", "grid", "g", "no_grid", "ng", "titles",
}};

constexpr std::array<const char*, 7> kMetaNames{{
    "composer", "lyricist", "copyright", "album", "year", "sorttitle", "arranger",
}};

// The length is deduced, so one function serves tables of different sizes. A table's declared
// count must match its entries: a larger one would leave null pointers at the end.
template <size_t N>
bool listed(const std::array<const char*, N>& names, const QString& name)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// The font, size and colour of each printed element: "chordfont", "tabsize", "titlecolour", …
const QRegularExpression& fontDirective()
{
    // An element and a property are both required, so "textsize" matches and "size" alone does
    // not; "color" and "colour" are both accepted.
    static const QRegularExpression re(
        QStringLiteral("^(text|chord|chorus|footer|grid|tab|label|toc|title)(font|size|colou?r)$"));
    return re;
}

// At most two digits on each side keep the later conversion to int far from overflow. Blanks may
// surround the slash, as in "3 / 4".
const QRegularExpression& timeSignature()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\s*/\\s*(\\d{1,2})$"));
    return re;
}

} // namespace

std::optional<EnvironmentEdge> environmentEdge(const QString& name)
{
    for (const ShortForm& form : kShortForms) {
        if (name == QLatin1String(form.name))
            return EnvironmentEdge{form.start, QLatin1String(form.environment)};
    }
    static const QLatin1String start("start_of_");
    static const QLatin1String end("end_of_");
    // Whatever follows the prefix becomes the environment, known or not: "start_of_intro" opens
    // "intro". The size test turns away a prefix with nothing after it.
    if (name.startsWith(start) && name.size() > start.size())
        return EnvironmentEdge{true, name.mid(start.size())};
    if (name.startsWith(end) && name.size() > end.size())
        return EnvironmentEdge{false, name.mid(end.size())};
    return std::nullopt;
}

bool isNotationEnvironment(const QString& environment)
{
    return environment == QLatin1String("abc") || environment == QLatin1String("ly") ||
           environment == QLatin1String("svg") || environment == QLatin1String("textblock");
}

bool isIgnoredOnStage(const QString& name)
{
    // "x_…" names are private to the program that wrote them and ignored by all others.
    return listed(kIgnoredOnStage, name) || fontDirective().match(name).hasMatch() ||
           name.startsWith(QLatin1String("x_"));
}

bool isMetaName(const QString& name) { return listed(kMetaNames, name); }

bool standsForDirective(const QString& name)
{
    static constexpr std::array<const char*, 9> kHeaderNames{{
        "title", "subtitle", "artist", "key", "capo", "tempo", "time", "duration", "transpose",
    }};
    // The meta names come from the shared table, so a name added there is accepted here too.
    return isMetaName(name) || listed(kHeaderNames, name);
}

std::optional<int> timeSignatureBeats(const QString& value)
{
    const QRegularExpressionMatch m = timeSignature().match(value);
    if (!m.hasMatch())
        return std::nullopt;
    // The upper number is returned as it stands, so "6/8" gives 6. The lower one is just checked:
    // "4/0" gives nothing, like "0/4".
    const int beats = m.captured(1).toInt();
    const int unit = m.captured(2).toInt();
    if (beats <= 0 || unit <= 0)
        return std::nullopt;
    return beats;
}

} // namespace tavrine
