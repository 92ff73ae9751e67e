#pragma once

#include "core/util/clock.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickView;

namespace tavrine {

class CurrentListModel;
class DiagnosticsPageControls;
class AboutPageManager;
class HomePageManager;
class SearchPageManager;
class SetlistEditorManager;
class UserSetlistsManager;
class LiveReload;
class ScreenBridge;
class SongPageControls;
class SongPageManager;
class SettingsPageManager;
class SyncPageManager;
class SourcePageManager;
class ProfilePageManager;
class LinkConnections;
class NavigationStack;
class PlatformRegistry;
class PopupHost;
class ServiceRegistry;
class SoftwareStyleMends;
class ThemeProvider;
class TransposeDialog;
class WindowKeyFilter;

// App's entry point: fills the service registry, prepares the global state and the
// window, and starts the QML shell on the first screen inside the host's window. The QML
// side sees this object as `shell`: the theme, the popups, the navigation and the lists.
class App : public QObject {
    Q_OBJECT
    // The screens' `shell`: a type of the Tavrine module that QML only receives.
    QML_NAMED_ELEMENT(Shell)
    QML_UNCREATABLE("the program's one shell")
    Q_MOC_INCLUDE("core/messages/popup_host.h")
    Q_MOC_INCLUDE("core/state/current_list_model.h")
    Q_MOC_INCLUDE("core/state/theme_provider.h")
    Q_MOC_INCLUDE("ui/dialogs/transpose_dialog.h")
    Q_MOC_INCLUDE("ui/shell/navigation_stack.h")
    Q_MOC_INCLUDE("ui/screens/screen_bridge.h")
    Q_MOC_INCLUDE("core/screens/home_page_logic.h")
    Q_MOC_INCLUDE("core/screens/link_connections.h")
    Q_MOC_INCLUDE("core/screens/song_page_controls.h")
    Q_MOC_INCLUDE("core/screens/settings_page_logic.h")
    Q_MOC_INCLUDE("core/perform/song_page_logic.h")
    Q_MOC_INCLUDE("core/screens/diagnostics_page_controls.h")
    Q_MOC_INCLUDE("core/screens/sync_page_logic.h")
    Q_MOC_INCLUDE("core/screens/sources_page_logic.h")
    Q_MOC_INCLUDE("core/screens/profiles_page_logic.h")
    Q_MOC_INCLUDE("core/screens/search_page_logic.h")
    Q_MOC_INCLUDE("core/screens/about_page_logic.h")
    Q_MOC_INCLUDE("core/screens/setlist_editor_logic.h")
    Q_MOC_INCLUDE("core/screens/user_setlists_logic.h")
    Q_PROPERTY(tavrine::ThemeProvider* theme READ themeObject CONSTANT)
    Q_PROPERTY(tavrine::PopupHost* popups READ popupsObject CONSTANT)
    Q_PROPERTY(tavrine::NavigationStack* navigation READ navigationObject CONSTANT)
    Q_PROPERTY(tavrine::CurrentListModel* currentList READ currentListObject CONSTANT)
    Q_PROPERTY(tavrine::TransposeDialog* transpose READ transposeObject CONSTANT)
    // The start-up problems, one a line, as the home screen shows them.
    Q_PROPERTY(QString problemText READ problemText CONSTANT)
    Q_PROPERTY(tavrine::ScreenBridge* screens READ screensObject CONSTANT)
    Q_PROPERTY(tavrine::HomePageManager* home READ homeObject CONSTANT)
    Q_PROPERTY(tavrine::LinkConnections* links READ linksObject CONSTANT)
    Q_PROPERTY(tavrine::SongPageControls* songControls READ songControlsObject CONSTANT)
    Q_PROPERTY(tavrine::SongPageManager* engine READ engineObject CONSTANT)
    Q_PROPERTY(tavrine::SettingsPageManager* settings READ settingsObject CONSTANT)
    Q_PROPERTY(tavrine::DiagnosticsPageControls* diagnostics READ diagnosticsObject CONSTANT)
    Q_PROPERTY(tavrine::SyncPageManager* sync READ syncObject CONSTANT)
    Q_PROPERTY(tavrine::SourcePageManager* sources READ sourcesObject CONSTANT)
    Q_PROPERTY(tavrine::ProfilePageManager* profiles READ profilesObject CONSTANT)
    Q_PROPERTY(tavrine::SearchPageManager* search READ searchObject CONSTANT)
    Q_PROPERTY(tavrine::AboutPageManager* about READ aboutObject CONSTANT)
    Q_PROPERTY(tavrine::UserSetlistsManager* userSetlists READ userSetlistsObject CONSTANT)
    Q_PROPERTY(tavrine::SetlistEditorManager* setlistEditor READ setlistEditorObject CONSTANT)
public:
    // Time comes from `clock` when one is given (tests drive it by hand), else the real clock.
    App(PlatformRegistry& platform, QQuickView& window, std::unique_ptr<Clock> clock = nullptr);
    ~App() override;

