#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

struct _jack_client;
struct _jack_port;

namespace tavrine::test {

// A JACK client with one MIDI output ("out") and one MIDI input ("in") under `name`: the
// MIDI interface of the tests that run on a real JACK server. Bytes are written in "B0 40 7F"
// form (see hexBytes); what arrives is kept in the same form.
class JackPeer {
public:
    static constexpr const char* kName = "TavrinePeer";

    explicit JackPeer(const char* name = kName) : m_name(name) {}
    ~JackPeer() { close(); }
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    QString name() const { return QString::fromLatin1(m_name); }

    // Opens the client on the running server (never starts one); false when it cannot.
    bool open();
    void close();
    void send(const QString& hex);
    QStringList received();

private:
    static int process(unsigned int frames, void* self);
    int run(unsigned int frames);

    const char* m_name;
    _jack_client* m_client = nullptr;
    _jack_port* m_out = nullptr;
    _jack_port* m_in = nullptr;
    std::mutex m_mutex;
    std::deque<QByteArray> m_pending;
    QStringList m_received;
};

} // namespace tavrine::test
