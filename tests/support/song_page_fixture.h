#pragma once

// The song page's logic on a fixture library of eleven songs, with fake link services and a
// manual clock and frame tickers: the set-up and the helpers its tests share.

#include "core/app/service_registry.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/song/song_tiles.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_link_services.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"

#include <QImage>
#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace tavrine {

class GlobalDataManager;

namespace test {

inline constexpr double kViewWidth = 1000;
inline constexpr double kPageViewHeight = 1000;

// A song file of `lines` lyric lines under `header`; `marks` goes in after the fifth line.
QByteArray songFile(const QString& title, const QString& header, const QString& marks, int lines = 40);
// The library's songs by title: their ids, and entries of a list.
qint64 songId(const QString& title);
SetlistItem songItem(const QString& title);
SetlistItem otherItem(const QString& title, ItemType type);
// "Break" is a section; every other name a song of the library.
SetlistItem entry(const QString& title);
// The action of a step name of the tests' tables, nullopt for other steps.
std::optional<ActionTypes> actionNamed(const QString& name);

// Reads what a slave socket received up to and including `marker`.
QString readUntil(QTcpSocket& socket, const QString& marker);
// Reads and drops everything the slave received so far, up to a marker sent now.
void drain(QTcpSocket& socket, TLConnectHelper& connect);
// What the slave received since the last drain, followed by "Command: marker".
QString receivedUpToMarker(QTcpSocket& socket, TLConnectHelper& connect);

// Base of the song page's test classes: their init and cleanup call setUpPage and
// tearDownPage.
class SongPageFixture : public QObject {
protected:
    void setUpPage();
    void tearDownPage();

    // Opens the page on `items` at `index` and paints once.
    void open(const QList<SetlistItem>& items, qint64 index = 0);
    // One displayed frame of `ms` milliseconds.
    void frame(double ms = 16);
    // Frames until `done` holds, at most `limit`; false when it never did.
    bool framesUntil(const std::function<bool()>& done, int limit = 20000);
    void act(ActionTypes action, CommandOrigin origin = CommandOrigin::button);
    // Starts the TL Connect server with `slave` connected to it and makes the profile the
    // master's.
    void startMaster(QTcpSocket& slave);
    TLConnectHelper& tlConnect() const { return m_services->get<TLConnectHelper>(); }
    // Connects the Cantabile link to `host` and lets the profile send program changes to it.
    void linkCantabile(test::CantabileStandIn& host);
    // Plugs in and connects a MIDI interface; what goes out lands in m_devices->sent.
    void attachMidi();
    // Lets time pass until `count` neighbours are prepared.
    bool neighboursPrepared(int count);
    // The model a translation of `item` makes now, under the page's profile and the theme,
    // without page overrides.
    PrompterSong coldModel(const SetlistItem& item) const;
    // `lines` painted at the top of a small view.
    QImage picture(const QList<PrompterLine>& lines) const;
    // The song on screen carries its first screen painted ahead for the page as it is now
    // (`ratio` the view's pixel ratio), the very tiles painting `item`'s cold model makes.
    void checkPaintedAhead(const SetlistItem& item, qreal ratio) const;
    // The MIDI messages sent so far, in hexadecimal, separated by "|".
    QString midiSent() const;
    test::ManualFrameTicker* scrollTicker() const { return static_cast<test::ManualFrameTicker*>(m_engine->scrollTicker()); }
    test::ManualFrameTicker* metroTicker() const { return static_cast<test::ManualFrameTicker*>(m_engine->metroTicker()); }

    std::unique_ptr<test::FakePlatform> m_platform;
    test::FakeMidiDevices* m_devices = nullptr;
    std::unique_ptr<ServiceRegistry> m_services;
    test::ManualClock* m_clock = nullptr;
    GlobalDataManager* m_globals = nullptr;
    SongPageManager* m_engine = nullptr;
};

} // namespace test
} // namespace tavrine