    // Prepares the state, shows the first screen. Returns false when the QML shell could
    // not be loaded (the errors are logged).
    bool start();

    ServiceRegistry& services() { return *m_services; }
    NavigationStack& navigation() { return *m_navigation; }
    ThemeProvider& theme() { return *m_theme; }
    PopupHost& popups() { return *m_popups; }
    TransposeDialog& transpose() { return *m_transpose; }

    ThemeProvider* themeObject() const { return m_theme.get(); }
    PopupHost* popupsObject() const { return m_popups; }
    NavigationStack* navigationObject() const { return m_navigation; }
    CurrentListModel* currentListObject() const { return m_currentList; }
    TransposeDialog* transposeObject() const { return m_transpose; }
    QString problemText() const { return m_problems.join(QLatin1Char('\n')); }
    ScreenBridge* screensObject() const { return m_screens; }
    HomePageManager* homeObject() const;
    LinkConnections* linksObject() const;
    SongPageControls* songControlsObject() const;
    SongPageManager* engineObject() const;
    SettingsPageManager* settingsObject() const;
    DiagnosticsPageControls* diagnosticsObject() const;
    SyncPageManager* syncObject() const;
    // The sources screen's logic: push "SourcesPage.qml" to show it.
    SourcePageManager* sourcesObject() const;
    // The profiles screen's logic: push "ProfilesPage.qml" to show it.
    ProfilePageManager* profilesObject() const;
    SearchPageManager* searchObject() const;
    AboutPageManager* aboutObject() const;
    // The user's own setlists on the home screen, and their editor ("SetlistEditorPage.qml").
    UserSetlistsManager* userSetlistsObject() const { return m_userSetlists; }
    SetlistEditorManager* setlistEditorObject() const { return m_setlistEditor; }
    // The song page's settings button: the transpose dialog on the engine's overrides; an
    // answer sets them and reloads the song, a cancel changes nothing.
    Q_INVOKABLE void askTranspose();

private:
    void onCloseRequested();

    PlatformRegistry& m_platform;
    QQuickView& m_window;
    std::unique_ptr<Clock> m_clock; // handed to the registry at start
    std::unique_ptr<ServiceRegistry> m_services;
    std::unique_ptr<ThemeProvider> m_theme;
    // The style's mends on Qt Quick's software renderer (null on other renderers).
    std::unique_ptr<SoftwareStyleMends> m_styleMends;
    PopupHost* m_popups = nullptr;
    NavigationStack* m_navigation = nullptr;
    WindowKeyFilter* m_keys = nullptr;
    CurrentListModel* m_currentList = nullptr;
    TransposeDialog* m_transpose = nullptr;
    ScreenBridge* m_screens = nullptr;
    SetlistEditorManager* m_setlistEditor = nullptr;
    UserSetlistsManager* m_userSetlists = nullptr;
    // Destroyed before the services it uses (declared after them).
    std::unique_ptr<LiveReload> m_liveReload;
    QStringList m_problems;
};

} // namespace tavrine
