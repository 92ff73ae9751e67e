/*
 * Turns JSON values into UTF-8 bytes and back without throwing on malformed text, and reads
 * checked fields out of one object. JsonFieldReader's getters look their key up through find() and
 * report a value of the wrong type to fail(), which keeps just the first message. On trouble they
 * return the fallback or nullptr, so a caller can read its fields in a row and test ok()
 * afterwards.
 */
#include "core/util/json.h"
#include <nlohmann/json.hpp>

namespace tavrine {

QByteArray dumpCompact(const Json& json)
{
    // An indent of -1 puts everything on one line. With the replace handler an invalid UTF-8
    // sequence becomes U+FFFD, where the default handler would throw.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray dumpIndented(const Json& json, int indent)
{
    const std::string text = json.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Json parseJson(const QByteArray& text, QString* error)
{
    // With exceptions off, bad or empty text gives a discarded value. `error` may be null and
    // stays untouched on success.
    Json json = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded() && error)
        *error = QStringLiteral("the file is not valid JSON");
    return json;
}

QString describeJsonType(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::object: return QStringLiteral("an object");
    case Json::value_t::array: return QStringLiteral("a list");
    case Json::value_t::string: return QStringLiteral("text");
    case Json::value_t::boolean: return QStringLiteral("true/false");
    case Json::value_t::number_float: return QStringLiteral("a decimal number");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("a whole number");
    default: return QStringLiteral("an unknown value");
    }
}

} // namespace tavrine

namespace tavrine {

// Keeps a reference to `object`, which must therefore outlive the reader; a temporary would leave
// it dangling.
JsonFieldReader::JsonFieldReader(const Json& object, QString recordName)
    : m_object(object), m_recordName(std::move(recordName))
{
    if (!m_object.is_object())
        fail(QStringLiteral("%1 is %2, not an object").arg(m_recordName, describeJsonType(m_object)));
}

const Json* JsonFieldReader::find(const char* key, Need need)
{
    if (!m_object.is_object())
        return nullptr;
    const auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null()) {
        if (need == Need::required)
            fail(QStringLiteral("%1 lacks the key \"%2\"").arg(m_recordName, QLatin1String(key)));
        return nullptr;
    }
    return &*it;
}

qint64 JsonFieldReader::integer(const char* key, qint64 fallback, Need need)
{
    const Json* value = find(key, need);
    if (!value)
        return fallback;
    // True for signed and unsigned values alike but not for decimals: 3 passes, while 3.0 is
    // reported and gives the fallback.
    if (!value->is_number_integer()) {
        fail(QStringLiteral("%1 has %2 under \"%3\" where a whole number belongs")
                 .arg(m_recordName, describeJsonType(*value), QLatin1String(key)));
        return fallback;
    }
    return value->get<qint64>();
}

QString JsonFieldReader::text(const char* key, const QString& fallback, Need need)
{
    const Json* value = find(key, need);
    if (!value)
        return fallback;
    if (!value->is_string()) {
        fail(QStringLiteral("%1 has %2 under \"%3\" where text belongs")
                 .arg(m_recordName, describeJsonType(*value), QLatin1String(key)));
        return fallback;
    }
    return fromStd(value->get_ref<const std::string&>());
}

const Json* JsonFieldReader::array(const char* key)
{
    // An absent key and a wrong type both give nullptr, but an absent key records no problem. An
    // empty list still gives a valid pointer.
    const Json* value = find(key, Need::optional);
    if (value && !value->is_array()) {
        fail(QStringLiteral("%1 has %2 under \"%3\" where a list belongs")
                 .arg(m_recordName, describeJsonType(*value), QLatin1String(key)));
        return nullptr;
    }
    return value;
}

void JsonFieldReader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

} // namespace tavrine
