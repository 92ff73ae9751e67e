// The Cantabile link's endpoints (the song and the bindings, with the watch on controller 6)
// and the events that come through them. The connection and the requests are in
// cantabile_helper.cpp.
#include "core/links/cantabile_helper.h"

#include "core/links/cantabile_wire.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

namespace tavrine {

using namespace cantabile_wire;

// connect() clears m_listening before it opens the socket and comes here once the link is up, so a
// fresh connection gets its endpoints; a call while already listening returns at once.
QCoro::Task<> CantabileHelper::startListening()
{
    if (m_listening)
        co_return;
    // This object may be destroyed while a request waits: its destructor ends the waits, and the
    // coroutines resume afterwards. Members are therefore touched after a wait only once self has
    // been tested.
    QPointer<CantabileHelper> self(this);
    if (m_linkStatus == ConnectionStatus::connected) {
        co_await openEndpoints();
        if (!self)
            co_return;
    }
    m_listening = true;
}

QCoro::Task<> CantabileHelper::stopListening()
{
    if (!m_listening)
        co_return;
    QPointer<CantabileHelper> self(this);
    // disconnect() gets here before it closes the socket, as the close requests still need an open
    // one.
    co_await closeEndpoints();
    if (!self)
        co_return;
    m_listening = false;
}

// reopenAttempt calls this directly after a lost connection: m_listening may still be true then,
// and startListening would return without opening anything.
QCoro::Task<> CantabileHelper::openEndpoints()
{
    log(QStringLiteral("open Cantabile endpoints"));
    QPointer<CantabileHelper> self(this);
    if (m_showChanges || m_changeSongs) {
        co_await openSongEndpoint();
        if (!self)
            co_return;
    }
    if (m_useCC) {
        co_await openBindingsEndpoint();
        if (!self)
            co_return;
        // The watch request carries the bindings endpoint's id, so that endpoint has to be opened
        // first.
        co_await subscribeToCC6();
        if (!self)
            co_return;
    }
    m_listening = true;
}

// An empty string stands for every failure: no open socket, no answer in time, or an answer that
// acceptedAnswer turns down.
QCoro::Task<QString> CantabileHelper::openEndpoint(const QString& name)
{
    const int rid = getRequestID();
    const QString response = co_await sendAndWait(openEndpointRequest(name, rid), rid);
    co_return acceptedAnswer(response, rid) ? response : QString();
}

QCoro::Task<int> CantabileHelper::openSongEndpoint()
{
    // The status must be connected before this runs, which is why connect() and reopenAttempt set
    // it before they open endpoints; otherwise no request goes out.
    if (m_linkStatus != ConnectionStatus::connected)
        co_return -1;
    QPointer<CantabileHelper> self(this);
    const QString response = co_await openEndpoint(QStringLiteral("song"));
    if (!self)
        co_return -1;
    const std::optional<QJsonObject> answer = response.isEmpty() ? std::nullopt : parseObject(response);
    if (!answer) {
        // -1 means closed: the event handlers then drop song events.
        m_songEndpointId = -1;
        co_return -1;
    }
    m_songEndpointId = intField(*answer, QLatin1String("epid"));
    const QJsonValue data = answer->value(QLatin1String("data"));
    // The name is kept because state events are reported with the remembered name; if the answer
    // has no data object, the earlier name stays.
    if (data.isObject())
        m_songName = textField(data.toObject(), QLatin1String("name"), QStringLiteral("unknown song"));
    co_return m_songEndpointId;
}

QCoro::Task<int> CantabileHelper::openBindingsEndpoint()
{
    m_watchId = -1; // a watch belongs to the endpoint it was made on
    QPointer<CantabileHelper> self(this);
    const QString response = co_await openEndpoint(QStringLiteral("bindings"));
    if (!self)
        co_return -1;
    const std::optional<QJsonObject> answer = response.isEmpty() ? std::nullopt : parseObject(response);
    // A failed open leaves -1, which makes subscribeToCC6 stop before it sends anything.
    m_bindingsEndpointId = answer ? intField(*answer, QLatin1String("epid")) : -1;
    co_return m_bindingsEndpointId;
}

QCoro::Task<int> CantabileHelper::subscribeToCC6()
{
    const int rid = getRequestID();
    if (m_bindingsEndpointId == -1)
        co_return -1;
    QPointer<CantabileHelper> self(this);
    const QString response = co_await sendAndWait(watchCC6Request(m_bindingsEndpointId, rid, m_midiPortName), rid);
    if (!self)
        co_return -1;
    const std::optional<QJsonObject> answer = acceptedAnswer(response, rid);
    // The host's "invoked" events name the watch by this id.
    m_watchId = answer ? intField(answer->value(QLatin1String("data")).toObject(), QLatin1String("watchId")) : -1;
    // 1 only says that the watch was accepted; its id is in m_watchId.
    co_return answer ? 1 : -1;
}

QCoro::Task<> CantabileHelper::closeEndpoints()
{
    log(QStringLiteral("close Cantabile endpoints"));
    QPointer<CantabileHelper> self(this);
    // The host does not answer a close; each gets a moment, not the full time-out, so that
    // a reconnect is quick.
    if (m_songEndpointId != -1) {
        const int rid = getRequestID();
        co_await sendAndWait(closeEndpointRequest(m_songEndpointId, rid), rid, kCloseAnswerTimeout);
        if (!self)
            co_return;
        // Cleared whether or not an answer came, but only after the wait, so events of this
        // endpoint are still handled meanwhile.
        m_songEndpointId = -1;
    }
    if (m_bindingsEndpointId != -1) {
        const int rid = getRequestID();
        co_await sendAndWait(closeEndpointRequest(m_bindingsEndpointId, rid), rid, kCloseAnswerTimeout);
        if (!self)
            co_return;
        m_bindingsEndpointId = -1;
        m_watchId = -1;
    }
}

// Waits for the answer or the time-out but drops the result, so the caller does not learn whether
// the song was loaded.
QCoro::Task<> CantabileHelper::loadSong(int program)
{
    const int rid = getRequestID();
    co_await sendAndWait(loadSongByProgramRequest(rid, program), rid);
}

// The event is taken by value because onEventReceived does not await this coroutine: a reference
// would be stale once the first wait suspends it.
QCoro::Task<> CantabileHelper::processSongChanged(QJsonObject event)
{
    // -1 is tested on its own so that an event whose epid also reads as -1 cannot match a closed
    // endpoint.
    if (m_songEndpointId == -1 || intField(event, QLatin1String("epid")) != m_songEndpointId)
        co_return;
    const QJsonValue dataValue = event.value(QLatin1String("data"));
    if (!dataValue.isObject())
        co_return;
    const QJsonObject data = dataValue.toObject();
    const QString none = QStringLiteral("- none -");
    const QString name = textField(data, QLatin1String("name"), none);
    const QString state = textField(data, QLatin1String("currentState"), none);

    m_songStateCallback(name + QStringLiteral(" - ") + state);
    // processCurrentStateChanged reports later states under this name.
    m_songName = name;
    log(QStringLiteral("Song change event received - ") + name + QStringLiteral(" - ") + state);
    log(QStringLiteral("now getting PC information..."));
    if (!m_changeSongs)
        co_return;

    // The program number comes from a separate request for the current song. Other events go on
    // being handled during the wait, and the rid pairs this request with its answer.
    const int rid = getRequestID();
    QPointer<CantabileHelper> self(this);
    const QString response = co_await sendAndWait(currentSongRequest(rid), rid);
    if (!self)
        co_return;
    const std::optional<QJsonObject> answer = acceptedAnswer(response, rid);
    if (!answer)
        co_return;
    // toObject() gives an empty object for a missing or mistyped level, so the chain needs no
    // checks in between; a program of -1 calls nothing.
    const QJsonObject item = answer->value(QLatin1String("data")).toObject().value(QLatin1String("item")).toObject();
    const int program = intField(item, QLatin1String("pr"));
    log(QStringLiteral("song change PC = ") + QString::number(program));
    if (program != -1)
        m_programChangeCallback(program);
}

void CantabileHelper::processCurrentStateChanged(const QJsonObject& event)
{
    if (m_songEndpointId == -1 || intField(event, QLatin1String("epid")) != m_songEndpointId)
        return;
    const QJsonValue dataValue = event.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return;
    const QString state = textField(dataValue.toObject(), QLatin1String("currentState"), QStringLiteral("- none -"));
    if (!m_showChanges)
        return;
    log(QStringLiteral("Song and State change: ") + m_songName + QStringLiteral(" - ") + state);
    m_songStateCallback(m_songName + QStringLiteral(" - ") + state);
}

void CantabileHelper::processInvoked(const QJsonObject& event)
{
    if (m_bindingsEndpointId == -1 || intField(event, QLatin1String("epid")) != m_bindingsEndpointId)
        return;
    const QJsonValue dataValue = event.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return;
    const QJsonObject data = dataValue.toObject();
    const int controller = intField(data, QLatin1String("controller"));
    const int value = intField(data, QLatin1String("value"));
    // The host names the watch that fired, not the controller: an event of the watch on
    // controller 6 counts, unless a controller field says it is another controller.
    const bool ourWatch = m_watchId != -1 && intField(data, QLatin1String("watchId")) == m_watchId
                          && !data.contains(QLatin1String("controller"));
    // With m_watchId 3, an event with watchId 3, value 12 and no controller field passes on 12;
    // the same event with controller 7 is ignored, and one with controller 6 counts whatever its
    // watchId. A value of 0 is passed on, as only -1 counts as absent.
    if ((controller == 6 || ourWatch) && value != -1 && m_useCC) {
        log(QStringLiteral("Control Change 6: ") + QString::number(value));
        m_controlChangeCallback(value);
    }
}

} // namespace tavrine
