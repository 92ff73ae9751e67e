#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace tavrine::test {

// A scripted stand-in for Cantabile's WebSocket network API, listening on 127.0.0.1 at a free
// port. It answers the requests the Cantabile link sends, pushes the host's events on demand,
// and can be told to misbehave for the next requests (stay silent, answer late, answer with
// another status or rid, answer with text that is not JSON, drop the connection).
//
// What it does follows the host vendor's JavaScript client and network guide; where those say
// nothing the behaviour here is an ASSUMPTION and marked so at the place it is made.
class CantabileStandIn : public QObject {
    Q_OBJECT
public:
    enum class Reply {
        normal,      // the answer the host gives
        silent,      // no answer at all
        late,        // the answer is held until sendHeldAnswers()
        otherStatus, // status 500 instead of 200
        otherRid,    // the request's rid plus one
        invalidJson, // a text that is not JSON
        drop,        // the connection is aborted instead of answering
    };

    // One request as received; the fields are picked out of the text leniently, since the
    // link's texts are not all strict JSON.
    struct Request {
        QString text;
        QString method; // upper case
        QString ep;     // as sent
        int epid = -1;
        int rid = -1;
        int program = -1; // "pr" of a load-by-program request
    };

    CantabileStandIn();
    ~CantabileStandIn() override;

    bool isListening() const;
    quint16 port() const;
    // "127.0.0.1:<port>", the form the profile's host address takes.
    QString hostAndPort() const;
    // Stops accepting connections and closes the current ones (the host quit).
    void shutDown();

    // The host's current song: what the song endpoint's open answer, "songChanged" and the
    // current-song answer report.
    void setCurrentSong(const QString& name, int program, const QString& state);
    // Replaces the "data" of the song endpoint's open answer with this JSON text ("" restores it).
    void setSongOpenData(const QString& dataJson) { m_songOpenData = dataJson; }
    void setSongEpid(int epid) { m_songEpid = epid; }
    void setBindingsEpid(int epid) { m_bindingsEpid = epid; }
    int songEpid() const { return m_songEpid; }
    int bindingsEpid() const { return m_bindingsEpid; }
    // The "watchId" the answer to a watch request hands out.
    void setWatchId(int watchId) { m_watchId = watchId; }
    int watchId() const { return m_watchId; }
    // Whether the close of an endpoint is answered (the vendor client expects no answer).
    void setAnswerClose(bool on) { m_answerClose = on; }

    // The next requests get these replies in order; after them, normal answers again.
    void scriptReplies(const QList<Reply>& replies);
    void setDefaultReply(Reply reply) { m_defaultReply = reply; }
    // Sends every answer held back by Reply::late, oldest first.
    void sendHeldAnswers();

    // Events as the host pushes them; epid -1 means the matching open endpoint.
    void pushSongChanged(int epid = -1);
    void pushSongChangedData(const QString& dataJson, int epid = -1);
    void pushCurrentStateChanged(const QString& state, int epid = -1);
    void pushInvoked(int controller, int value, int epid = -1);
    // "invoked" in the documented shape: the watch's id and the value, no controller.
    void pushInvokedWatch(int value, int watchId = -1);
    // Any text to every connected client.
    void sendText(const QString& text);
    // Aborts every open connection without a closing handshake.
    void dropClients();
    // Closes every open connection with a closing handshake (the host hangs up).
    void closeClients();

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& epSuffix) const;
    int connectionsAccepted() const { return m_connectionsAccepted; }
    int openClients() const;

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onTextMessage(QWebSocket* client, const QString& text);
    QString answerFor(const Request& request) const;
    static Request parseRequest(const QString& text);

    std::unique_ptr<QWebSocketServer> m_server;
    QList<QWebSocket*> m_clients; // owned by the server
    QList<Request> m_requests;
    std::deque<Reply> m_script;
    Reply m_defaultReply = Reply::normal;
    QList<QPair<QWebSocket*, QString>> m_held;
    QString m_songName = QStringLiteral("Intro Song");
    int m_songProgram = 4;
    QString m_songState = QStringLiteral("Intro");
    QString m_songOpenData;
    int m_songEpid = 3;
    int m_bindingsEpid = 7;
    int m_watchId = 12;
    bool m_answerClose = true;
    int m_connectionsAccepted = 0;
};

} // namespace tavrine::test
