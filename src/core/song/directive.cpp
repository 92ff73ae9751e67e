/*
 * Finds the directive in a song line and takes it apart. findDirective tries the form with a
 * colon, then the bare form, and passes the raw captures to readDirective, which separates name,
 * value and selector before it looks for attributes in the value. A null value, as opposed to an
 * empty one, marks the bare form. selectorApplies then compares the selector with a list prepared
 * the way parseSelectors does it.
 */
#include "core/song/directive.h"

#include <QRegularExpression>

namespace tavrine {

namespace {

// The name cannot hold a colon, so later colons belong to the value: "{c: 1: slow}" gives "c" and
// " 1: slow".
const QRegularExpression& valueDirective()
{
    static const QRegularExpression re(QStringLiteral("\\{([^:]+):(.+)\\}"));
    return re;
}

const QRegularExpression& bareDirective()
{
    static const QRegularExpression re(QStringLiteral("\\{([^:]+)\\}"));
    return re;
}

// `key="value"` pairs separated by blanks and nothing else; single quotes are accepted too.
const QRegularExpression& attributePair()
{
    // "\G" ties each match to the given offset, so text between two pairs makes the match fail
    // instead of being skipped.
    static const QRegularExpression re(
        QStringLiteral("\\G\\s*([A-Za-z_][A-Za-z0-9_-]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')\\s*"));
    return re;
}

QList<std::pair<QString, QString>> readAttributes(const QString& value)
{
    QList<std::pair<QString, QString>> attributes;
    qsizetype at = 0;
    while (at < value.size()) {
        const QRegularExpressionMatch m = attributePair().match(value, at);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return {}; // not only attributes: the value is plain text
        // A group that took no part in the match starts at -1. Testing the start rather than the
        // text keeps an empty `label=""` apart from a single-quoted value.
        const QString text = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
        attributes.append({m.captured(1).toLower(), text});
        at = m.capturedEnd();
    }
    return attributes;
}

qsizetype firstBlank(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace())
            return i;
    }
    return -1;
}

} // namespace

// The comparison is exact and readAttributes lower-cases the names, so `key` must be lower case.
// The first of several equal names counts.
QString Directive::attribute(const QString& key) const
{
    for (const auto& [name, text] : attributes) {
        if (name == key)
            return text;
    }
    return {};
}

// Attributes without a `label` give an empty label, not the raw attribute text.
QString Directive::label() const { return attributes.isEmpty() ? value : attribute(QStringLiteral("label")); }

Directive readDirective(const QString& rawName, const QString& rawValue)
{
    Directive directive;
    QString name = rawName.trimmed();
    QString value = rawValue;
    // "{c Intro}" and "{c Intro: slow}": the name ends at the first blank, and everything
    // after it is the value, the colon included.
    if (const qsizetype blank = firstBlank(name); blank > 0) {
        // For "{c Intro: slow}" the pieces " Intro", ":" and " slow" are joined again and trimmed
        // further down. Cutting here, before the selector is sought, keeps a "-" in the value from
        // being read as one.
        value = rawValue.isNull() ? name.mid(blank) : name.mid(blank) + QLatin1Char(':') + rawValue;
        name = name.left(blank);
    }
    directive.written = name;
    name = name.toLower();
    // "textsize-piano", "start_of_chorus-guitar!": the selector follows the first "-".
    if (const qsizetype dash = name.indexOf(QLatin1Char('-')); dash > 0 && dash + 1 < name.size()) {
        // The "-" needs text on both sides; a name that starts with its first "-" or ends with it
        // stays whole.
        directive.selector = name.mid(dash + 1);
        name = name.left(dash);
        if (directive.selector.endsWith(QLatin1Char('!'))) {
            directive.selectorNegated = true;
            directive.selector.chop(1);
        }
    }
    directive.name = name;
    directive.value = value.trimmed();
    directive.attributes = readAttributes(directive.value);
    return directive;
}

std::optional<Directive> findDirective(const QString& line)
{
    // Both patterns need a brace; most lines of a song are lyrics without one.
    if (!line.contains(QLatin1Char('{')))
        return std::nullopt;
    if (const QRegularExpressionMatch m = valueDirective().match(line); m.hasMatch())
        return readDirective(m.captured(1), m.captured(2));
    if (const QRegularExpressionMatch m = bareDirective().match(line); m.hasMatch())
        return readDirective(m.captured(1), QString());
    return std::nullopt;
}

QStringList parseSelectors(const QString& list)
{
    QStringList selectors;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString selector = part.trimmed().toLower();
        // Dropping empty entries makes an empty list, or one like "piano,,", add no blank
        // selector.
        if (!selector.isEmpty())
            selectors << selector;
    }
    return selectors;
}

bool selectorApplies(const Directive& directive, const QStringList& selectors)
{
    if (directive.selector.isEmpty())
        return true;
    // The inequality flips the answer for a negated selector: "guitar!" with just "piano" chosen
    // compares false with true, so the directive applies.
    return selectors.contains(directive.selector) != directive.selectorNegated;
}

} // namespace tavrine
