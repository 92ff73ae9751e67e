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

LibraryFixture::LibraryFixture(FakePlatform& platform)
    : m_platform(platform), m_content(platform.documents.path() + QStringLiteral("/Songs"))
{
    QDir().mkpath(m_content);
    profile.source = 1;
}

LibraryFixture& LibraryFixture::addSong(FixtureSong song)
{
    m_songs.append(std::move(song));
    return *this;
}

std::unique_ptr<ServiceRegistry> LibraryFixture::start(std::unique_ptr<Clock> clock)
{
    Json source = Json::object();
    source["id"] = 1;
    source["name"] = "Band";
    source["localFolder"] = "Band";
    source["dropboxFolder"] = m_content.toStdString();
    writeFile(m_platform.storeDirectory() + QStringLiteral("/sources.json"), dumpCompact(Json::array({source})));

    Json songs = Json::array();
    qint64 id = 0;
    for (const FixtureSong& song : m_songs) {
        const QString fileName = song.title + QStringLiteral(".txt");
        Json row = Json::object();
        row["id"] = ++id;
        row["sourceID"] = 1;
        row["title"] = song.title.toStdString();
        if (!song.artist.isEmpty())
            row["artist"] = song.artist.toStdString();
        row["fileName"] = fileName.toStdString();
        songs.push_back(row);
        if (song.text)
            writeFile(m_content + QLatin1Char('/') + fileName, *song.text);
    }
    writeFile(m_platform.storeDirectory() + QStringLiteral("/songs.json"), dumpCompact(songs));

    if (!ProfileDirectory(m_platform.profilesDirectory()).saveToFile(profile).ok())
        QTest::qFail("the fixture's profile could not be saved", __FILE__, __LINE__);
    auto services = clock ? std::make_unique<ServiceRegistry>(m_platform.registry, std::move(clock))
                          : std::make_unique<ServiceRegistry>(m_platform.registry);
    prepareStartup(*services);
    return services;
}

} // namespace tavrine::test
