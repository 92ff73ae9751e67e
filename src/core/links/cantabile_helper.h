#pragma once

#include "core/links/connection_status.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWebSocket;
class QJsonObject;

namespace tavrine {

class Clock;
class Timer;

// The link to Cantabile, the live VST host, over the host's WebSocket network API.
//
// It follows the host's song changes (the host's current song is looked up by its program
// value and handed to the program-change callback), reports song and song-state changes,
// passes on the value of MIDI controller 6 that the host routes through one of its output
// ports, and asks the host to load a song by program value.
//
// Requests are numbered with a request id ("rid") and answered by the host, which echoes the
// rid. Events name themselves ("eventName") and carry no rid: they are always handled as
// events, also while a request waits. Any other message that arrives while a request waits
// is its answer: the request with the message's rid, else the newest one (which then finds
// the rid wrong). Every wait is a coroutine on the event loop and every time-out and timer
// comes from the Clock, so tests drive time by hand.
class CantabileHelper : public QObject {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(ConnectionStatus)>;
    using TextCallback = std::function<void(const QString&)>;
    using IntCallback = std::function<void(int)>;

    // Ready states of the socket as networkStatus() reports them.
    enum : int { kNoSocket = -1, kSocketConnecting = 0, kSocketOpen = 1, kSocketClosing = 2, kSocketClosed = 3 };

    static constexpr int kMaxRequestId = 5000;
    static constexpr int kMaxReopenAttempts = 60;
    static constexpr std::chrono::milliseconds kReopenInterval{2000};
    static constexpr std::chrono::milliseconds kResponseTimeout{2000};
    // The host sends no answer to the close of an endpoint; a moment is all it gets.
    static constexpr std::chrono::milliseconds kCloseAnswerTimeout{250};
    static constexpr std::chrono::milliseconds kConnectTimeout{2000};
    static constexpr std::chrono::milliseconds kReconnectPause{1000};
    static constexpr std::chrono::milliseconds kDefaultPingInterval{1000};
    // A host busy loading a song answers pings late; only this long without any pong counts
    // as a host or network that is gone.
    static constexpr std::chrono::milliseconds kKeepAliveTimeout{5000};
    // The host's messages are a few hundred bytes; anything far larger is not from it.
    static constexpr quint64 kMaxIncomingMessageSize = 1024 * 1024;

    explicit CantabileHelper(Clock& clock, QObject* parent = nullptr);
    ~CantabileHelper() override;

    // "ws://" + host + "/api/socket"; host is the profile's address as typed (may carry ":port").
    void setURL(const QString& host);
    QString socketUrl() const { return m_socketUrl; }

    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    // disconnect, a pause of one second, connect.
    QCoro::Task<> reconnect();
    QCoro::Task<> startListening();
    QCoro::Task<> stopListening();
    // Asks the host to load the song with this program value; the answer is not examined.
    QCoro::Task<> loadSong(int program);
    // 1 when the host accepted the watch on controller 6, otherwise -1.
    QCoro::Task<int> subscribeToCC6();
    // The socket's ready state (0 connecting, 1 open, 2 closing, 3 closed), -1 without a socket.
    int networkStatus() const;

    // Draws the next request id: 1, 2, …, 5000, then 1 again.
    int getRequestID();

    // Profile flags; the screen that opens the link copies them in before connect().
    void setChangeSongs(bool on) { m_changeSongs = on; }
    void setShowChanges(bool on) { m_showChanges = on; }
    void setUseCC(bool on) { m_useCC = on; }
    void setShowAlerts(bool on) { m_showAlerts = on; }
    void setMidiPortName(const QString& name) { m_midiPortName = name; }
    // Turns on every kind of report (used by the diagnostics screen).
    void enableAllMessages();
    bool changeSongs() const { return m_changeSongs; }
    bool showChanges() const { return m_showChanges; }
    bool useCC() const { return m_useCC; }
    bool showAlerts() const { return m_showAlerts; }
    QString midiPortName() const { return m_midiPortName; }
    bool autoReconnect() const { return m_autoReconnect; }

    void setConnectivityCallback(StatusCallback callback);
    void setLogCallback(TextCallback callback);
    void setSongStateCallback(TextCallback callback);
    void setProgramChangeCallback(IntCallback callback);
    void setControlChangeCallback(IntCallback callback);
    void setAlertCallback(TextCallback callback);
    // Replaces the six callbacks with ones that do nothing.
    void clearCallbacks();

