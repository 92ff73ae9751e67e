#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tavrine {

class Clock;
class FrameTicker;
class Timer;

// The song page's metronome indicator and its wall clock.
//
// The indicator is lit for the first of every two beats, by the time the ticker reports, so
// a dropped frame never shifts the beat. The clock shows the hour and minute, refreshed
// once a second, on a 24 or a 12 hour dial.
class MetronomeClock : public QObject {
    Q_OBJECT
public:
    explicit MetronomeClock(Clock& clock, QObject* parent = nullptr);
    ~MetronomeClock() override;

    // Takes the ticker of the indicator and starts the clock.
    void start(std::unique_ptr<FrameTicker> ticker);
    void stop();
    void setTwentyFourHours(bool on) { m_twentyFourHours = on; }

    // Beats per minute; below 1 the indicator rests.
    int tempo() const { return m_tempo; }
    // A new song's tempo: the beat starts afresh.
    void setTempo(int tempo);
    // A tempo mark on the way: the beat keeps its phase, only its length changes.
    void setRate(int tempo);
    bool flash() const { return m_flash; }
    QString clockText() const { return m_clockText; }
    FrameTicker* ticker() const { return m_ticker.get(); }

Q_SIGNALS:
    void tempoChanged();
    void flashChanged();
    void clockTextChanged();

private:
    void advance(double elapsedMs);
    void updateClock();
    void setFlash(bool on);

    Clock& m_clock;
    std::unique_ptr<FrameTicker> m_ticker;
    std::unique_ptr<Timer> m_clockTimer;
    bool m_twentyFourHours = false;
    int m_tempo = -1;
    double m_elapsedMs = 0;
    bool m_flash = false;
    QString m_clockText = QStringLiteral("00:00");
};

} // namespace tavrine
