/*
 * Answers JSON requests over a loopback WebSocket and pushes events, so that a test can drive a
 * client against a host it controls. Each text received goes to onTextMessage, which parses and
 * records it, picks a reply mode, and then sends, holds or alters the text that answerFor builds.
 * The push methods go the other way: they build an event from the stored epids, song and watch id
 * and broadcast it through sendText. Settings must therefore be made before the request or push
 * they are meant to affect.
 */
#include "support/cantabile_stand_in.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QWebSocket>
#include <QWebSocketServer>
#include <nlohmann/json.hpp>

namespace tavrine::test {

namespace {

QString compact(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// Searches the raw text instead of a parsed object, so the first match wins at whatever depth it
// stands. With key "pr", the text {pr: 4} gives 4. No match gives -1, and a number too large for
// int gives 0.
int intAfter(const QString& text, const QString& key)
{
    // Quoted or unquoted keys, as the link writes both.
    const QRegularExpression pattern(QStringLiteral("\"?%1\"?\\s*:\\s*(-?\\d+)").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString textAfter(const QString& text, const QString& key)
{
    // Here both key and value must be quoted. The value ends at the next quote character, and
    // escape sequences are not decoded.
    const QRegularExpression pattern(QStringLiteral("\"%1\"\\s*:\\s*\"([^\"]*)\"").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Path comparison the way the host very likely does it: case-insensitive, with or without a
// trailing slash (the vendor's clients differ in both).
bool samePath(const QString& ep, QLatin1String path)
{
    // One trailing slash is removed at most: "/API/Song/" matches "/api/song", but "/api/song//"
    // does not.
    QString normal = ep;
    if (normal.endsWith(u'/'))
        normal.chop(1);
    return normal.compare(path, Qt::CaseInsensitive) == 0;
}

} // namespace

CantabileStandIn::CantabileStandIn()
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("Cantabile stand-in"), QWebSocketServer::NonSecureMode))
{
    // Port 0: the system picks a free port; loopback only.
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QWebSocketServer::newConnection, this, &CantabileStandIn::onNewConnection);
}

CantabileStandIn::~CantabileStandIn()
{
    // The signals are cut first because abort can emit disconnected, whose handler would change
    // m_clients during this loop. Deleting the sockets here also takes them off the server, their
    // parent, before it is destroyed.
    for (QWebSocket* client : std::as_const(m_clients)) {
        QObject::disconnect(client, nullptr, this, nullptr);
        client->abort();
        delete client;
    }
}

// The constructor does not report a failed listen, so this is how a test learns of one.
bool CantabileStandIn::isListening() const { return m_server->isListening(); }

quint16 CantabileStandIn::port() const { return m_server->serverPort(); }

QString CantabileStandIn::hostAndPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }

void CantabileStandIn::shutDown()
{
    // The listener closes before the clients do, so a client that reconnects as soon as it is hung
    // up on finds no server.
    m_server->close();
    closeClients();
}

void CantabileStandIn::setCurrentSong(const QString& name, int program, const QString& state)
{
    m_songName = name;
    m_songProgram = program;
    m_songState = state;
}

void CantabileStandIn::scriptReplies(const QList<Reply>& replies)
{
    // Replies are appended, so unused ones from an earlier call are still served first.
    for (Reply reply : replies)
        m_script.push_back(reply);
}

void CantabileStandIn::onNewConnection()
{
    // Several sockets may be waiting by the time the signal is handled, so the queue is drained.
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        ++m_connectionsAccepted;
        m_clients << client;
        // The guard becomes null when the socket is destroyed, which keeps the handler from
        // passing on a dangling pointer.
        QPointer<QWebSocket> guard(client);
        QObject::connect(client, &QWebSocket::textMessageReceived, this,
                         [this, guard](const QString& text) {
                             if (guard)
                                 onTextMessage(guard, text);
                         });
        // The socket is still emitting its signal here, so it is deleted later rather than at
        // once. Leaving m_clients is also what makes sendHeldAnswers skip it.
        QObject::connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_clients.removeAll(client);
            client->deleteLater();
        });
    }
}

int CantabileStandIn::openClients() const
{
    // Counts connected sockets, not list entries, because a closing client stays in m_clients
    // until its disconnected signal arrives.
    int open = 0;
    for (const QWebSocket* client : m_clients)
        open += client->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

QList<CantabileStandIn::Request> CantabileStandIn::requestsTo(const QString& epSuffix) const
{
    // The suffix is compared with the path as sent, trailing slash included: "/api/song" does not
    // find "/api/song/".
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.ep.endsWith(epSuffix, Qt::CaseInsensitive))
            matching << request;
    }
    return matching;
}

