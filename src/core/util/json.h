#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace tavrine {

// Store and profile files keep their keys in the order they were written.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Compact JSON text with non-ASCII characters written as themselves (UTF-8).
QByteArray dumpCompact(const Json& json);
// JSON text indented by `indent` spaces per level.
QByteArray dumpIndented(const Json& json, int indent);
// Parses UTF-8 JSON text; on failure returns a discarded value and sets `error`.
Json parseJson(const QByteArray& text, QString* error);

// The JSON type name used in messages ("a number", "text", …).
QString describeJsonType(const Json& value);

} // namespace tavrine

namespace tavrine {

// Reads typed fields of one JSON object and remembers the first problem, so record
// readers stay a flat list of fields. Null counts as absent.
class JsonFieldReader {
public:
    enum class Need { optional, required };

    JsonFieldReader(const Json& object, QString recordName);

    qint64 integer(const char* key, qint64 fallback, Need need = Need::optional);
    QString text(const char* key, const QString& fallback = {}, Need need = Need::optional);
    // The array under `key`, or nullptr when absent (or the problem when it is not an array).
    const Json* array(const char* key);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    const Json* find(const char* key, Need need);
    void fail(const QString& message);

    const Json& m_object;
    QString m_recordName;
    QString m_error;
};

} // namespace tavrine
