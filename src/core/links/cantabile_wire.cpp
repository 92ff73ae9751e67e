/*
 * Builds the request texts for Cantabile's network API and reads the host's messages back. Nothing
 * here keeps state: a request builder takes the rid its caller drew, and acceptedAnswer later
 * holds the reply against that same rid. A message passes through parseObject first; intField and
 * textField then read single fields and replace absent or ill-typed ones with a default, so
 * callers need no type checks of their own.
 */
#include "core/links/cantabile_wire.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace tavrine::cantabile_wire {

namespace {

// The port name goes inside a quoted JSON string: quotes, backslashes and control
// characters in a typed name must not end the string early.
QString escapeForJsonString(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < 0x20) {
            // Four hexadecimal digits padded with zeros: a tab (9) ends in 0009, a line feed (10)
            // in 000a.
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// A number field; missing, null or of another type counts as -1.
int intField(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 200.0 gives 200, while 2.5 and values outside the int
    // range give -1. A genuine -1 in the message cannot be told from a missing field.
    if (number != double(qint64(number)) || number < -2147483648.0 || number > 2147483647.0)
        return -1;
    return int(number);
}

// A text field; missing, null or of another type counts as `fallback`.
QString textField(const QJsonObject& object, QLatin1String key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    // An empty string is still a string and is returned as it is; the fallback does not replace
    // it.
    return value.isString() ? value.toString() : fallback;
}

std::optional<QJsonObject> parseObject(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON whose top level is an array is refused too, because the callers look fields up by
    // key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The answer to request `rid` when it is one: a JSON object with "status" 200 and that "rid".
std::optional<QJsonObject> acceptedAnswer(const QString& response, int rid)
{
    if (response.isEmpty())
        return std::nullopt;
    std::optional<QJsonObject> object = parseObject(response);
    // An absent rid reads as -1, so `rid` has to be a real request number (they start at 1) for
    // this comparison to mean anything.
    if (!object || intField(*object, QLatin1String("status")) != 200 || intField(*object, QLatin1String("rid")) != rid)
        return std::nullopt;
    return object;
}

QString openEndpointRequest(const QString& name, int rid)
{
    return QStringLiteral("{\n    \"ep\": \"/api/") + name + QStringLiteral("/\",\n    \"method\": \"OPEN\",   \n    \"rid\": ")
           + QString::number(rid) + QStringLiteral(",\n    \"data\": {}\n    }");
}

QString closeEndpointRequest(int epid, int rid)
{
    // An open endpoint is addressed by its number, not by the path that opened it.
    return QStringLiteral("{\n    \"epid\": ") + QString::number(epid) + QStringLiteral(",\n    \"method\": \"CLOSE\",   \n    \"rid\": ")
           + QString::number(rid) + QStringLiteral(",\n    }");
}

QString loadSongByProgramRequest(int rid, int program)
{
    return QStringLiteral("{\n    \"ep\": \"/api/setList/loadSongByProgram\",\n    \"method\": \"POST\",   \n    \"rid\": ")
           + QString::number(rid) + QStringLiteral(",\n    \"data\": {\n      \"pr\": ") + QString::number(program)
           + QStringLiteral("\n    }\n    }");
}

QString currentSongRequest(int rid)
{
    return QStringLiteral("{\n    \"ep\": \"/api/setList/currentSong\",   \n    \"method\": \"GET\",\n    \"rid\": ")
           + QString::number(rid) + QStringLiteral(",\n    \"data\": {}\n    }");
}

QString watchCC6Request(int bindingsEpid, int rid, const QString& midiPortName)
{
    // Only the port name is typed text and needs escaping; the other inserted values are integers.
    // A port called Tavrine is watched as midiOutputPort.Tavrine.
    return QStringLiteral("{\n          \"method\": \"POST\",              \n          \"epid\": ") + QString::number(bindingsEpid)
           + QStringLiteral(",\n          \"ep\": \"/watch\",              \n          \"rid\": ") + QString::number(rid)
           + QStringLiteral(",\n          \"data\": {\n            \"name\": \"midiOutputPort.") + escapeForJsonString(midiPortName)
           + QStringLiteral("\",\n            \"condition\": {\n                channel: 0,\n                kind: \"Controller\",\n"
                            "                controller: 6,\n                routingMode: \"Continue\",\n                },\n"
                            "          },\n      }\n      ");
}

} // namespace tavrine::cantabile_wire