CantabileStandIn::Request CantabileStandIn::parseRequest(const QString& text)
{
    Request request;
    request.text = text;
    // Upper case lets answerFor compare methods exactly, so "open" and "OPEN" are treated alike.
    request.method = textAfter(text, QStringLiteral("method")).toUpper();
    request.ep = textAfter(text, QStringLiteral("ep"));
    request.epid = intAfter(text, QStringLiteral("epid"));
    request.rid = intAfter(text, QStringLiteral("rid"));
    request.program = intAfter(text, QStringLiteral("pr"));
    return request;
}

// Builds the answer without sending it, which lets onTextMessage delay or alter it. An empty
// result means that nothing is to be sent; it arises only for a CLOSE while answering is turned
// off.
QString CantabileStandIn::answerFor(const Request& request) const
{
    // The answer starts as a bare success that the branches extend or replace. A request without a
    // rid gets -1 echoed back.
    QJsonObject answer{{QStringLiteral("rid"), request.rid}, {QStringLiteral("status"), 200}};
    if (request.method == QLatin1String("OPEN") && samePath(request.ep, QLatin1String("/api/song"))) {
        answer.insert(QStringLiteral("epid"), m_songEpid);
        answer.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("name"), m_songName},
                                                          {QStringLiteral("pr"), m_songProgram},
                                                          {QStringLiteral("currentState"), m_songState}});
        if (!m_songOpenData.isEmpty()) {
            // An override that is a JSON object replaces the song data. Valid JSON of another
            // shape, such as an array, turns "data" into null, and text that does not parse
            // removes the key altogether.
            const QJsonDocument data = QJsonDocument::fromJson(m_songOpenData.toUtf8());
            answer.insert(QStringLiteral("data"), data.isObject() ? QJsonValue(data.object()) : QJsonValue());
            if (data.isNull())
                answer.remove(QStringLiteral("data"));
        }
    } else if (request.method == QLatin1String("OPEN") && samePath(request.ep, QLatin1String("/api/bindings"))) {
        // ASSUMPTION: the bindings endpoint's open answer carries an epid and empty data.
        answer.insert(QStringLiteral("epid"), m_bindingsEpid);
        answer.insert(QStringLiteral("data"), QJsonObject{});
    } else if (request.method == QLatin1String("POST") && samePath(request.ep, QLatin1String("/watch"))
               && request.epid == m_bindingsEpid) {
        // ASSUMPTION: the host accepts the watch with the link's "midiOutputPort." name and
        // "routingMode" key (only "midiInputPort." watches are documented).
        answer.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("watchId"), m_watchId}, {QStringLiteral("value"), QJsonValue()}});
    } else if (request.method == QLatin1String("GET") && samePath(request.ep, QLatin1String("/api/setList/currentSong"))) {
        // ASSUMPTION: no public source documents this request; "item" is taken to have the
        // shape of a set-list item.
        answer.insert(QStringLiteral("data"),
                      QJsonObject{{QStringLiteral("item"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("song")},
                                                                       {QStringLiteral("name"), m_songName},
                                                                       {QStringLiteral("pr"), m_songProgram},
                                                                       {QStringLiteral("color"), 0}}}});
    } else if (request.method == QLatin1String("POST")
               && samePath(request.ep, QLatin1String("/api/setList/loadSongByProgram"))) {
        // The vendor client ignores this answer; a bare success is what the host sends.
    } else if (request.method == QLatin1String("CLOSE")) {
        // ASSUMPTION: the vendor client sends no rid with its close and expects no answer; a
        // close that carries a rid is answered with a bare success here (setAnswerClose).
        if (!m_answerClose)
            return QString();
    } else {
        // A watch sent with an epid other than the bindings endpoint's also ends here, as does a
        // known path with the wrong method.
        answer = QJsonObject{{QStringLiteral("rid"), request.rid},
                             {QStringLiteral("status"), 404},
                             {QStringLiteral("statusDescription"), QStringLiteral("Not Found")}};
    }
    return compact(answer);
}

