#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace tavrine {

// Keeps Tavrine to one running instance per user: two instances would fight over the MIDI
// ports, the TL Connect port and the library files. The first instance listens on a local
// socket; a later start finds it there, asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process is the one instance and listens for later starts
        Secondary, // another instance runs and has been asked to come to the front
        Unguarded, // no socket could be opened: this process runs without the guard
    };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

    // The socket of the current user: in the user's runtime folder, named after the
    // desktop file so that a renamed build does not meet the installed one.
    static QString defaultSocketPath();

    // Decides this process's role. Runs before the event loop starts; its waits on the local
    // socket end once the system has queued the connection and the request.
    Role claim();

    QString socketPath() const { return m_path; }

Q_SIGNALS:
    // A later start asked this instance to bring its window to the front.
    void raiseRequested();

private:
    bool askRunningInstanceToRaise() const;
    bool listen();
    void acceptConnection();

    QString m_path;
    QLocalServer m_server;
};

} // namespace tavrine
