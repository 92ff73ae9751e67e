// Time from a JACK client writing a note-on to the MIDI link's noteOnCallback on the UI
// thread, through the JACK device service's process callback, its hand-over to the event loop
// and the link's decoding. Needs a running JACK server (JACK_DEFAULT_SERVER names it); figures
// are given as fractions of one 60 Hz frame, next to the JACK period that bounds them from below.

#include "backends/midi_devices_jack.h"
#include "core/links/midi_helper.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kSamples = 1000;

// A JACK client that writes one note-on when asked and notes the moment it wrote it.
class NoteWriter {
public:
    bool open()
    {
        m_client = jack_client_open("LatencyPeer", JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &NoteWriter::process, this);
        return m_out && jack_activate(m_client) == 0;
    }
    ~NoteWriter()
    {
        if (m_client) {
            jack_deactivate(m_client);
            jack_client_close(m_client);
        }
    }
    double periodMs() const { return 1000.0 * jack_get_buffer_size(m_client) / jack_get_sample_rate(m_client); }
    void request() { m_requested.store(true); }
    Clock::time_point writtenAt() const { return Clock::time_point(Clock::duration(m_writtenAt.load())); }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* writer = static_cast<NoteWriter*>(self);
        void* out = jack_port_get_buffer(writer->m_out, frames);
        jack_midi_clear_buffer(out);
        if (writer->m_requested.exchange(false)) {
            const jack_midi_data_t note[] = {0x90, 0x3C, 0x64};
            writer->m_writtenAt.store(Clock::now().time_since_epoch().count());
            jack_midi_event_write(out, 0, note, sizeof note);
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    std::atomic<bool> m_requested{false};
    std::atomic<Clock::rep> m_writtenAt{0};
};

void BM_NoteOnToCallback(benchmark::State& state)
{
    NoteWriter writer;
    if (!writer.open()) {
        state.SkipWithError("no JACK server (start jackd and set JACK_DEFAULT_SERVER)");
        return;
    }
    tavrine::JackMidiDeviceService service;
    tavrine::MidiHelper midi(&service);
    midi.setReceiveChannel(-1);
    bool fired = false;
    Clock::time_point firedAt;
    midi.noteOnCallback = [&](int) {
        firedAt = Clock::now();
        fired = true;
    };
    midi.connectMidi(QStringLiteral("LatencyPeer"));
    if (!midi.interfaceConnected()) {
        state.SkipWithError("the link did not connect to the JACK peer");
        return;
    }
    QTimer wake; // bounds each wait for events, so a lost note cannot hang the run
    wake.start(100);

    std::vector<double> latenciesMs;
    latenciesMs.reserve(kSamples);
    for (auto _ : state) {
        fired = false;
        writer.request();
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
        while (!fired && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!fired) {
            state.SkipWithError("a note-on did not arrive within 2 s");
            return;
        }
        const std::chrono::duration<double> latency = firedAt - writer.writtenAt();
        state.SetIterationTime(latency.count());
        latenciesMs.push_back(latency.count() * 1000.0);
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double median = latenciesMs[latenciesMs.size() / 2];
    const double worst = latenciesMs.back();
    state.counters["median_frames"] = median / kFrameMs;
    state.counters["worst_frames"] = worst / kFrameMs;
    state.counters["jack_period_frames"] = writer.periodMs() / kFrameMs;
}
BENCHMARK(BM_NoteOnToCallback)->Iterations(kSamples)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