void CantabileStandIn::onTextMessage(QWebSocket* client, const QString& text)
{
    // ASSUMPTION: the host reads the link's texts although two of them are not strict JSON
    // (a trailing comma in the close, unquoted keys in the watch); fields are picked out
    // leniently here for that reason.
    const Request request = parseRequest(text);
    // Recorded before the reply mode is applied, so a request that meets silence or a drop still
    // shows up in requests().
    m_requests << request;

    // The script goes before the default and uses one entry per request, whatever the request is.
    // With silent and drop scripted, the first request is ignored, the second loses its connection
    // and the third gets m_defaultReply.
    Reply reply = m_defaultReply;
    if (!m_script.empty()) {
        reply = m_script.front();
        m_script.pop_front();
    }
    // Built now even if it will be held, so a late answer reports the song as it was when the
    // request came in, not when the answer is released.
    QString answer = answerFor(request);
    switch (reply) {
    case Reply::normal:
        if (!answer.isEmpty())
            client->sendTextMessage(answer);
        break;
    case Reply::silent:
        break;
    case Reply::late:
        if (!answer.isEmpty())
            m_held.append({client, answer});
        break;
    case Reply::otherStatus:
        // This mode does not look at the prepared answer, so even a CLOSE that would otherwise go
        // unanswered gets the error.
        client->sendTextMessage(compact(QJsonObject{{QStringLiteral("rid"), request.rid},
                                                    {QStringLiteral("status"), 500},
                                                    {QStringLiteral("statusDescription"), QStringLiteral("Internal Error")}}));
        break;
    case Reply::otherRid: {
        // Parsed again so that only the rid changes: a request with rid 5 is answered as 6 with
        // its data intact. An empty answer becomes an object holding nothing but the rid.
        QJsonObject object = QJsonDocument::fromJson(answer.toUtf8()).object();
        object.insert(QStringLiteral("rid"), request.rid + 1);
        client->sendTextMessage(compact(object));
        break;
    }
    case Reply::invalidJson:
        // The closing brace is left out, so parsing fails although the rid can still be read in
        // the text.
        client->sendTextMessage(QStringLiteral("{\"rid\": ") + QString::number(request.rid) + QStringLiteral(", \"status\": 2"));
        break;
    case Reply::drop:
        client->abort();
        break;
    }
    // Emitted last, so a test waiting for it finds the request recorded and the reply mode already
    // applied.
    Q_EMIT requestReceived();
}

void CantabileStandIn::sendHeldAnswers()
{
    // The list is emptied before anything is sent, so answers held from here on wait for the next
    // call.
    const auto held = std::exchange(m_held, {});
    for (const auto& [client, answer] : held) {
        // A client that has disconnected may already be deleted, so its pointer is only compared,
        // not followed.
        if (m_clients.contains(client))
            client->sendTextMessage(answer);
    }
}

void CantabileStandIn::pushSongChanged(int epid)
{
    pushSongChangedData(compact(QJsonObject{{QStringLiteral("name"), m_songName},
                                            {QStringLiteral("pr"), m_songProgram},
                                            {QStringLiteral("currentState"), m_songState}}),
                        epid);
}

void CantabileStandIn::pushSongChangedData(const QString& dataJson, int epid)
{
    // Joined as text, not through QJsonObject, so that dataJson goes out unchanged even when it is
    // not valid JSON.
    sendText(QStringLiteral("{\"epid\":") + QString::number(epid == -1 ? m_songEpid : epid)
             + QStringLiteral(",\"eventName\":\"songChanged\",\"data\":") + dataJson + u'}');
}

// The state goes into the event only. m_songState keeps its value, so a later open of the song
// endpoint still reports the old state unless setCurrentSong is called.
void CantabileStandIn::pushCurrentStateChanged(const QString& state, int epid)
{
    sendText(compact(QJsonObject{{QStringLiteral("epid"), epid == -1 ? m_songEpid : epid},
                                 {QStringLiteral("eventName"), QStringLiteral("currentStateChanged")},
                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("currentState"), state}}}}));
}

void CantabileStandIn::pushInvoked(int controller, int value, int epid)
{
    // ASSUMPTION: the invoked event of the watch carries the controller number next to the
    // documented watchId and value.
    sendText(compact(QJsonObject{{QStringLiteral("epid"), epid == -1 ? m_bindingsEpid : epid},
                                 {QStringLiteral("eventName"), QStringLiteral("invoked")},
                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("watchId"), m_watchId},
                                                                      {QStringLiteral("controller"), controller},
                                                                      {QStringLiteral("value"), value}}}}));
}

void CantabileStandIn::pushInvokedWatch(int value, int watchId)
{
    // The shape the vendor's client reads: {"watchId": N, "value": V}.
    sendText(compact(QJsonObject{{QStringLiteral("epid"), m_bindingsEpid},
                                 {QStringLiteral("eventName"), QStringLiteral("invoked")},
                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("watchId"), watchId == -1 ? m_watchId : watchId},
                                                                      {QStringLiteral("value"), value}}}}));
}

void CantabileStandIn::sendText(const QString& text)
{
    for (QWebSocket* client : std::as_const(m_clients)) {
        if (client->state() == QAbstractSocket::ConnectedState)
            client->sendTextMessage(text);
    }
}

void CantabileStandIn::dropClients()
{
    // Loops over a copy because abort can emit disconnected at once, and the handler for it
    // removes the client from m_clients.
    const QList<QWebSocket*> clients = m_clients;
    for (QWebSocket* client : clients)
        client->abort();
}

void CantabileStandIn::closeClients()
{
    // A copy again, since a client may leave m_clients while the loop runs.
    const QList<QWebSocket*> clients = m_clients;
    for (QWebSocket* client : clients)
        client->close();
}

} // namespace tavrine::test
