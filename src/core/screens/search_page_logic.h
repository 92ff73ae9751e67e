#pragma once

#include "core/profile/settings.h"
#include "core/screens/home_list_model.h"
#include "core/screens/home_page_logic.h"

#include <QCoroTask>
#include <QObject>

namespace tavrine {

class GlobalDataManager;
class LinkConnections;
class PlatformRegistry;
class ScreenMessages;
class SongPageOpener;
class WakeLock;

// Logic of the search screen: the typed text filters the library's songs by title and artist
// into the global search list, a tapped result opens the song page on the results, and while
// the screen is shown it holds the links' callbacks so that link events do not move the home
// screen behind it.
class SearchPageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(tavrine::HomeListModel* results READ results CONSTANT)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY searchTextChanged)
    Q_PROPERTY(bool hideArtist READ hideArtist CONSTANT)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY profileChanged)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY profileChanged)
    Q_PROPERTY(double iconSize READ iconSize NOTIFY profileChanged)
    Q_PROPERTY(double titlePadding READ titlePadding NOTIFY profileChanged)
public:
    // Where the links' banners show on this screen: below its title bar.
    static constexpr double kLinkBannerOffset = 56;

    SearchPageManager(GlobalDataManager& globals, LinkConnections& links, PlatformRegistry& platform,
                      QObject* parent = nullptr);

    void setView(ScreenMessages* messages, SongPageOpener* opener)
    {
        m_messages = messages;
        m_opener = opener;
    }

    QString searchText() const { return m_text; }
    void setSearchText(const QString& text);
    HomeListModel* results() { return &m_model; }
    int resultCount() const;
    // Rows always show the artist here.
    bool hideArtist() const { return false; }
    const HomeSizes& sizes() const { return m_sizes; }
    double titleSize() const { return m_sizes.title; }
    double subtitleSize() const { return m_sizes.subtitle; }
    double iconSize() const { return m_sizes.icon; }
    double titlePadding() const { return m_sizes.titlePadding; }

    // The screen opened: takes the profile, marks the song page's list as the results, starts
    // with no results and installs this screen's link callbacks.
    Q_INVOKABLE void open();
    // The screen closes: clears the callbacks and the MIDI alerts. The home screen takes the
    // callbacks back.
    Q_INVOKABLE void close();
    // The clear button: an empty field and no results.
    Q_INVOKABLE void clear();
    // A result was tapped: the song page opens on the results at that row.
    Q_INVOKABLE void showSong(qint64 row);

    // The steps of showSong, awaitable for tests.
    QCoro::Task<> showSongAndWait(qint64 row);

Q_SIGNALS:
    void searchTextChanged();
    void profileChanged();

private:
    void search();
    void takeLinks();
    void keepAwake(bool on);

    GlobalDataManager& m_globals;
    LinkConnections& m_links;
    std::unique_ptr<LinkLease> m_linkLease;
    WakeLock* m_wakeLock = nullptr;
    ScreenMessages* m_messages = nullptr;
    SongPageOpener* m_opener = nullptr;
    HomeListModel m_model;
    QString m_text;
    Settings m_profile;
    HomeSizes m_sizes;
};

} // namespace tavrine
