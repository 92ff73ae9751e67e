/*
 * Exchanges MIDI with a JACK server, turning bytes to and from hex text. The test calls open,
 * send, received and close; once the client is active, JACK calls process on its own thread, which
 * hands each cycle to run. The two sides share m_pending and m_received, guarded by m_mutex.
 */
#include "support/jack_peer.h"

#include "support/fake_midi_devices.h"

#include <jack/jack.h>
#include <jack/midiport.h>

namespace tavrine::test {

bool JackPeer::open()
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
    // Ports and callback must be in place before jack_activate, because cycles may start at once
    // and run uses both ports.
    jack_set_process_callback(m_client, &JackPeer::process, this);
    return m_out && m_in && jack_activate(m_client) == 0;
}

void JackPeer::close()
{
    if (!m_client)
        return;
    jack_deactivate(m_client);
    jack_client_close(m_client);
    m_client = nullptr;
}

void JackPeer::send(const QString& hex)
{
    std::lock_guard lock(m_mutex);
    m_pending.push_back(bytesFromHex(hex));
}

QStringList JackPeer::received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int JackPeer::process(unsigned int frames, void* self) { return static_cast<JackPeer*>(self)->run(frames); }

int JackPeer::run(unsigned int frames)
{
    void* in = jack_port_get_buffer(m_in, frames);
    void* out = jack_port_get_buffer(m_out, frames);
    // JACK wants the output buffer cleared in each cycle before events are written, even when
    // nothing is pending.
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
        // A non-zero result leaves the message at the front of the queue, so the order of sending
        // is kept.
        if (jack_midi_event_write(out, 0, reinterpret_cast<const jack_midi_data_t*>(bytes.constData()), size_t(bytes.size())) != 0)
            break;
        m_pending.pop_front();
    }
    return 0;
}

} // namespace tavrine::test
