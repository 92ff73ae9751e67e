#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

struct _jack_client;
struct _jack_port;

namespace tavrine::test {

// A JACK client with one MIDI output ("out") and one MIDI input ("in") that plays a MIDI
// interface for integration tests: it sends bytes to whoever listens and records what it gets.
// Only tests that link JACK use it.
class JackPeer {
public:
    static constexpr const char* kName = "TavrinePeer";

    ~JackPeer() { close(); }

    bool open();
    void close();
    // Bytes as hexadecimal text ("90 3C 64"), sent in the next process cycle.
    void send(const QString& hex);
    QStringList received();

private:
    static int process(unsigned frames, void* self);
    int run(unsigned frames);

    _jack_client* m_client = nullptr;
    _jack_port* m_out = nullptr;
    _jack_port* m_in = nullptr;
    std::mutex m_mutex;
    std::deque<QByteArray> m_pending;
    QStringList m_received;
};

} // namespace tavrine::test
