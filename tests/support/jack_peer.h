#pragma once

// A second JACK client for the MIDI integration tests: it plays the interface the program
// listens to. Header only, since only tests that link JACK include it.

#include "support/fake_midi_devices.h"

#include <QByteArray>
#include <QStringList>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <deque>
#include <mutex>

namespace tavrine::test {

// A JACK client with one MIDI output ("out") and one MIDI input ("in"): it sends bytes into
// the link, records what the link sends back, and is closed and reopened to unplug and
// replug it.
class JackPeer {
public:
    explicit JackPeer(const char* name = "TavrinePeer") : m_name(name) {}
    ~JackPeer() { close(); }
    JackPeer(const JackPeer&) = delete;
    JackPeer& operator=(const JackPeer&) = delete;

    QString name() const { return QString::fromLatin1(m_name); }

    bool open()
    {
        m_client = jack_client_open(m_name, JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_received.clear();
        }
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &JackPeer::process, this);
        return m_out && m_in && jack_activate(m_client) == 0;
    }

    void close()
    {
        if (!m_client)
            return;
        jack_deactivate(m_client);
        jack_client_close(m_client);
        m_client = nullptr;
    }

    // "90 3C 64": the bytes go out in the next process cycle.
    void send(const QString& hex)
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(bytesFromHex(hex));
    }

    QStringList received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    static int process(jack_nframes_t frames, void* self) { return static_cast<JackPeer*>(self)->run(frames); }

    int run(jack_nframes_t frames)
    {
        void* in = jack_port_get_buffer(m_in, frames);
        void* out = jack_port_get_buffer(m_out, frames);
        jack_midi_clear_buffer(out);
        std::lock_guard lock(m_mutex);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0)
                m_received << hexBytes(QByteArray(reinterpret_cast<const char*>(event.buffer), qsizetype(event.size)));
        }
        // Whatever does not fit into this cycle's buffer goes out in the next one.
        while (!m_pending.empty()) {
            const QByteArray& bytes = m_pending.front();
            if (jack_midi_event_write(out, 0, reinterpret_cast<const jack_midi_data_t*>(bytes.constData()), size_t(bytes.size())) != 0)
                break;
            m_pending.pop_front();
        }
        return 0;
    }

    const char* m_name;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    jack_port_t* m_in = nullptr;
    std::mutex m_mutex;
    std::deque<QByteArray> m_pending;
    QStringList m_received;
};

} // namespace tavrine::test
