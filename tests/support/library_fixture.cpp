/*
 * Builds a small song library on disk for a test and starts the program's services on it. addSong
 * and addSetlist only collect records in memory; write turns them into JSON files, song texts and
 * a saved profile, and start calls write before it builds the registry. Ids tie the files
 * together: a song's id is its position plus one, worked out separately in addSetlist and write,
 * so both must count alike.
 */
#include "support/library_fixture.h"

#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/profile/profile_directory.h"
#include "core/util/clock.h"
#include "core/util/json.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tavrine::test {

SetlistItem setlistEntry(const char* title, ItemType type)
{
    SetlistItem item;
    item.title = QString::fromUtf8(title);
    item.type = type;
    return item;
}

QByteArray songText(const char* title, int lines)
{
    QByteArray text = QByteArray("{title:") + title + "}\n{duration: 60}\n";
    for (int i = 0; i < lines; ++i)
        text += "[C]la la [G]la\n";
    return text;
}

LibraryFixture::LibraryFixture(FakePlatform& platform)
    : m_platform(platform), m_content(platform.documents.path() + QStringLiteral("/Songs"))
{
    QDir().mkpath(m_content);
    // Must equal the id that write gives the one source in sources.json.
    profile.source = 1;
}

LibraryFixture& LibraryFixture::addSong(FixtureSong song)
{
    m_songs.append(std::move(song));
    return *this;
}

LibraryFixture& LibraryFixture::addSetlist(const QString& name, const QList<SetlistItem>& items)
{
    Setlist setlist;
    setlist.id = m_setlists.size() + 1;
    setlist.sourceID = 1;
    setlist.name = name;
    // Each entry is copied so that its ids can be filled in. Entries of the second setlist get ids
    // 200, 201, 202 with seqNo 0, 1, 2, and ids stay distinct while a setlist has at most 100
    // entries.
    for (SetlistItem item : items) {
        item.id = 100 * setlist.id + setlist.items.size();
        item.seqNo = setlist.items.size();
        item.setlistID = setlist.id;
        if (item.type == ItemType::song) {
            // Only songs added before this call are found, and with equal titles the last one
            // wins. An unknown title leaves songID as the caller set it.
            for (qsizetype i = 0; i < m_songs.size(); ++i) {
                if (m_songs.at(i).title == item.title)
                    item.songID = i + 1;
            }
        }
        setlist.items.append(item);
    }
    m_setlists.append(setlist);
    return *this;
}

void LibraryFixture::write()
{
    Json source = Json::object();
    source["id"] = 1;
    source["name"] = "Band";
    source["localFolder"] = "Band";
    source["dropboxFolder"] = m_content.toStdString();
    writeFile(m_platform.storeDirectory() + QStringLiteral("/sources.json"), dumpCompact(Json::array({source})));

    Json songs = Json::array();
    qint64 id = 0;
    for (const FixtureSong& fixtureSong : m_songs) {
        Song song;
        song.id = ++id;
        song.sourceID = 1;
        song.title = fixtureSong.title;
        song.artist = fixtureSong.artist;
        song.fileName = fixtureSong.fileName.isEmpty() ? fixtureSong.title + QStringLiteral(".txt") : fixtureSong.fileName;
        song.midiReceive = ProgramChange::fromValue(fixtureSong.midiReceive);
        song.color = fixtureSong.color;
        song.energy = fixtureSong.energy;
        songs.push_back(song.toMap());
        // No value means a row in songs.json without a file written for it; a value that holds
        // empty bytes still goes to writeFile.
        if (fixtureSong.text)
            writeFile(m_content + QLatin1Char('/') + song.fileName, *fixtureSong.text);
    }
    writeFile(m_platform.storeDirectory() + QStringLiteral("/songs.json"), dumpCompact(songs));
    Json setlists = Json::array();
    for (const Setlist& setlist : m_setlists)
        setlists.push_back(setlist.toMap());
    writeFile(m_platform.storeDirectory() + QStringLiteral("/setlists.json"), dumpCompact(setlists));

    if (!ProfileDirectory(m_platform.profilesDirectory()).saveToFile(profile).ok())
        QTest::qFail("the fixture's profile could not be saved", __FILE__, __LINE__);
}

std::unique_ptr<ServiceRegistry> LibraryFixture::start(std::unique_ptr<Clock> clock)
{
    write();
    auto services = clock ? std::make_unique<ServiceRegistry>(m_platform.registry, std::move(clock))
                          : std::make_unique<ServiceRegistry>(m_platform.registry);
    prepareStartup(*services);
    return services;
}

} // namespace tavrine::test