    // Keep-alive pings on the open socket, one per interval; a host that sends no pong for
    // kKeepAliveTimeout is taken as gone. Zero turns the pings off (tests that move the clock
    // in large steps).
    void setPingInterval(std::chrono::milliseconds interval) { m_pingInterval = interval; }
    // A ping has gone out and its pong has not come back yet.
    bool awaitingPong() const { return m_awaitingPong; }

    ConnectionStatus linkStatus() const { return m_linkStatus; }
    int networkState() const { return m_networkState; }
    int reopenAttempts() const { return m_reopenAttempts; }
    bool reopenTimerActive() const;
    bool listening() const { return m_listening; }
    bool responsePending() const { return m_responsePending; }
    int nextRequestId() const { return m_nextRequestId; }
    QString songName() const { return m_songName; }
    int songEndpointId() const { return m_songEndpointId; }
    int bindingsEndpointId() const { return m_bindingsEndpointId; }
    // "watchId" of the accepted watch on controller 6, -1 none.
    int watchId() const { return m_watchId; }

private:
    class Latch;
    struct Waiter;
    struct SocketDeleter {
        void operator()(QWebSocket* socket) const;
    };

    QCoro::Task<int> openNetwork();
    void reOpenNetwork();
    void onReOpenTimer();
    QCoro::Task<> reopenAttempt(quint64 session);
    QCoro::Task<> closeNetwork(bool keepTimer);
    void dropSocket();
    void onDoneReceived();
    void onEventReceived(const QString& message);
    void onPingTimer();

    QCoro::Task<QString> sendAndWait(QString text, int rid, std::chrono::milliseconds timeout = kResponseTimeout);
    void takeAnswer(const QString& message, int rid);
    void giveUpWaiting(Waiter* waiter);
    void updateResponsePending();
    QCoro::Task<> openEndpoints();
    QCoro::Task<QString> openEndpoint(const QString& name);
    QCoro::Task<int> openSongEndpoint();
    QCoro::Task<int> openBindingsEndpoint();
    QCoro::Task<> closeEndpoints();

    QCoro::Task<> processSongChanged(QJsonObject event);
    void processCurrentStateChanged(const QJsonObject& event);
    void processInvoked(const QJsonObject& event);

    void setStatus(ConnectionStatus status);
    void sendAlert(const QString& text);
    void log(const QString& text);

    Clock& m_clock;
    ConnectionStatus m_linkStatus = ConnectionStatus::disconnected;
    QString m_socketUrl;
    int m_networkState = kNoSocket;
    std::unique_ptr<Timer> m_reopenTimer;
    int m_reopenAttempts = 0;
    std::unique_ptr<QWebSocket, SocketDeleter> m_socket;
    bool m_socketReady = false; // the socket finished its opening handshake
    quint64 m_socketSerial = 0; // changes whenever a socket is made or dropped
    std::unique_ptr<Timer> m_pingTimer;
    std::chrono::milliseconds m_pingInterval = kDefaultPingInterval;
    bool m_awaitingPong = false;
    qint64 m_lastPongMs = 0;
    QString m_midiPortName = QStringLiteral("Tavrine");
    bool m_responsePending = false;
    bool m_listening = false;
    int m_nextRequestId = 1;
    QString m_lastResponse;
    QString m_songName;
    int m_songEndpointId = -1;
    int m_bindingsEndpointId = -1;
    int m_watchId = -1;
    bool m_autoReconnect = false;
    bool m_changeSongs = false;
    bool m_showChanges = false;
    bool m_useCC = false;
    bool m_showAlerts = false;

    // Bumped by connect() and disconnect(): a coroutine that resumes into a newer session
    // leaves the link alone.
    quint64 m_session = 0;
    // The requests waiting for their answers, oldest first.
    std::vector<Waiter*> m_waiters;
    // Requests that gave up waiting on the current socket: their answers may still come and
    // are dropped when they do. Only the last few are remembered.
    QList<int> m_lateRids;

    StatusCallback m_connectivityCallback;
    TextCallback m_logCallback;
    TextCallback m_songStateCallback;
    IntCallback m_programChangeCallback;
    IntCallback m_controlChangeCallback;
    TextCallback m_alertCallback;
};

} // namespace tavrine
