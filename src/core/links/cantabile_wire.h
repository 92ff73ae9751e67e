#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <optional>

namespace tavrine::cantabile_wire {

// The request texts the Cantabile link sends, exactly as they go on the wire ("rid" numbers
// the request; the host echoes it in its answer).
QString openEndpointRequest(const QString& name, int rid);
QString closeEndpointRequest(int epid, int rid);
QString loadSongByProgramRequest(int rid, int program);
QString currentSongRequest(int rid);
QString watchCC6Request(int bindingsEpid, int rid, const QString& midiPortName);

// Reading what the host sends: a number field (missing, null or of another type counts as
// -1), a text field (the same count as `fallback`), a whole message as a JSON object, and the
// answer to request `rid` when it is one (an object with "status" 200 and that "rid").
int intField(const QJsonObject& object, QLatin1String key);
QString textField(const QJsonObject& object, QLatin1String key, const QString& fallback);
std::optional<QJsonObject> parseObject(const QString& text);
std::optional<QJsonObject> acceptedAnswer(const QString& response, int rid);

} // namespace tavrine::cantabile_wire
