#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrine {

// One directive of a song line, "{name: value}" or "{name value}", as read before its
// meaning is looked up.
struct Directive {
    // Lower-cased, without its selector.
    QString name;
    // Trimmed; what follows the colon, or the first blank when there is no colon.
    QString value;
    // The name's selector suffix ("piano" of "textsize-piano"), lower-cased; "" when none.
    QString selector;
    // A selector ending in "!": the directive applies when the selector is not chosen.
    bool selectorNegated = false;
    // The `key="value"` pairs of the value, in their order; empty when the value is plain text.
    QList<std::pair<QString, QString>> attributes;
    // The name as written, trimmed, for messages.
    QString written;

    // The value of attribute `key`, or "" when absent.
    QString attribute(const QString& key) const;
    // What an environment shows as its header: the `label` attribute, or the plain value.
    QString label() const;

    bool operator==(const Directive&) const = default;
};

// The directive a song line holds, or nothing. A line is a directive line when it contains
// "{…:…}" with at least one character after the colon, or "{…}" with no colon inside; the
// first match counts and the text around the braces is not shown.
std::optional<Directive> findDirective(const QString& line);

// Builds a directive from the raw name and value of its braces; `value` is null for the
// form without a colon.
Directive readDirective(const QString& rawName, const QString& rawValue);

// The selectors a profile chooses: its comma-separated list, each trimmed and lower-cased,
// empty entries dropped.
QStringList parseSelectors(const QString& list);

// Whether a directive applies with these chosen selectors: always without a selector.
bool selectorApplies(const Directive& directive, const QStringList& selectors);

} // namespace tavrine
